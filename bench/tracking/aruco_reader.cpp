/*
 * Builds an ArUco dictionary in the order of kGameCodes, so that a detected id is an index into
 * that array. detect() replaces the kept corners and ids; results() converts what the last
 * detect() left.
 */
#include "aruco_reader.h"

namespace quorvex {
namespace bench {

ArucoReader::ArucoReader(bool subPixel) {
    cv::Mat bytes;
    for (int code : kGameCodes) {
        cv::Mat bits(4, 4, CV_8UC1);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Bit 15 is the cell at row 0, column 0; row 1, column 2 reads bit 15 - 4 - 2 = 9.
                bits.at<uchar>(r, c) = ((code >> (15 - 4 * r - c)) & 1) ? 0 : 1;
            }
        }
        bytes.push_back(cv::aruco::Dictionary::getByteListFromBits(bits));
    }
    // The 0 allows no corrected bits: the 16 cells must match a code exactly.
    dictionary = cv::makePtr<cv::aruco::Dictionary>(bytes, 4, 0);
    parameters = cv::aruco::DetectorParameters::create();
    if (subPixel) {
        parameters->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
    }
}

void ArucoReader::detect(const cv::Mat& upright) {
    cv::aruco::detectMarkers(upright, dictionary, corners, ids, parameters, rejected);
}

std::vector<Found> ArucoReader::results(int frameHeight) const {
    // ArUco's corners run top-left, top-right, bottom-right, bottom-left of the
    // printed marker; ours top-left, bottom-left, bottom-right, top-right.
    static const int kFromAruco[4] = {0, 3, 2, 1};
    std::vector<Found> found;
    for (size_t i = 0; i < ids.size(); ++i) {
        Found f;
        f.code = kGameCodes[ids[i]];
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f& p = corners[i][kFromAruco[k]];
            // In a 480-row frame, upright row 0 is stored row 479.
            f.corners[k] = cv::Point2f(p.x, frameHeight - 1 - p.y);
        }
        found.push_back(f);
    }
    return found;
}

}  // namespace bench
}  // namespace quorvex
