// The marker tracker: finds the printed square markers in a frame, reads
// their codes, looks them up in the marker configuration and keeps the pose
// of every configured marker it found in its registry.
//
// Stages of one frame (tracker_stages.h): grey image, binarisation
// (automatic: against the mean brightness around each pixel; manual: one
// fixed level), hole contours of dark regions, four-sided candidates,
// sub-pixel corners, the code read against the grey levels of the
// candidate's own ring and margin (one level for the card; when that gives no
// configured code, levels that follow the light across it), the
// configuration, the pose. Then the followed card (setFollowedCode), when
// detection missed it but it was placed in the last frame, is followed by its printed face
// (card_follower.h), and when that too fails, held with the desk
// (desk_hold.h).
//
// Pixel coordinates are those of the stored frame (bottom row first): x the
// column, y the row in storage order, pixel centres on whole numbers.
#pragma once

#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "pose/camera_model.h"
#include "pose/lens_model.h"
#include "pose/pose_types.h"
#include "tracking/card_follower.h"
#include "tracking/desk_hold.h"
#include "tracking/local_threshold.h"
#include "tracking/marker_codes.h"
#include "tracking/marker_registry.h"
#include "tracking/tracker_params.h"
#include "tracking/tracker_stages.h"

namespace quorvex {

// One key of the marker configuration: every configured code is registered
// under each of its four quarter turns.
struct MarkerConfigEntry {
    int code = 0;       // the code as written in the configuration file
    float size = 0.0f;  // edge length of the black square (metres)
    int rotation = 0;   // 0..3: picture corner (i + rotation) mod 4 is model corner i
};

class MarkerTracker {
  public:
    // The fixed binarisation level before one is set (grey).
    static constexpr int kDefaultThreshold = 120;

    MarkerTracker();
    ~MarkerTracker();
    MarkerTracker(const MarkerTracker&) = delete;
    MarkerTracker& operator=(const MarkerTracker&) = delete;

    // Analyses `frame` (stored bottom row first; 8-bit BGR, BGRA or grey,
    // other depths brought to 8 bits) and rebuilds the registry of tracked
    // markers. An empty or unusable frame leaves the registry empty.
    void processFrame(const cv::Mat& frame);

    // The camera's focal length for a 640-pixel-wide picture (default 400 px);
    // poses of a frame of another width use it scaled to that width.
    void setFocalLength(float focalPxAt640) { focalAt640Px = focalPxAt640; }
    float getFocalLength() const { return focalAt640Px; }
    // The webcam's measured lens (any picture size of the frames' shape;
    // none by default): corners are found in the raw frame, as the lens shows
    // them, and undistorted into the pinhole of the focal length above
    // before the pose. Reported corners stay the raw frame's.
    void setLens(const LensModel& measured) { lens = measured; }

    // Automatic is the default. (The game's keys that move the fixed level
    // are the app's: app/threshold_keys.h.)
    // Manual mode at `level`; false (nothing changed) unless 0 <= level <= 255.
    bool setThreshold(int level);
    void setAutomaticThreshold() { mode = ThresholdMode::Automatic; }
    ThresholdMode getThresholdMode() const { return mode; }
    // The fixed level of manual mode (kept while automatic).
    int getThreshold() const { return threshold; }

    // Registers every card of a marker list under its four quarter turns,
    // in place of the cards registered before.
    void setMarkerConfig(const std::vector<MarkerFileEntry>& entries);
    const std::map<int, MarkerConfigEntry>& getMarkerConfig() const { return markerConfig; }
    // The registered cards that differ in fewer than kLookAlikeCells code
    // cells (findLookAlikes), in the order of their codes.
    std::vector<LookAlikeCards> lookAlikeCards() const;

    // The code turned by n quarter turns (n mod 4; a negative n turns nothing);
    // each turn moves inner cell (r, c) to (c, 3 - r) and keeps bits 0..15.
    // (rotateCode of tracking/marker_codes.h.)
    static int rotateCode(int code, int n) { return quorvex::rotateCode(code, n); }

    // The tunables of every stage; changes take effect from the next frame.
    const TrackerParams& params() const { return tunables; }
    void setParams(const TrackerParams& changed);

    // The one code that is followed by its printed face when detection
    // misses it under a hand, and checked against its face when detected
    // (0, the default: none). The game follows its table card.
    void setFollowedCode(int code);
    int followedCode() const { return followed; }

    // Forgets the frames before the next: the next frame is tracked as if it
    // were the first (no card is followed, no place preferred). For pictures
    // that do not follow one another.
    void forgetHistory() { historyForgotten = true; }

    // Registry of the frame processed last, keyed by configured code; the
    // shortcuts answer from it.
    const MarkerRegistry& registry() const { return tracked; }
    bool isTracked(int code) const { return tracked.isTracked(code); }
    bool getPose(int code, MarkerPose& pose) const { return tracked.getPose(code, pose); }
    bool getRelativePose(int a, int b, MarkerPose& pose) const {
        return tracked.getRelativePose(a, b, pose);
    }
    int trackedCount() const { return tracked.trackedCount(); }
    bool getCorners(int code, cv::Point2f out[4]) const { return tracked.getCorners(code, out); }
    std::vector<int> trackedCodes() const { return tracked.trackedCodes(); }
    const std::vector<TrackedMarker>& trackedMarkers() const { return tracked.trackedMarkers(); }

    // The grey image of the frame processed last.
    cv::Mat& greyFrame() { return greyImage; }
    const cv::Mat& greyFrame() const { return greyImage; }

  private:
    // One configured card detected in this frame.
    struct Detection {
        int code = 0;
        cv::Point2f corners[4];  // model corners 0..3
        MarkerPose pose;
        bool cutShort = false;  // the table card's outline may end at a hand's edge
    };
    void detectCards();
    bool identify(const Candidate& candidate, Detection& detection);
    void recordDetections();
    bool misreadNeighbour(const Detection& table, TrackedMarker& neighbour) const;
    bool detectedElsewhere(int code, const cv::Point2f corners[4]) const;
    void followMissedCard();
    void holdCoveredCard();
    void rememberFollowedCard();
    bool placedLastFrame(int code, cv::Point2f corners[4]) const;

    void makeFollowRules();

    TrackerParams tunables;
    int followed = 0;     // the followed code (0: none)
    cv::Mat greyImage;    // 8-bit grey of the frame processed last
    cv::Mat binaryImage;  // binarised greyImage
    cv::Mat wideImage;    // 8-bit copy of frames of other depths
    ThresholdMode mode = ThresholdMode::Automatic;
    int threshold = kDefaultThreshold;    // manual mode's binarisation level
    MarkerRegistry tracked;               // markers of the frame processed last
    std::vector<TrackedMarker> previous;  // markers of the frame before it
    bool historyForgotten = false;        // the next frame has no frame before it
    // Where the followed card was last placed, moved with the other cards
    // in every frame since, and how many frames ago (-1: not for too long).
    cv::Point2f remembered[4];
    int rememberedAge = -1;
    bool rememberedHeld = false;  // placed there only by the desk's hold
    // The followed card wholly covered, held with the desk (desk_hold.h).
    DeskHold deskHold;
    std::map<int, MarkerConfigEntry> markerConfig;
    float focalAt640Px = CameraModel::kDesignedFocalPx;
    LensModel lens;  // widthPx 0: none

    // Work buffers, reused from frame to frame.
    LocalThresholdBuffers localBuffers;
    CandidateBuffers candidateBuffers;
    std::vector<Candidate> candidates;
    StripeBuffers stripeBuffers;
    std::vector<Detection> detections;
    FollowBuffers followBuffers;
    std::vector<cv::Point2f> lastShared, nowShared;
    std::vector<cv::Point2f> findCentres;
    // Made when the marker list, the followed code or the tunables are set,
    // for every following: the configured codes other than the followed one
    // (every key, so every quarter turn), and the tunables for a card placed
    // in the very last frame, whose telling cells need only not favour another
    // card (card_follower.h).
    std::vector<int> rivals;
    TrackerParams lastFrameParams;
    // The configured codes a glare or a shadow can make read as the followed
    // one (lookAlikeCards): the only cards a table detection may be a misread of.
    std::vector<int> followedLookAlikes;
};

}  // namespace quorvex
