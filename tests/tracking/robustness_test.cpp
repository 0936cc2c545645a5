// processFrame over thousands of random and adversarial frames. Under the
// sanitizer build this is where out-of-bounds reads and undefined arithmetic
// would show; in every build the registry must stay consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <set>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

// Builds synthetic frames from one seeded generator and feeds them to a tracker, checking what it
// reports after each. The main loop cycles through the kinds in order, and makeFrame turns each
// kind into a picture. The same generator also picks the threshold changes, so one draw added or
// removed alters what follows it. The tracker lives through the whole loop, so its history and
// threshold carry from frame to frame. A second test changes the frame size under one tracker and
// passes it empty frames.
enum class Kind { Noise, Stripes, Quads, Black, White, Markers, Checkers, OddFormat, Count };

// Indexed by the enum's value, so the names must stay in the order of Kind. Count has no entry and
// must not be passed.
const char* kindName(Kind k) {
    static const char* names[] = {"noise", "stripes", "quads",    "black",
                                  "white", "markers", "checkers", "odd format"};
    return names[static_cast<int>(k)];
}

// Both coordinates may fall up to `reach` pixels outside the picture: 160 wide with reach 10 gives
// x from -10 to 170. A reach of 0 keeps the point inside.
cv::Point2f randomPoint(cv::RNG& rng, cv::Size size, float reach) {
    return {rng.uniform(-reach, size.width + reach), rng.uniform(-reach, size.height + reach)};
}

// One adversarial frame of the given kind.
cv::Mat makeFrame(Kind kind, cv::RNG& rng) {
    static const cv::Size sizes[] = {{160, 120}, {64, 48}, {320, 240}, {33, 17}, {640, 480}};
    // Mostly small frames, to keep the run short.
    const int pick = rng.uniform(0, 20);
    // The upper bound of an integer draw is exclusive, so pick is 0 to 19: 12 in 20 frames are 160
    // x 120, 3 are 64 x 48, 3 are 320 x 240, and one each is 33 x 17 and 640 x 480.
    const cv::Size size = pick < 12   ? sizes[0]
                          : pick < 15 ? sizes[1]
                          : pick < 18 ? sizes[2]
                          : pick < 19 ? sizes[3]
                                      : sizes[4];
    cv::Mat frame(size, CV_8UC3, cv::Scalar::all(rng.uniform(0, 256)));
    switch (kind) {
        case Kind::Noise: {
            // Pixel noise, or blobs of it grown to a few pixels each.
            const int grain = rng.uniform(1, 9);
            // Rows come first here, unlike in cv::Size. A 160 x 120 frame with grain 8 starts as
            // 20 x 15 random pixels, each grown to about 8 x 8; the lower limit of 1 keeps the
            // small picture from being empty.
            cv::Mat small(std::max(1, size.height / grain), std::max(1, size.width / grain),
                          CV_8UC3);
            rng.fill(small, cv::RNG::UNIFORM, 0, 256);
            // Nearest keeps hard block edges, while linear blends them into ramps that cross a
            // threshold gradually.
            cv::resize(small, frame, size, 0, 0,
                       rng.uniform(0, 2) ? cv::INTER_NEAREST : cv::INTER_LINEAR);
            break;
        }
        case Kind::Stripes: {
            const int period = rng.uniform(1, 40);
            const bool vertical = rng.uniform(0, 2) == 0;
            const int slant = rng.uniform(0, 3);
            for (int r = 0; r < frame.rows; ++r) {
                cv::Vec3b* row = frame.ptr<cv::Vec3b>(r);
                for (int c = 0; c < frame.cols; ++c) {
                    // Slant 0 gives level stripes, 1 and 2 diagonal ones; it has no effect on
                    // vertical stripes. With period 10, slant 2, r = 5 and c = 10, t is 25 and t /
                    // period is 2, which is even, so black.
                    int t = vertical ? c : r + slant * c;
                    row[c] = cv::Vec3b::all((t / period) % 2 ? 255 : 0);
                }
            }
            break;
        }
        case Kind::Quads: {
            frame.setTo(cv::Scalar::all(255));
            const int count = rng.uniform(1, 12);
            for (int i = 0; i < count; ++i) {
                // Tiny, huge, touching or crossing the border, convex or not.
                const float reach = rng.uniform(0, 3) == 0 ? 2000.0f : 10.0f;
                std::vector<cv::Point> quad;
                cv::Point2f fq[4];
                const cv::Point2f centre = randomPoint(rng, size, 0);
                // One quad in four is a speck of a few pixels; the others may spread further than
                // the smaller frames are wide.
                const float radius =
                    rng.uniform(0, 4) == 0 ? rng.uniform(0.5f, 4.0f) : rng.uniform(4.0f, 200.0f);
                for (int k = 0; k < 4; ++k) {
                    // One corner in three ignores the centre. The corners are not sorted, so the
                    // outline may cross itself.
                    fq[k] = rng.uniform(0, 3) == 0
                                ? randomPoint(rng, size, reach)
                                : centre + cv::Point2f(rng.uniform(-radius, radius),
                                                       rng.uniform(-radius, radius));
                    quad.emplace_back(cvRound(std::max(-3000.0f, std::min(3000.0f, fq[k].x))),
                                      cvRound(std::max(-3000.0f, std::min(3000.0f, fq[k].y))));
                }
                // An outline leaves a light inside with its own contour, which a filled quad
                // lacks.
                if (rng.uniform(0, 2) == 0) {
                    cv::fillPoly(frame, std::vector<std::vector<cv::Point>>{quad},
                                 cv::Scalar::all(rng.uniform(0, 60)));
                } else {
                    cv::polylines(frame, quad, true, cv::Scalar::all(rng.uniform(0, 60)),
                                  rng.uniform(1, 8));
                }
            }
            break;
        }
        case Kind::Black:
            frame.setTo(0);
            break;
        case Kind::White:
            frame.setTo(cv::Scalar::all(255));
            break;
        case Kind::Markers: {
            frame.setTo(cv::Scalar::all(rng.uniform(100, 256)));
            const int count = rng.uniform(1, 5);
            for (int i = 0; i < count; ++i) {
                // About half are the game's codes, the rest any 16-bit value. The same code may be
                // drawn twice in one frame, so the one-entry-per-code rule is exercised too.
                const int code = rng.uniform(0, 2) == 0
                                     ? kGameCards[rng.uniform(0, kGameCardCount)].code
                                     : rng.uniform(0, 65536);
                // Near, far, steep, off the edges, partly behind the camera.
                const MarkerPose pose = viewPose(rng.uniform(-0.3f, 0.3f), rng.uniform(-0.3f, 0.3f),
                                                 rng.uniform(0.02f, 1.5f), rng.uniform(0.0f, 6.3f),
                                                 rng.uniform(0.0f, 1.55f), rng.uniform(0.0f, 6.3f));
                cv::Point2f corners[4];
                // The result is not checked: nothing later relies on the marker having been drawn.
                renderMarker(frame, code, rng.uniform(0.02f, 0.2f), pose, corners);
            }
            // Blur comes before noise, since blurring afterwards would smooth the noise away.
            blurFrame(frame, rng.uniform(0.0, 1.5));
            addNoise(frame, rng.uniform(0.0, 20.0), rng);
            break;
        }
        case Kind::Checkers: {
            const int cell = rng.uniform(2, 30);
            for (int r = 0; r < frame.rows; ++r) {
                cv::Vec3b* row = frame.ptr<cv::Vec3b>(r);
                for (int c = 0; c < frame.cols; ++c) {
                    row[c] = cv::Vec3b::all(((r / cell + c / cell) % 2) ? 255 : 0);
                }
            }
            break;
        }
        case Kind::OddFormat: {
            // Grey, four-channel, 16-bit and float frames, and frames of one pixel.
            cv::Mat base(rng.uniform(0, 4) == 0 ? cv::Size(1, 1) : size, CV_8UC3);
            rng.fill(base, cv::RNG::UNIFORM, 100, 256);
            cv::Point2f corners[4];
            // A one-pixel frame has no room for a card and stays plain noise.
            if (base.cols > 1) {
                testing::renderCard(base, CardRole::Table, viewPose(0, 0, 0.3f, 0.3f, 0.2f, 0),
                                    corners);
            }
            switch (rng.uniform(0, 4)) {
                case 0:
                    cv::cvtColor(base, frame, cv::COLOR_BGR2GRAY);
                    break;
                case 1:
                    cv::cvtColor(base, frame, cv::COLOR_BGR2BGRA);
                    break;
                case 2:
                    // Scaling by 256 spreads the levels over the 16-bit range: 255 becomes 65280,
                    // still below 65535. The float frame below keeps 0 to 255.
                    base.convertTo(frame, CV_16UC3, 256.0);
                    break;
                default:
                    base.convertTo(frame, CV_32FC3);
                    break;
            }
            break;
        }
        case Kind::Count:
            break;
    }
    return frame;
}

TEST(TrackerRobustness, RandomAndAdversarialFrames) {
    MarkerTracker tracker;
    testing::setUpAsTheGame(tracker, "robust.cfg");
    // The codes the tracker may report; the random codes drawn into marker frames must not show up
    // unless they are among these.
    std::set<int> configured;
    for (const GameCard& card : kGameCards) {
        configured.insert(card.code);
    }
    cv::RNG rng(20261215);
    const int kindCount = static_cast<int>(Kind::Count);
    for (int i = 0; i < 3000; ++i) {
        // Taking kinds in turn gives each of the eight 375 of the 3000 frames.
        const Kind kind = static_cast<Kind>(i % kindCount);
        const cv::Mat frame = makeFrame(kind, rng);
        // Now and then a new binarisation level, as the keys would, or back
        // to the automatic one.
        switch (rng.uniform(0, 30)) {
            case 0:
                // Wraps to stay within the accepted 0 to 255: 250 + 10 = 260 becomes 4. Setting a
                // level also leaves automatic mode.
                tracker.setThreshold((tracker.getThreshold() + 10) % 256);
                break;
            case 1:
                // Stops at 0, because a negative level would be refused and the mode left as it
                // was.
                tracker.setThreshold(std::max(0, tracker.getThreshold() - 10));
                break;
            case 2:
                tracker.setAutomaticThreshold();
                break;
            default:
                break;
        }
        tracker.processFrame(frame);
        // Puts the frame's index and kind on any failure below, up to the end of this pass of the
        // loop.
        SCOPED_TRACE(::testing::Message() << "frame " << i << " (" << kindName(kind) << ")");
        // Six cards are configured and a code is held at most once, however many copies the frame
        // shows.
        ASSERT_LE(tracker.trackedCount(), 6);
        ASSERT_EQ(tracker.trackedCodes().size(), static_cast<size_t>(tracker.trackedCount()));
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            ASSERT_EQ(configured.count(m.code), 1u) << m.code;
            const float values[7] = {m.pose.t.x, m.pose.t.y, m.pose.t.z, m.pose.q.x,
                                     m.pose.q.y, m.pose.q.z, m.pose.q.w};
            // One NaN or infinity in the translation or rotation fails the test; such a pose must
            // be dropped, not recorded.
            for (float v : values) {
                ASSERT_TRUE(std::isfinite(v));
            }
            for (const cv::Point2f& p : m.corners) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        }
    }
}

// History is not cleared between sizes, so whatever the tracker keeps from one frame must not
// spoil the search in a smaller or larger one.
TEST(TrackerRobustness, FrameSizeChangesAndMissingFrames) {
    MarkerTracker tracker;
    testing::setUpAsTheGame(tracker, "sizes.cfg");
    tracker.processFrame(cv::Mat());  // no frame yet
    EXPECT_EQ(tracker.trackedCount(), 0);
    // Shrinks, grows, then returns to the first size.
    const cv::Size sizes[] = {{640, 480}, {320, 240}, {800, 600}, {640, 480}};
    for (const cv::Size& size : sizes) {
        cv::Mat frame = testing::whiteFrame(size.width, size.height);
        cv::Point2f corners[4];
        ASSERT_TRUE(testing::renderCard(frame, CardRole::Table, viewPose(0, 0, 0.4f, 0.2f, 0.3f, 0),
                                        corners));
        tracker.processFrame(frame);
        EXPECT_TRUE(tracker.isTracked(kTableMarkerCode)) << size;
        cv::Point2f found[4];
        ASSERT_TRUE(tracker.getCorners(kTableMarkerCode, found));
        EXPECT_LT(cv::norm(found[0] - corners[0]), 0.3) << size;
    }
    // An empty frame must clear the registry, not leave the last card tracked.
    tracker.processFrame(cv::Mat());
    EXPECT_EQ(tracker.trackedCount(), 0);
}

}  // namespace
}  // namespace quorvex
