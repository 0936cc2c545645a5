// Stored pictures of small, far and thin cards (tests/tracking/data): each is
// found with its code and its corners within the tolerance listed beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

// One line of cards.txt. The corners are compared index by index with those the tracker returns,
// so the file must list them in the tracker's order.
struct StoredCard {
    std::string file;
    int code = 0;
    double tolerancePx = 0.0;
    cv::Point2f corners[4];
};

const std::string kDataDir = std::string(QUORVEX_SOURCE_DIR) + "/tests/tracking/data/";

std::vector<StoredCard> readCards() {
    std::vector<StoredCard> cards;
    std::ifstream in(kDataDir + "cards.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        StoredCard card;
        fields >> card.file >> card.code >> card.tolerancePx;
        for (cv::Point2f& p : card.corners) {
            fields >> p.x >> p.y;
        }
        // Reading the last number up to the line's end does not set fail, but a missing or
        // unreadable field does. The check does not stop the reading: a malformed card still joins
        // the list.
        EXPECT_FALSE(fields.fail()) << "malformed line: " << line;
        cards.push_back(card);
    }
    return cards;
}

TEST(StoredCards, EachIsFoundWithItsCodeAndCorners) {
    const std::vector<StoredCard> cards = readCards();
    // Without this a file that could not be opened would give an empty list, and the loop below
    // would pass having checked nothing.
    ASSERT_GE(cards.size(), 6u) << "cards.txt not read from " << kDataDir;
    MarkerTracker tracker;
    testing::setUpAsTheGame(tracker, "stored.cfg");
    for (const StoredCard& card : cards) {
        SCOPED_TRACE(card.file);
        const cv::Mat picture = cv::imread(kDataDir + card.file, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(picture.empty()) << "cannot read the picture";
        tracker.processFrame(picture);
        // Compares the whole list, so a second code found in the picture fails as surely as a
        // missing one.
        EXPECT_EQ(tracker.trackedCodes(), std::vector<int>{card.code});
        cv::Point2f found[4];
        if (!tracker.getCorners(card.code, found)) {
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            // Straight-line distance: a corner off by 3 px across and 4 px down counts as 5 px.
            EXPECT_LE(cv::norm(found[k] - card.corners[k]), card.tolerancePx)
                << "corner " << k << " at " << found[k] << ", drawn at " << card.corners[k];
        }
    }
}

}  // namespace
}  // namespace quorvex
