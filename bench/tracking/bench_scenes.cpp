#include "bench_scenes.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>

#include "tracking/marker_renderer.h"

namespace quorvex {
namespace bench {

const int kGameCodes[6] = {102, 40400, 24678, 15288, 46030, 36351};

float gameEdge(int code) {
    return code == 102 ? 0.08f : 0.05f;
}

namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);

void drawClutter(cv::Mat& frame, cv::RNG& rng) {
    // Paper-and-wood desk: a smooth grey texture.
    cv::Mat small(6, 8, CV_8UC3);
    rng.fill(small, cv::RNG::UNIFORM, 140, 235);
    cv::resize(small, frame, frame.size(), 0, 0, cv::INTER_CUBIC);
    const int items = rng.uniform(6, 14);
    for (int i = 0; i < items; ++i) {
        const cv::Point2f centre(rng.uniform(0.0f, 640.0f), rng.uniform(0.0f, 480.0f));
        const float w = rng.uniform(8.0f, 120.0f), h = rng.uniform(8.0f, 120.0f);
        const float a = rng.uniform(0.0f, 3.14f);
        const cv::Point2f ax(std::cos(a) * w / 2, std::sin(a) * w / 2);
        const cv::Point2f ay(-std::sin(a) * h / 2, std::cos(a) * h / 2);
        const cv::Point2f quad[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay,
                                     centre - ax + ay};
        const int dark = rng.uniform(0, 90);
        switch (rng.uniform(0, 4)) {
            case 0:  // dark rectangle: a candidate without a code
                fillConvexQuad(frame, quad, cv::Vec3b::all(dark));
                break;
            case 1: {  // outline
                std::vector<cv::Point> pts;
                for (const cv::Point2f& p : quad) {
                    pts.emplace_back(cvRound(p.x), cvRound(p.y));
                }
                cv::polylines(frame, pts, true, cv::Scalar::all(dark), rng.uniform(1, 5),
                              cv::LINE_AA);
                break;
            }
            case 2: {  // printed text
                const std::string words[] = {"Quorvex", "TODO 42", "desk", "#9dd0", "Monday"};
                cv::putText(frame, words[rng.uniform(0, 5)], cv::Point(centre),
                            cv::FONT_HERSHEY_SIMPLEX, rng.uniform(0.5, 2.0), cv::Scalar::all(dark),
                            rng.uniform(1, 4), cv::LINE_AA);
                break;
            }
            default: {  // noise texture patch
                cv::Rect r(cv::Point(centre), cv::Size(cvRound(w), cvRound(h)));
                r &= cv::Rect(0, 0, frame.cols, frame.rows);
                if (!r.empty()) {
                    cv::Mat patch = frame(r);
                    rng.fill(patch, cv::RNG::UNIFORM, 0, 256);
                }
                break;
            }
        }
    }
}

}  // namespace

std::vector<BenchFrame> makeBenchFrames(int count, uint64_t seed) {
    cv::RNG rng(seed);
    std::vector<BenchFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        BenchFrame& f = frames[i];
        f.stored.create(480, 640, CV_8UC3);
        drawClutter(f.stored, rng);
        std::vector<int> codes(std::begin(kGameCodes), std::end(kGameCodes));
        std::shuffle(codes.begin(), codes.end(), std::mt19937(static_cast<unsigned>(rng.next())));
        const int wanted = 1 + i % 6;
        std::vector<cv::Rect> taken;
        for (int m = 0; m < wanted; ++m) {
            const int code = codes[m];
            const float edge = gameEdge(code);
            for (int attempt = 0; attempt < 200; ++attempt) {
                const float distance = rng.uniform(0.3f, 0.8f);
                const float spreadX = distance * 0.6f, spreadY = distance * 0.45f;
                const MarkerPose pose =
                    viewPose(rng.uniform(-spreadX, spreadX), rng.uniform(-spreadY, spreadY),
                             distance, rng.uniform(0.0f, 360.0f) * kDeg,
                             rng.uniform(0.0f, 50.0f) * kDeg, rng.uniform(0.0f, 360.0f) * kDeg);
                // The whole sheet (with its quiet zone) inside the frame and
                // clear of the markers placed so far.
                cv::Point2f sheet[4];
                if (!markerCorners(pose, edge * 8.0f / 6.0f, f.stored.size(), sheet)) {
                    continue;
                }
                cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(sheet, sheet + 4));
                if ((box & cv::Rect(2, 2, 636, 476)) != box) {
                    continue;
                }
                bool clear = true;
                for (const cv::Rect& t : taken) {
                    clear = clear && (box & t).empty();
                }
                if (!clear) {
                    continue;
                }
                MarkerTruth truth;
                truth.code = code;
                if (renderMarker(f.stored, code, edge, pose, truth.corners)) {
                    f.markers.push_back(truth);
                    taken.push_back(box);
                    break;
                }
            }
        }
        blurFrame(f.stored, rng.uniform(0.5, 0.8));
        addNoise(f.stored, rng.uniform(2.0, 4.0), rng);
    }
    return frames;
}

}  // namespace bench
}  // namespace quorvex
