/*
 * Gathers card views frame by frame and hands those of one picture size to a fit, either at once
 * or on a worker thread. Each frame goes through the tracker, is filed under its size and updates
 * the stored progress. Both ways of fitting start from a copy of the deciding group's views, so
 * frames added later don't alter a running fit. A worker's result has to be taken before another
 * worker can start.
 */
#include "calibration/calibration_session.h"

#include <stdexcept>
#include <utility>

#include "calibration/tracked_views.h"
#include "tracking/marker_tracker.h"

namespace quorvex::calibrate {

CalibrationSession::CalibrationSession(const std::vector<MarkerFileEntry>& cards,
                                       const SessionTracking& tracking, Fit fitting)
    : tracker(std::make_unique<MarkerTracker>()), fit(std::move(fitting)) {
    tracker->setFollowedCode(tracking.followedCode);
    tracker->setMarkerConfig(cards);
    // Any negative level skips setThreshold; a level it rejects ends the construction with an
    // exception.
    if (tracking.thresholdLevel >= 0 && !tracker->setThreshold(tracking.thresholdLevel)) {
        throw std::invalid_argument("a fixed threshold is a grey level from 0 to 255");
    }
}

CalibrationSession::~CalibrationSession() {
    // Destroying a joinable std::thread terminates the program, and the worker still writes to
    // this object's members.
    if (worker.joinable()) {
        worker.join();
    }
}

SessionProgress CalibrationSession::add(const cv::Mat& frame) {
    tracker->processFrame(frame);
    PictureCards cards = trackedCardViews(*tracker);
    const cv::Size size = frame.size();
    size_t g = 0;
    while (g < groups.size() && groups[g].count.size != size) {
        ++g;
    }
    if (g == groups.size()) {
        groups.push_back(SizeGroup{SizeCount{size, 0, 0}, {}, 0});
    }
    SizeGroup& group = groups[g];
    // Counted before the cards are moved into the group below.
    const int found = static_cast<int>(cards.size());
    group.count.pictures += 1;
    group.count.views += found;
    FrameUse use = FrameUse::NoCard;
    if (found > 0 && repeatsAView(cards, group.kept, size)) {
        use = FrameUse::SameView;
        ++group.sameViews;
    } else if (found > 0) {
        use = FrameUse::NewView;
        group.kept.push_back(std::move(cards));
    }
    // An index stays valid when groups grows and reallocates, where a pointer would not. Sizes A,
    // B, A are stored as groups 0, 1, 0.
    frames.push_back({g, found});

    // The coverage and the views are counted again only when the views of
    // the deciding size changed: a repeated frame leaves them as they were.
    const SizeGroup* deciding = decidingGroup();
    const bool changed = deciding->count.size != told.pictureSize ||
                         (use == FrameUse::NewView && deciding == &group);
    told.cardsInFrame = found;
    told.frame = use;
    told.pictureSize = deciding->count.size;
    told.frames = deciding->count.pictures;
    told.keptPictures = static_cast<int>(deciding->kept.size());
    told.sameViews = deciding->sameViews;
    // A first frame that is empty has size 0 x 0, equal to the initial pictureSize, so changed
    // alone would miss it.
    if (changed || frames.size() == 1) {
        told.coverage = coverageOf(deciding->kept, deciding->count.size);
        told.coveredCells = coveredCells(told.coverage);
        const ViewCount views = countViews(deciding->kept, deciding->count.size);
        told.views = views.found;
        told.tiltedViews = views.tilted;
    }
    return told;
}

// The pointer holds only until groups grows. It is null before the first frame; add() calls this
// after filing its frame and relies on decidingSize returning one of the sizes given.
const CalibrationSession::SizeGroup* CalibrationSession::decidingGroup() const {
    std::vector<SizeCount> counts;
    for (const SizeGroup& group : groups) {
        counts.push_back(group.count);
    }
    const cv::Size size = decidingSize(counts);
    for (const SizeGroup& group : groups) {
        if (group.count.size == size) {
            return &group;
        }
    }
    return nullptr;
}

std::vector<LeftOutFrame> CalibrationSession::leftOut() const {
    std::vector<LeftOutFrame> out;
    const SizeGroup* deciding = decidingGroup();
    for (size_t i = 0; i < frames.size(); ++i) {
        const SizeGroup& group = groups[frames[i].group];
        if (&group != deciding) {
            out.push_back({static_cast<int>(i), group.count.size, frames[i].cards});
        }
    }
    return out;
}

CalibrationSession::Snapshot CalibrationSession::snapshot() const {
    const SizeGroup* deciding = decidingGroup();
    if (deciding == nullptr) {
        return Snapshot();
    }
    return Snapshot{deciding->kept, deciding->count.size, deciding->sameViews};
}

Calibration CalibrationSession::calibrate(const Snapshot& views) const {
    // The kept frames repeat no view: the fit counts none again, and the
    // result counts the repeats the session left out.
    Calibration result = fit(views.pictures, views.size);
    result.sameViews = views.sameViews;
    return result;
}

Calibration CalibrationSession::finish() const {
    return calibrate(snapshot());
}

bool CalibrationSession::startFit() {
    // A thread stays joinable after its function ends, so this also refuses while a finished
    // result waits to be taken.
    if (worker.joinable()) {
        return false;
    }
    done.store(false, std::memory_order_relaxed);
    failure = nullptr;
    // The capture is evaluated on the calling thread, so the copy is complete before the worker
    // runs.
    worker = std::thread([this, views = snapshot()] {
        try {
            fitted = calibrate(views);
        } catch (...) {
            // An exception leaving the thread's function would terminate the program; it is kept
            // for takeResult() to rethrow.
            failure = std::current_exception();
        }
        // Stored last: the release pairs with the acquire in fitDone(), making fitted and failure
        // visible to the caller.
        done.store(true, std::memory_order_release);
    });
    return true;
}

std::optional<Calibration> CalibrationSession::takeResult() {
    if (!worker.joinable() || !fitDone()) {
        return std::nullopt;
    }
    worker.join();
    done.store(false, std::memory_order_relaxed);
    if (failure) {
        std::exception_ptr thrown = nullptr;
        // Empties the member before throwing, so the session holds no old failure and can start
        // another fit.
        std::swap(thrown, failure);
        std::rethrow_exception(thrown);
    }
    return fitted;
}

}  // namespace quorvex::calibrate
