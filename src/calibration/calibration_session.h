// A calibration that takes frames one at a time: each frame is tracked, its
// cards kept as the calibration keeps them, and the progress told; the fit
// runs when asked, on the caller's thread (finish) or on a worker thread of
// the session's own (startFit), so that a window keeps drawing meanwhile.
//
// The frames kept follow the calibration's rules: a frame repeating a kept
// view (every card within kSameViewPx of where an earlier frame had it) is
// counted once; frames of several sizes are kept apart by size, and the size
// whose frames hold the most card views (decidingSize) is the one
// calibrated, its progress the one told.
//
// Threads: the session is used from one thread. The worker reads a copy of
// the views made when the fit starts and writes only its result; the caller
// sees it through fitDone() and takeResult(). add() may go on while a fit
// runs (the fit keeps the views it started with).
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "calibration/calibration.h"
#include "cards/game_cards.h"
#include "tracking/marker_codes.h"

namespace quorvex {
class MarkerTracker;
}

namespace quorvex::calibrate {

// Pictures a second worth taking from a camera or a video: neighbouring frames
// show the cards from nearly the same angle and add little but time to the
// fit. The tool takes its frames at this pace; a caller feeding a live
// camera's frames may do the same.
constexpr double kPicturesPerSecond = 3.0;

// How the session's tracker is set up; by default as the game and
// quorvex-calibrate set theirs up.
struct SessionTracking {
    // The card followed under a hand by its printed face (0: none).
    int followedCode = kTableMarkerCode;
    // A fixed binarisation level 0 to 255; -1: automatic.
    int thresholdLevel = -1;
};

// What became of a frame given to add().
enum class FrameUse {
    NoCard,    // no card of the list found whole in it
    NewView,   // kept: its cards seen from a place no kept frame of its size was
    SameView,  // its cards where a kept frame of its size had them: counted once
};

struct SessionProgress {
    // The frame just added: cards found in it, and what became of it.
    int cardsInFrame = 0;
    FrameUse frame = FrameUse::NoCard;

    // Over the frames of the size that decides so far (pictureSize; 0 x 0
    // before any frame), each view of the desk once:
    cv::Size pictureSize;
    int frames = 0;        // frames of that size added (repeats and frames without cards too)
    int keptPictures = 0;  // frames kept: with cards, each view once
    int sameViews = 0;     // frames left out as repeating a kept one
    Coverage coverage{};   // card corners in each cell of the 3 x 3 grid, top row first
    int coveredCells = 0;  // of 9: cells with at least kCoveredCorners corners
    // Card views found and those tilted enough, as the calibration counts
    // them (countViews), against the fewest it takes: with fewer views it
    // refuses as too few views (Outcome::TooFewViews), with fewer tilted
    // ones as too frontal (Outcome::TooFrontal). Reaching both is no promise
    // of a camera: the views must still pin the focal length down.
    int views = 0;
    int viewsNeeded = kMinCardViews;
    int tiltedViews = 0;
    int tiltedNeeded = kMinTiltedViews;
};

// A frame of another size than the one calibrated, left out.
struct LeftOutFrame {
    int index;  // of the frames added, from 0
    cv::Size size;
    int cards;  // card views the tracker found in it
};

class CalibrationSession {
  public:
    // The fit itself: calibrateFocal unless a test gives another.
    using Fit = std::function<Calibration(const std::vector<PictureCards>&, cv::Size)>;

    // `cards` is the marker list (codes and printed sizes); `tracking` sets
    // the tracker up as the game does by default.
    explicit CalibrationSession(const std::vector<MarkerFileEntry>& cards,
                                const SessionTracking& tracking = SessionTracking(),
                                Fit fit = calibrateFocal);
    // Waits for a fit still running.
    ~CalibrationSession();
    CalibrationSession(const CalibrationSession&) = delete;
    CalibrationSession& operator=(const CalibrationSession&) = delete;

    // Tracks `frame` (stored bottom row first, as the game's image sources
    // deliver every frame; 8-bit BGR, or whatever MarkerTracker::processFrame
    // takes) after the frames before it, keeps its cards and tells the
    // progress. An empty frame is a frame without cards of size 0 x 0.
    SessionProgress add(const cv::Mat& frame);
    // The progress after the last frame added.
    const SessionProgress& progress() const { return told; }
    int framesAdded() const { return static_cast<int>(frames.size()); }
    // The frames of other sizes than the one that decides, in the order added.
    std::vector<LeftOutFrame> leftOut() const;

    // The calibration of the kept frames of the deciding size, on this
    // thread: the camera (outcome Calibrated) or the reason it refuses, with
    // sameViews counting the repeated frames.
    Calibration finish() const;

    // Starts the same fit on a worker thread, of the frames kept so far.
    // False, and nothing started, while an earlier fit's result has not been
    // taken (one worker at most).
    bool startFit();
    // Whether the fit started has ended; never waits.
    bool fitDone() const { return done.load(std::memory_order_acquire); }
    // The fit's result once it has ended (the worker joined; an exception it
    // threw is thrown here), after which another fit may start; empty while
    // it runs or when none was started.
    std::optional<Calibration> takeResult();

  private:
    // The frames of one size.
    struct SizeGroup {
        SizeCount count;                 // every frame of the size and its views
        std::vector<PictureCards> kept;  // frames with cards, each view once
        int sameViews = 0;
    };
    struct Snapshot {
        std::vector<PictureCards> pictures;
        cv::Size size;
        int sameViews = 0;
    };
    struct Frame {
        size_t group;
        int cards;
    };

    const SizeGroup* decidingGroup() const;
    Snapshot snapshot() const;
    Calibration calibrate(const Snapshot& views) const;

    std::unique_ptr<MarkerTracker> tracker;
    Fit fit;
    std::vector<SizeGroup> groups;  // in the order their sizes came
    std::vector<Frame> frames;
    SessionProgress told;

    std::thread worker;
    std::atomic<bool> done{false};
    Calibration fitted;          // written by the worker before done
    std::exception_ptr failure;  // likewise
};

}  // namespace quorvex::calibrate
