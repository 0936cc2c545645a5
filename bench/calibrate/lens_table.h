// The lens tables of the calibration benchmark.
#pragma once

namespace quorvex::bench {

// Lens sets (k1 from -0.35 to +0.1, cards reaching the picture's edges):
// the camera each calibration finds from the tracker's corners, quorvex-
// calibrate's and cv::calibrateCamera's with k1 and k2 free on the same
// corners: the rays' error over the middle 90 % of the picture (median and
// largest, px), the focal length's error, the time.
void printLensCalibrationTable(bool withOpenCv);

// 20-picture lens sets of eight seeds each (k1 -0.1, -0.25, -0.35): the
// camera fitted to the cards' side points, as quorvex-calibrate does, and to
// their corners alone (the side points left out): over the seeds, the
// median of the rays' median error, the largest ray error, how many sets
// meet 0.6 px median and 1.2 px largest, and the mean time.
void printLensSeedsTable();

// Lens sets whose principal point lies off the picture's centre (by 14 px
// across and 9 px down at 640 x 480), and a centred one beside each: the
// principal point quorvex-calibrate finds (or keeps at the centre), its
// standard deviations, and the measured camera's rays as above.
void printPrincipalPointTable();

// The virtual desk through a webcam's lens (k1 -0.25, k2 0.08, 400 px) with
// the table card in the middle, near the edges and toward the corners: the
// table's pose error and where its far points are drawn against where they
// appear in the picture shown, with the lens ignored (the picture as it
// comes, corners taken as a pinhole's), with the true lens and with the
// camera quorvex-calibrate measures from 30 pictures (corners undistorted,
// the picture straightened), and beside OpenCV's ArUco corners and
// cv::solvePnP given the true lens's coefficients.
void printLensOverlayTable();

}  // namespace quorvex::bench
