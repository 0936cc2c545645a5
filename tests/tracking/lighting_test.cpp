// The tracker in every kind of room light, through the marker renderer: the
// six cards are found where they were drawn, and a cluttered desk without a
// card gives nothing, whatever the light.
#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "sources/desk_light.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);
// Corners of a card found in any light lie this close to the drawn ones.
constexpr double kCornerTolerancePx = 0.3;

const DeskLight kLights[] = {DeskLight::Normal, DeskLight::Dim, DeskLight::Lamp, DeskLight::Bright,
                             DeskLight::Shadow};

// A desk: a mid-grey wood grain with paper fibre noise.
cv::Mat texturedDesk(cv::RNG& rng) {
    cv::Mat desk(480, 640, CV_8UC3);
    for (int r = 0; r < desk.rows; ++r) {
        cv::Vec3b* row = desk.ptr<cv::Vec3b>(r);
        for (int c = 0; c < desk.cols; ++c) {
            const double grain = 10.0 * std::sin(0.05 * (c + 0.2 * r) + 2.0 * std::sin(0.013 * r));
            row[c] = cv::Vec3b::all(cv::saturate_cast<uchar>(175.0 + grain + rng.gaussian(4.0)));
        }
    }
    return desk;
}

// Dark rectangles, outlines, bars and text: things on a desk that are not cards.
void addClutter(cv::Mat& frame, cv::RNG& rng) {
    for (int i = 0; i < 14; ++i) {
        const cv::Point2f centre(rng.uniform(20.0f, 620.0f), rng.uniform(20.0f, 460.0f));
        const float w = rng.uniform(10.0f, 110.0f), h = rng.uniform(10.0f, 110.0f);
        const std::array<cv::Point2f, 4> quad =
            turnedRectangle(centre, w, h, rng.uniform(0.0f, 3.14f));
        const int dark = rng.uniform(0, 80);
        switch (i % 3) {
            case 0:  // a dark square or rectangle: a candidate without a code
                fillConvexQuad(frame, quad.data(), cv::Vec3b::all(dark));
                break;
            case 1: {  // a drawn frame, like a card's ring without its code
                std::vector<cv::Point> pts;
                for (const cv::Point2f& p : quad) {
                    pts.emplace_back(cvRound(p.x), cvRound(p.y));
                }
                cv::polylines(frame, pts, true, cv::Scalar::all(dark), rng.uniform(2, 8),
                              cv::LINE_AA);
                break;
            }
            default:
                cv::putText(frame, "Quorvex 102", cv::Point(centre), cv::FONT_HERSHEY_SIMPLEX,
                            rng.uniform(0.5, 1.5), cv::Scalar::all(dark), rng.uniform(1, 4),
                            cv::LINE_AA);
                break;
        }
    }
}

TEST(TrackingInAnyLight, SixCardsFoundWithTheirCodesAndCorners) {
    struct Place {
        float x, y, distance, rollDeg, tiltDeg;
    };
    // The game's cards in their table's order: near the table, far bumpers
    // (about 40 px across), the buttons in front.
    const Place places[kGameCardCount] = {
        {0.0f, 0.0f, 0.5f, 5.0f, 30.0f},       {-0.17f, 0.12f, 0.62f, 10.0f, 35.0f},
        {0.0f, 0.15f, 0.65f, 80.0f, 30.0f},    {0.17f, 0.11f, 0.6f, 170.0f, 35.0f},
        {-0.14f, -0.1f, 0.42f, 200.0f, 25.0f}, {0.14f, -0.1f, 0.42f, 290.0f, 25.0f},
    };
    const GameCard* cards = kGameCards;
    for (DeskLight light : kLights) {
        SCOPED_TRACE(deskLightName(light));
        cv::RNG rng(2026);
        cv::Mat frame = texturedDesk(rng);
        cv::Point2f truth[6][4];
        for (int k = 0; k < 6; ++k) {
            const Place& p = places[k];
            ASSERT_TRUE(renderMarker(
                frame, cards[k].code, cards[k].sizeM,
                viewPose(p.x, p.y, p.distance, p.rollDeg * kDeg, p.tiltDeg * kDeg, 0.0f),
                truth[k]));
        }
        applyDeskLight(frame, light, 4.0);
        blurFrame(frame, 0.6);
        addNoise(frame, 2.0, rng);

        MarkerTracker tracker;
        testing::setUpAsTheGame(tracker, "light.cfg");
        tracker.processFrame(frame);
        EXPECT_EQ(tracker.trackedCount(), 6);
        for (int k = 0; k < 6; ++k) {
            cv::Point2f found[4];
            if (!tracker.getCorners(cards[k].code, found)) {
                ADD_FAILURE() << "card " << cards[k].code << " not found";
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                EXPECT_LT(cv::norm(found[i] - truth[k][i]), kCornerTolerancePx)
                    << "card " << cards[k].code << " corner " << i << " " << found[i] << " truth "
                    << truth[k][i];
            }
        }
    }
}

TEST(TrackingInAnyLight, CardUnderASoftShadowEdgeIsFound) {
    // The table card near the camera with a shadow's soft edge across it: its
    // white cells in the shadow are darker than the one level that serves the
    // whole card, and only levels that follow the light read its code.
    struct Case {
        const char* what;
        bool alongRows;     // the light changes down the rows, not along the columns
        float gain;         // of the light in the shadow
        float start, span;  // of the shadow's edge, as shares of the card's extent
    };
    const Case cases[] = {
        {"soft edge over the middle half, shadow on the right", false, 0.3f, 0.25f, 0.5f},
        {"soft edge over the middle half, shadow over the higher rows", true, 0.3f, 0.25f, 0.5f},
        {"deeper shadow over the right, its edge in the middle", false, 0.2f, 0.4f, 0.4f},
        {"very soft edge across the whole card, shadow over the higher rows", true, 0.2f, 0.0f,
         0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::RNG rng(77);
        cv::Mat frame = texturedDesk(rng);
        cv::Point2f truth[4];
        const GameCard& table = gameCard(CardRole::Table);
        ASSERT_TRUE(renderMarker(frame, table.code, table.sizeM,
                                 viewPose(0.0f, 0.0f, 0.45f, 20.0f * kDeg, 20.0f * kDeg, 0.0f),
                                 truth));
        const cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(truth, truth + 4));
        const float start =
            c.alongRows ? box.y + c.start * box.height : box.x + c.start * box.width;
        const float span = c.span * (c.alongRows ? box.height : box.width);
        for (int y = 0; y < frame.rows; ++y) {
            for (int x = 0; x < frame.cols; ++x) {
                const float t = std::clamp(((c.alongRows ? y : x) - start) / span, 0.0f, 1.0f);
                frame.at<cv::Vec3b>(y, x) *= 1.0f + (c.gain - 1.0f) * t;
            }
        }
        blurFrame(frame, 0.6);
        addNoise(frame, 2.0, rng);

        MarkerTracker tracker;
        testing::setUpAsTheGame(tracker, "shadow.cfg");
        tracker.processFrame(frame);
        cv::Point2f found[4];
        if (!tracker.getCorners(table.code, found)) {
            ADD_FAILURE() << "the card is not found";
            continue;
        }
        EXPECT_EQ(tracker.trackedCount(), 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(cv::norm(found[i] - truth[i]), kCornerTolerancePx) << "corner " << i;
        }
    }
}

TEST(TrackingInAnyLight, ClutteredDeskWithoutCardsGivesNothing) {
    MarkerTracker tracker;
    testing::setUpAsTheGame(tracker, "empty.cfg");
    for (DeskLight light : kLights) {
        for (int seed = 0; seed < 8; ++seed) {
            cv::RNG rng(100 + seed);
            cv::Mat frame = texturedDesk(rng);
            addClutter(frame, rng);
            applyDeskLight(frame, light, seed);
            blurFrame(frame, 0.6);
            addNoise(frame, 3.0, rng);
            tracker.processFrame(frame);
            EXPECT_EQ(tracker.trackedCount(), 0)
                << deskLightName(light) << ", desk " << seed << ": found "
                << ::testing::PrintToString(tracker.trackedCodes());
        }
    }
}

TEST(DeskLight, NamesParseAndCycle) {
    for (DeskLight light : kLights) {
        DeskLight parsed = DeskLight::Normal;
        ASSERT_TRUE(parseDeskLight(deskLightName(light), parsed)) << deskLightName(light);
        EXPECT_EQ(parsed, light);
    }
    DeskLight untouched = DeskLight::Lamp;
    EXPECT_FALSE(parseDeskLight("Dim", untouched));
    EXPECT_FALSE(parseDeskLight("", untouched));
    EXPECT_EQ(untouched, DeskLight::Lamp);
    // The l key's order: every kind once, then back to normal.
    DeskLight light = DeskLight::Normal;
    for (DeskLight expected : {DeskLight::Dim, DeskLight::Lamp, DeskLight::Bright,
                               DeskLight::Shadow, DeskLight::Normal}) {
        light = nextDeskLight(light);
        EXPECT_EQ(light, expected);
    }
}

TEST(DeskLight, PaperLevelsOfEachKind) {
    // White paper and black ink under each light (grey levels at the picture's
    // centre): dim paper between 50 and 100, bright ink well above mid-grey.
    struct Case {
        DeskLight light;
        int paperMin, paperMax, inkMin, inkMax;
    };
    const Case cases[] = {
        {DeskLight::Normal, 255, 255, 0, 0},
        {DeskLight::Dim, 50, 100, 0, 0},
        {DeskLight::Bright, 255, 255, 125, 140},
    };
    for (const Case& c : cases) {
        cv::Mat paper(480, 640, CV_8UC1, cv::Scalar(255));
        cv::Mat ink(480, 640, CV_8UC1, cv::Scalar(0));
        applyDeskLight(paper, c.light, 0.0);
        applyDeskLight(ink, c.light, 0.0);
        const int p = paper.at<uchar>(240, 320), i = ink.at<uchar>(240, 320);
        EXPECT_GE(p, c.paperMin) << deskLightName(c.light);
        EXPECT_LE(p, c.paperMax) << deskLightName(c.light);
        EXPECT_GE(i, c.inkMin) << deskLightName(c.light);
        EXPECT_LE(i, c.inkMax) << deskLightName(c.light);
    }
}

}  // namespace
}  // namespace quorvex
