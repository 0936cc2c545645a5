#include "tracking/marker_tracker.h"

#include <algorithm>
#include <cmath>

namespace quorvex {
namespace {

cv::Point2f centreOf(const cv::Point2f corners[4]) {
    return 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
}

// Distance of a card's centre from the camera (m).
double distanceOf(const MarkerPose& pose) {
    return std::sqrt(double(pose.t.x) * pose.t.x + double(pose.t.y) * pose.t.y +
                     double(pose.t.z) * pose.t.z);
}

}  // namespace

MarkerTracker::MarkerTracker() {
    candidates.reserve(64);
    detections.reserve(16);
    makeFollowRules();
}

void MarkerTracker::setMarkerConfig(const std::vector<MarkerFileEntry>& entries) {
    markerConfig.clear();
    for (const MarkerFileEntry& file : entries) {
        for (int r = 0; r < 4; ++r) {
            MarkerConfigEntry entry;
            entry.code = file.code;
            entry.size = file.size;
            entry.rotation = (4 - r) % 4;
            // A code that equals some of its own turns is written more than
            // once: the last turn wins.
            markerConfig[rotateCode(file.code, r)] = entry;
        }
    }
    makeFollowRules();
}

std::vector<LookAlikeCards> MarkerTracker::lookAlikeCards() const {
    std::vector<MarkerFileEntry> cards;
    for (const auto& [key, entry] : markerConfig) {
        if (key == entry.code) {
            cards.push_back({entry.code, entry.size, 0});
        }
    }
    return findLookAlikes(cards);
}

void MarkerTracker::setParams(const TrackerParams& changed) {
    tunables = changed;
    makeFollowRules();
}

void MarkerTracker::setFollowedCode(int code) {
    followed = code;
    makeFollowRules();
}

void MarkerTracker::makeFollowRules() {
    rivals.clear();
    for (const auto& [key, configured] : markerConfig) {
        if (configured.code != followed) {
            rivals.push_back(key);
        }
    }
    lastFrameParams = tunables;
    lastFrameParams.minFollowTellingCells = 0;
    followedLookAlikes.clear();
    for (const LookAlikeCards& pair : lookAlikeCards()) {
        if (pair.first == followed || pair.second == followed) {
            followedLookAlikes.push_back(pair.first == followed ? pair.second : pair.first);
        }
    }
}

MarkerTracker::~MarkerTracker() = default;

bool MarkerTracker::setThreshold(int level) {
    if (level < 0 || level > 255) {
        return false;
    }
    mode = ThresholdMode::Manual;
    threshold = level;
    return true;
}

void MarkerTracker::processFrame(const cv::Mat& frame) {
    // The cards of the frame before are what following and the choice
    // between two finds of one code go by.
    if (historyForgotten) {
        previous.clear();
        rememberedAge = -1;
        deskHold.letGo();
        historyForgotten = false;
    } else {
        previous.assign(tracked.trackedMarkers().begin(), tracked.trackedMarkers().end());
    }
    tracked.clear();
    // 1. Grey picture.
    if (!toGrey(frame, wideImage, greyImage)) {
        previous.clear();
        rememberedAge = -1;
        deskHold.letGo();
        return;
    }
    // 2. Binarise; 3. candidates; 4. corners; 5. code and configuration; 6. pose.
    binarise(greyImage, mode, threshold, tunables, localBuffers, binaryImage);
    findCandidates(binaryImage, tunables, candidateBuffers, candidates);
    detectCards();
    // 7. One card per code: where a code was found twice, the find that
    // agrees with the card's place in the last frame.
    recordDetections();
    // 8. The table card under a hand: followed by its printed face from where
    // it was last placed, moved as the other cards moved since.
    followMissedCard();
    // 9. The table card wholly under an arm: held where the desk, as the
    // other cards show it, has taken it since it was last placed.
    holdCoveredCard();
    rememberFollowedCard();
}

void MarkerTracker::detectCards() {
    detections.clear();
    Detection detection;
    for (const Candidate& candidate : candidates) {
        if (identify(candidate, detection)) {
            detections.push_back(detection);
        }
    }
}

bool MarkerTracker::identify(const Candidate& candidate, Detection& detection) {
    cv::Point2f corners[4];
    if (!refineCorners(greyImage, candidate.vertices, candidate.perimeter, tunables, stripeBuffers,
                       corners)) {
        return false;
    }
    if (candidate.coarse) {
        // A coarse polygon's sides cut across the clipped corners, and the
        // stripes laid along them partly miss the card's edges; laid along the
        // sides just found, they cross the edges where they are.
        cv::Point2f again[4];
        if (!refineAgain(greyImage, corners, tunables, stripeBuffers, again)) {
            return false;
        }
        std::copy(again, again + 4, corners);
    }
    GridSamples grid;
    if (!sampleGrid(greyImage, corners, grid)) {
        return false;
    }
    CodeReading reading = classifyCells(grid, CodeLevels::Flat, tunables);
    auto entry = markerConfig.find(reading.code);
    if (entry == markerConfig.end()) {
        // A shadow's edge or a lamp's falloff across the card leaves white
        // cells on its dark side below the one level of the whole marker:
        // a second reading lets the level follow the light.
        reading = classifyCells(grid, CodeLevels::Sloped, tunables);
        entry = markerConfig.find(reading.code);
    }
    if (entry == markerConfig.end()) {
        return false;
    }
    const MarkerConfigEntry& e = entry->second;
    detection.code = e.code;
    detection.cutShort = false;
    for (int i = 0; i < 4; ++i) {
        detection.corners[i] = corners[(i + e.rotation) % 4];
    }
    if (e.code == followed) {
        // A table in a wrong place is worse than none: the table card is
        // checked against its printed face.
        const FaceCheck face =
            checkOnFace(greyImage, e.code, detection.corners, tunables, followBuffers);
        if (face == FaceCheck::Contradicts) {
            return false;
        }
        // A look-alike read from clutter (a drawn frame with a card inside
        // it) has code cells near the level; it is taken only when the face
        // confirms it.
        const bool confirmed = face == FaceCheck::Agrees || face == FaceCheck::Corrected;
        if (reading.clarity < tunables.minFollowedCodeClarity && !confirmed) {
            return false;
        }
        detection.cutShort = face == FaceCheck::CutShort;
    }
    return poseFromCorners(detection.corners, e.size, greyImage.size(), focalAt640Px,
                           detection.pose, &lens);
}

void MarkerTracker::recordDetections() {
    for (size_t k = 0; k < detections.size(); ++k) {
        const Detection& d = detections[k];
        // Another find of the same code nearer the card's last place wins
        // (chooseFind): the one found at index k is recorded only when chosen.
        findCentres.clear();
        size_t index = 0;
        for (size_t other = 0; other < detections.size(); ++other) {
            if (detections[other].code == d.code) {
                index = other == k ? findCentres.size() : index;
                findCentres.push_back(centreOf(detections[other].corners));
            }
        }
        cv::Point2f last[4];
        const bool placed = placedLastFrame(d.code, last);
        const cv::Point2f lastCentre = centreOf(last);
        if (chooseFind(findCentres, placed ? &lastCentre : nullptr) != static_cast<int>(index)) {
            continue;
        }
        TrackedMarker neighbour;
        if (d.code == followed && misreadNeighbour(d, neighbour)) {
            // Kept as the card it is, so that it is known in the next frame too.
            if (!tracked.isTracked(neighbour.code)) {
                tracked.record(neighbour.code, neighbour.pose, neighbour.corners);
            }
            continue;
        }
        tracked.record(d.code, d.pose, d.corners);
    }
}

bool MarkerTracker::misreadNeighbour(const Detection& table, TrackedMarker& neighbour) const {
    // A table detected where a look-alike card lay in the last frame, at that
    // card's size, while that card is not detected in this one, is most
    // likely that card misread (a glare whitening the cells that tell it
    // from the table): it is taken for the table only when the table's whole
    // face reads clearly there. A clear read is never renamed after a card
    // that could not give it: one whose code is far from the table's, or
    // that would have grown, shrunk or come nearer by much in one frame.
    const double maxChange = tunables.maxMisreadSizeChange;
    const auto fits = [maxChange](double ratio) {
        return ratio > 0.0 && ratio <= maxChange && ratio * maxChange >= 1.0;
    };
    for (const TrackedMarker& m : previous) {
        const bool lookAlike = std::find(followedLookAlikes.begin(), followedLookAlikes.end(),
                                         m.code) != followedLookAlikes.end();
        if (!lookAlike || !quadsOverlap(m.corners, table.corners)) {
            continue;
        }
        if (!fits(quadSizeRatio(m.corners, table.corners))) {
            continue;
        }
        const bool missing =
            std::none_of(detections.begin(), detections.end(),
                         [&](const Detection& other) { return other.code == m.code; });
        const auto entry = markerConfig.find(m.code);
        if (!missing || entry == markerConfig.end() ||
            faceReadsWhole(greyImage, table.code, table.corners, tunables)) {
            continue;
        }
        // The card's corners in its own order: the quarter turn of the
        // detected corners nearest to where its corners were.
        double best = -1.0;
        for (int turn = 0; turn < 4; ++turn) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                const cv::Point2f d = table.corners[(k + turn) % 4] - m.corners[k];
                sum += std::hypot(d.x, d.y);
            }
            if (best < 0.0 || sum < best) {
                best = sum;
                for (int k = 0; k < 4; ++k) {
                    neighbour.corners[k] = table.corners[(k + turn) % 4];
                }
            }
        }
        // Measured with the card's own edge, it must lie about as far away as
        // it lay.
        neighbour.code = m.code;
        if (!poseFromCorners(neighbour.corners, entry->second.size, greyImage.size(), focalAt640Px,
                             neighbour.pose, &lens) ||
            !fits(distanceOf(neighbour.pose) / distanceOf(m.pose))) {
            continue;
        }
        return true;
    }
    return false;
}

bool MarkerTracker::detectedElsewhere(int code, const cv::Point2f corners[4]) const {
    for (const TrackedMarker& m : tracked.trackedMarkers()) {
        if (m.code != code && quadsOverlap(m.corners, corners)) {
            return true;
        }
    }
    return false;
}

bool MarkerTracker::placedLastFrame(int code, cv::Point2f corners[4]) const {
    for (const TrackedMarker& m : previous) {
        if (m.code == code) {
            std::copy(m.corners, m.corners + 4, corners);
            return true;
        }
    }
    return false;
}

void MarkerTracker::followMissedCard() {
    const int code = followed;
    if (code <= 0 || rememberedAge < 0) {
        return;
    }
    // The cards found in both frames lie on the same desk: the table card
    // moved as they did (the camera moved, or the desk).
    lastShared.clear();
    nowShared.clear();
    for (const TrackedMarker& now : tracked.trackedMarkers()) {
        cv::Point2f before[4];
        if (now.code != code && placedLastFrame(now.code, before)) {
            lastShared.insert(lastShared.end(), before, before + 4);
            nowShared.insert(nowShared.end(), now.corners, now.corners + 4);
        }
    }
    cv::Point2f predicted[4];
    predictCorners(remembered, lastShared, nowShared, predicted);
    std::copy(predicted, predicted + 4, remembered);
    // A detection whose outline may have been cut short by a hand is
    // followed too; the following's result, when there is one, replaces it.
    bool cutShort = false;
    for (const Detection& d : detections) {
        cutShort = cutShort || (d.code == code && d.cutShort);
    }
    // A table detected farther from where it is expected than following
    // would let it jump is a second table card (or a look-alike) while the
    // card itself may lie under a hand at its place: followed too, and the
    // card at its place, when found there, is the table.
    cv::Point2f detected[4];
    bool farAway = false;
    if (tracked.getCorners(code, detected)) {
        double perimeter = 0.0, jump = 0.0;
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f side = predicted[(k + 1) % 4] - predicted[k];
            perimeter += std::hypot(side.x, side.y);
            const cv::Point2f move = detected[k] - predicted[k];
            jump = std::max(jump, static_cast<double>(std::hypot(move.x, move.y)));
        }
        farAway = jump > tunables.maxFollowJumpShare * perimeter;
    }
    auto entry = markerConfig.find(code);
    if ((tracked.isTracked(code) && !cutShort && !farAway) || entry == markerConfig.end()) {
        return;
    }
    cv::Point2f corners[4];
    MarkerPose pose;
    // Two cards cannot lie in one place: where another configured card is
    // detected, the followed face is that card's.
    // A card placed in the very last frame is where it was: its telling
    // cells need only not favour another card.
    // A card only held there is not known to be there: held to the full rules.
    const TrackerParams& followParams =
        rememberedAge == 0 && !rememberedHeld ? lastFrameParams : tunables;
    if (followCard(greyImage, code, predicted, followParams, rivals, followBuffers, corners) &&
        !detectedElsewhere(code, corners) &&
        poseFromCorners(corners, entry->second.size, greyImage.size(), focalAt640Px, pose, &lens)) {
        tracked.record(code, pose, corners, true);
    }
}

void MarkerTracker::holdCoveredCard() {
    const TrackedMarker* table = nullptr;
    for (const TrackedMarker& m : tracked.trackedMarkers()) {
        table = m.code == followed ? &m : table;
    }
    if (followed <= 0) {
        return;
    }
    if (table != nullptr) {
        // Its surroundings are the desk's only when detection found its
        // whole outline.
        bool cutShort = false;
        for (const Detection& d : detections) {
            cutShort = cutShort || (d.code == followed && d.cutShort);
        }
        deskHold.placed(greyImage, table->corners, tracked.trackedMarkers(),
                        !table->followed && !cutShort);
        return;
    }
    auto entry = markerConfig.find(followed);
    cv::Point2f held[4];
    MarkerPose pose;
    if (entry == markerConfig.end() ||
        !deskHold.hold(greyImage, followed, tracked.trackedMarkers(), tunables, held)) {
        return;
    }
    if (detectedElsewhere(followed, held)) {
        deskHold.letGo();  // another card lies at its place
        return;
    }
    if (poseFromCorners(held, entry->second.size, greyImage.size(), focalAt640Px, pose, &lens)) {
        tracked.record(followed, pose, held, true, true);
    }
}

void MarkerTracker::rememberFollowedCard() {
    cv::Point2f corners[4];
    if (followed > 0 && tracked.getCorners(followed, corners)) {
        std::copy(corners, corners + 4, remembered);
        rememberedAge = 0;
        rememberedHeld = deskHold.holding();
    } else if (rememberedAge >= 0 && ++rememberedAge > tunables.followMemoryFrames) {
        rememberedAge = -1;  // gone too long: only detection finds it again
    }
}

}  // namespace quorvex
