// The calibration fed one frame at a time: what it keeps and tells after each
// frame, the camera or the refusal at the end, and the fit on a worker
// thread while the caller's thread goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "calibration/calibration_session.h"
#include "calibration/desk_views.h"
#include "calibration/tracked_views.h"
#include "calibration_fixtures.h"
#include "cards/marker_list.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using calibrate::CalibrationSession;
using calibrate::CameraPlacement;
using calibrate::FrameUse;
using calibrate::Outcome;
using calibrate::PictureCards;
using calibrate::SessionProgress;

using testing::cameraOf;

// The hand-laid cards from each placement, stored bottom row first as the
// game's sources deliver frames.
std::vector<cv::Mat> deskFrames(const std::vector<CameraPlacement>& placements,
                                const CameraModel& camera, const LensModel* lens = nullptr) {
    std::vector<cv::Mat> frames;
    for (const CameraPlacement& p : placements) {
        frames.push_back(
            calibrate::renderDeskView(calibrate::handLaidCards(), p, camera, nullptr, lens));
    }
    return frames;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Through a webcam's lens, from pictures whose cards reach the picture's
// edges and corners, frame by frame: the covered part of the picture only
// grows, to the whole grid; every frame showing the desk from a new place is
// kept with its cards, a frame given twice counted once; the views told are
// those the calibration counts; the camera comes back as the calibration of
// the same pictures gives it (the same tolerances as the lens sets), on this
// thread and on the worker alike.
TEST(CalibrationSessionLens, KeepsTheViewsTellsTheCoverageAndGivesTheCamera) {
    const LensModel truth = LensModel::radial(640, 480, 400.0, -0.25, 0.08);
    const std::vector<cv::Mat> frames =
        deskFrames(calibrate::edgeReachingPlacements(20, 7), cameraOf(400.0f), &truth);
    CalibrationSession session(gameCardEntries());
    // The same frames tracked as quorvex-calibrate tracked them before the
    // session, for the calibration to compare with.
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
    std::vector<PictureCards> pictures;

    std::vector<int> covered;
    int keptViews = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const SessionProgress before = session.progress();
        const SessionProgress now = session.add(frames[i]);
        tracker.processFrame(frames[i]);
        pictures.push_back(calibrate::trackedCardViews(tracker));
        EXPECT_EQ(now.cardsInFrame, static_cast<int>(pictures.back().size()));
        ASSERT_EQ(now.frame, FrameUse::NewView) << "every placement is a view of its own";
        EXPECT_EQ(now.pictureSize, cv::Size(640, 480));
        EXPECT_EQ(now.frames, static_cast<int>(i) + 1);
        EXPECT_EQ(now.keptPictures, before.keptPictures + 1);
        EXPECT_EQ(now.views, before.views + now.cardsInFrame);
        EXPECT_GE(now.coveredCells, before.coveredCells);
        EXPECT_EQ(now.coveredCells, calibrate::coveredCells(now.coverage));
        EXPECT_EQ(now.viewsNeeded, calibrate::kMinCardViews);
        EXPECT_EQ(now.tiltedNeeded, calibrate::kMinTiltedViews);
        covered.push_back(now.coveredCells);
        keptViews = now.views;
    }
    EXPECT_LT(covered.front(), 9) << "one picture covers part of it";
    EXPECT_EQ(covered.back(), 9) << calibrate::describeCoverage(session.progress().coverage);

    // A frame given again is the same view: counted once, nothing added.
    const SessionProgress again = session.add(frames[3]);
    EXPECT_EQ(again.frame, FrameUse::SameView);
    EXPECT_EQ(again.sameViews, 1);
    EXPECT_EQ(again.views, keptViews);
    EXPECT_EQ(again.keptPictures, static_cast<int>(frames.size()));
    EXPECT_EQ(again.frames, static_cast<int>(frames.size()) + 1);
    tracker.processFrame(frames[3]);
    pictures.push_back(calibrate::trackedCardViews(tracker));

    const calibrate::Calibration result = session.finish();
    const std::string line = calibrate::describe(result);
    ASSERT_EQ(result.outcome, Outcome::Calibrated) << line;
    EXPECT_EQ(result.sameViews, 1);
    EXPECT_EQ(result.cardsFound, keptViews) << "the views told are the ones fitted";
    EXPECT_EQ(result.cardsFound - result.frontalCards, again.tiltedViews);
    EXPECT_EQ(result.coverage, again.coverage);
    EXPECT_TRUE(result.lensMeasured) << line;
    EXPECT_NEAR(result.focalPx, 400.0, 4.0) << line;
    const std::vector<double> errors =
        calibrate::rayErrorsPx(calibrate::measuredLens(result), truth);
    EXPECT_LT(median(errors), 0.6) << line;
    EXPECT_LT(*std::max_element(errors.begin(), errors.end()), 1.2) << line;

    // The calibration of every picture as the tool gave them all at once.
    const calibrate::Calibration whole = calibrate::calibrateFocal(pictures, {640, 480});
    EXPECT_EQ(whole.sameViews, result.sameViews);
    EXPECT_EQ(whole.cards, result.cards);
    EXPECT_EQ(whole.pictures, result.pictures);
    EXPECT_EQ(whole.focalPx, result.focalPx);
    EXPECT_EQ(whole.k1, result.k1);
    EXPECT_EQ(calibrate::describe(whole), line);

    // On the worker: the caller's loop polls on while it fits, and the
    // result is the same.
    ASSERT_TRUE(session.startFit());
    int polls = 0;
    while (!session.fitDone()) {
        ++polls;
        std::this_thread::yield();
    }
    EXPECT_GT(polls, 0) << "startFit returned before the fit was done";
    const std::optional<calibrate::Calibration> fitted = session.takeResult();
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(calibrate::describe(*fitted), line);
    EXPECT_EQ(fitted->sameViews, 1);
}

// Frames showing too few cards: the progress says how many views there are
// against those needed, and the end refuses with the calibration's reason.
// No frame, or frames without cards, find no card.
TEST(CalibrationSession, RefusesTooFewViewsWithTheReason) {
    {
        CalibrationSession session(gameCardEntries());
        EXPECT_EQ(session.finish().outcome, Outcome::NoCardFound);
        const SessionProgress blank = session.add(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)));
        EXPECT_EQ(blank.frame, FrameUse::NoCard);
        EXPECT_EQ(blank.cardsInFrame, 0);
        EXPECT_EQ(blank.frames, 1);
        EXPECT_EQ(blank.keptPictures, 0);
        const calibrate::Calibration result = session.finish();
        EXPECT_EQ(result.outcome, Outcome::NoCardFound);
        EXPECT_NE(calibrate::describe(result).find("no card found"), std::string::npos);
    }
    // From far to the right: three or fewer cards whole in view.
    const std::vector<CameraPlacement> aside = {{0.25f, 45.0f, 0.0f, 0.0f, 0.14f, 0.0f}};
    CalibrationSession session(gameCardEntries());
    const SessionProgress progress = session.add(deskFrames(aside, cameraOf(520.0f))[0]);
    ASSERT_EQ(progress.frame, FrameUse::NewView);
    ASSERT_GT(progress.views, 0);
    ASSERT_LT(progress.views, progress.viewsNeeded);
    const calibrate::Calibration result = session.finish();
    EXPECT_EQ(result.outcome, Outcome::TooFewViews);
    const std::string expected = "too few views: " + std::to_string(progress.views) +
                                 " card views found, at least 4 are needed";
    EXPECT_NE(calibrate::describe(result).find(expected), std::string::npos)
        << calibrate::describe(result);
}

// Frames of several sizes are kept apart: the size whose frames hold the most
// card views is the one told and calibrated, the others are left out by their
// place in the order given.
TEST(CalibrationSession, TheSizeWithTheMostCardsDecides) {
    const std::vector<CameraPlacement> placements(calibrate::filmingPlacements().begin(),
                                                  calibrate::filmingPlacements().begin() + 3);
    const std::vector<cv::Mat> vga = deskFrames(placements, cameraOf(520.0f));
    const cv::Mat small(240, 320, CV_8UC3, cv::Scalar::all(128));
    CalibrationSession session(gameCardEntries());
    SessionProgress progress = session.add(small);
    EXPECT_EQ(progress.pictureSize, cv::Size(320, 240)) << "the only size so far";
    progress = session.add(small);
    for (const cv::Mat& frame : vga) {
        progress = session.add(frame);
    }
    const SessionProgress vgaProgress = progress;
    EXPECT_EQ(vgaProgress.pictureSize, cv::Size(640, 480));
    EXPECT_EQ(vgaProgress.frames, 3);
    EXPECT_EQ(vgaProgress.keptPictures, 3);
    // A frame of the other size after them tells the same progress.
    progress = session.add(small);
    EXPECT_EQ(progress.frame, FrameUse::NoCard);
    EXPECT_EQ(progress.pictureSize, cv::Size(640, 480));
    EXPECT_EQ(progress.frames, 3);
    EXPECT_EQ(progress.views, vgaProgress.views);
    EXPECT_EQ(progress.coverage, vgaProgress.coverage);
    const std::vector<calibrate::LeftOutFrame> out = session.leftOut();
    ASSERT_EQ(out.size(), 3u);
    const int outIndices[] = {0, 1, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].index, outIndices[i]);
        EXPECT_EQ(out[i].size, cv::Size(320, 240));
        EXPECT_EQ(out[i].cards, 0);
    }
    const calibrate::Calibration result = session.finish();
    EXPECT_EQ(result.pictureSize, cv::Size(640, 480));
    EXPECT_EQ(result.cardsFound, vgaProgress.views);
    EXPECT_EQ(session.framesAdded(), 6);
}

// The size is decided as the calibration decides it, repeated frames counted
// with their cards: a frame repeating a view can make its size the one that
// decides, and the progress is then that size's, each view once.
TEST(CalibrationSession, ARepeatedFrameMayDecideTheSize) {
    const std::vector<CameraPlacement> front = {calibrate::filmingPlacements()[0]};
    const cv::Mat small = deskFrames(front, cameraOf(400.0f, 320, 240))[0];
    // From far to the right: three or fewer cards whole in view.
    const cv::Mat aside =
        deskFrames({{0.25f, 45.0f, 0.0f, 0.0f, 0.14f, 0.0f}}, cameraOf(520.0f))[0];
    CalibrationSession session(gameCardEntries());
    const SessionProgress first = session.add(small);
    SessionProgress latest = session.add(aside);
    ASSERT_GT(latest.cardsInFrame, 0);
    ASSERT_LT(latest.cardsInFrame, first.cardsInFrame);
    // The aside frame again and again: its size decides latest its frames hold
    // as many cards as the small one (and are more frames).
    int given = 1;
    while (given * latest.cardsInFrame < first.cardsInFrame) {
        EXPECT_EQ(latest.pictureSize, cv::Size(320, 240)) << "more cards in the small frame";
        EXPECT_EQ(latest.views, first.views);
        EXPECT_EQ(latest.coverage, first.coverage);
        latest = session.add(aside);
        ++given;
    }
    ASSERT_GE(given, 2);
    EXPECT_EQ(latest.frame, FrameUse::SameView);
    EXPECT_EQ(latest.pictureSize, cv::Size(640, 480));
    EXPECT_EQ(latest.frames, given);
    EXPECT_EQ(latest.keptPictures, 1);
    EXPECT_EQ(latest.sameViews, given - 1);
    EXPECT_EQ(latest.views, latest.cardsInFrame);
    // The aside frame's cards as a tracker finds them after the same frames.
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
    tracker.processFrame(small);
    tracker.processFrame(aside);
    EXPECT_EQ(latest.coverage,
              calibrate::coverageOf({calibrate::trackedCardViews(tracker)}, {640, 480}));
    EXPECT_NE(latest.coverage, first.coverage);
}

// The tracker takes a fixed threshold when asked (at level 255 every pixel is
// dark: no card), and refuses a level no grey has.
TEST(CalibrationSession, TakesTheTrackersThreshold) {
    const cv::Mat frame = deskFrames({calibrate::filmingPlacements()[0]}, cameraOf(520.0f))[0];
    const struct {
        int level;
        bool cards;
    } cases[] = {{-1, true}, {120, true}, {255, false}};
    for (const auto& c : cases) {
        calibrate::SessionTracking tracking;
        tracking.thresholdLevel = c.level;
        CalibrationSession session(gameCardEntries(), tracking);
        EXPECT_EQ(session.add(frame).cardsInFrame > 0, c.cards) << "level " << c.level;
    }
    calibrate::SessionTracking beyond;
    beyond.thresholdLevel = 256;
    EXPECT_THROW(CalibrationSession(gameCardEntries(), beyond), std::invalid_argument);
}

// A fit that waits until the test lets it end, and says on which thread it
// ran and what it was given.
class GatedFit {
  public:
    calibrate::Calibration operator()(const std::vector<PictureCards>& pictures, cv::Size size) {
        std::unique_lock<std::mutex> lock(mutex);
        thread = std::this_thread::get_id();
        given = static_cast<int>(pictures.size());
        started = true;
        changed.notify_all();
        changed.wait(lock, [this] { return opened; });
        if (throwing) {
            throw std::runtime_error("the fit failed");
        }
        calibrate::Calibration result;
        result.outcome = Outcome::Calibrated;
        result.focalPx = 432.0;
        result.pictureSize = size;
        ended = true;
        return result;
    }

    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }
    void waitUntilStarted() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return started; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, opened = false, throwing = false;
    std::atomic<bool> ended{false};
    std::thread::id thread;
    int given = -1;
};

class CalibrationSessionWorker : public ::testing::Test {
  protected:
    // The session's fit is the gate's; the gate outlives the session.
    CalibrationSession::Fit gatedFit() {
        return [this](const std::vector<PictureCards>& pictures, cv::Size size) {
            return gate(pictures, size);
        };
    }
    void addFrames(CalibrationSession& session, int count) {
        const std::vector<cv::Mat> frames =
            deskFrames(std::vector<CameraPlacement>(calibrate::filmingPlacements().begin(),
                                                    calibrate::filmingPlacements().begin() + count),
                       cameraOf(520.0f));
        for (const cv::Mat& frame : frames) {
            session.add(frame);
        }
    }

    GatedFit gate;
};

// While the fit runs the caller's thread goes on: startFit returns at once,
// fitDone says no for as long as the fit runs, no second fit starts and no
// result is given; frames added meanwhile stay out of the running fit. Once it
// ends, its result is taken once, and another fit may start.
TEST_F(CalibrationSessionWorker, TheCallersThreadGoesOnWhileItFits) {
    CalibrationSession session(gameCardEntries(), calibrate::SessionTracking(), gatedFit());
    addFrames(session, 2);
    EXPECT_FALSE(session.takeResult().has_value()) << "no fit started";
    ASSERT_TRUE(session.startFit());
    gate.waitUntilStarted();
    for (int poll = 0; poll < 100; ++poll) {
        ASSERT_FALSE(session.fitDone()) << "poll " << poll;
    }
    EXPECT_FALSE(session.startFit()) << "one worker at most";
    EXPECT_FALSE(session.takeResult().has_value()) << "still fitting";
    addFrames(session, 3);  // the two kept views again, and a new one
    EXPECT_EQ(session.progress().keptPictures, 3);
    gate.open();
    while (!session.fitDone()) {
        std::this_thread::yield();
    }
    const std::optional<calibrate::Calibration> result = session.takeResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->focalPx, 432.0);
    EXPECT_EQ(gate.given, 2) << "the frames kept when the fit started";
    EXPECT_NE(gate.thread, std::this_thread::get_id());
    EXPECT_FALSE(session.takeResult().has_value()) << "taken once";
    EXPECT_FALSE(session.fitDone());
    // The next fit starts from the frames kept by then; finish() fits on
    // this thread.
    ASSERT_TRUE(session.startFit());
    while (!session.fitDone()) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(session.takeResult().has_value());
    EXPECT_EQ(gate.given, 3);
    EXPECT_EQ(session.finish().focalPx, 432.0);
    EXPECT_EQ(gate.thread, std::this_thread::get_id());
}

// A fit that throws throws where its result is taken, and the session may fit
// again; a session ended while its fit runs waits for the fit.
TEST_F(CalibrationSessionWorker, AFailedFitIsToldAndARunningOneAwaited) {
    {
        CalibrationSession session(gameCardEntries(), calibrate::SessionTracking(), gatedFit());
        gate.throwing = true;
        gate.open();
        ASSERT_TRUE(session.startFit());
        while (!session.fitDone()) {
            std::this_thread::yield();
        }
        EXPECT_THROW(session.takeResult(), std::runtime_error);
        gate.throwing = false;
        ASSERT_TRUE(session.startFit()) << "the failed worker was joined";
        while (!session.fitDone()) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(session.takeResult().has_value());
    }
    GatedFit late;
    std::thread opener;
    {
        CalibrationSession session(gameCardEntries(), calibrate::SessionTracking(),
                                   [&late](const std::vector<PictureCards>& pictures,
                                           cv::Size size) { return late(pictures, size); });
        ASSERT_TRUE(session.startFit());
        late.waitUntilStarted();
        opener = std::thread([&late] { late.open(); });
    }
    opener.join();
    EXPECT_TRUE(late.ended) << "the session ended before its fit";
}

}  // namespace
}  // namespace quorvex
