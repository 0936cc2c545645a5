/*
 * Compares estimateMarkerPose and solveIppeSquare with the known poses of one set of random views.
 * Exact corners go through both methods first, and a miss there ends the run before the table.
 * After that, each noise level gives both methods the same disturbed corners; an Errors per method
 * collects the results, and printRow reduces them to one table line.
 */
#include "pose_accuracy.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "pose/pose_estimate.h"
#include "pose_bench_samples.h"

namespace quorvex::bench {

namespace {

// A rotation error above this is the other solution of the planar ambiguity
// (or a failure), not noise.
constexpr double kFlipDeg = 10.0;
// Views tilted less than this are where the two solutions lie close.
constexpr double kSmallTiltDeg = 20.0;

// Both lists grow by one entry per view, failed or not, so the percentiles are taken over the
// whole set and the two methods stay comparable.
struct Errors {
    std::vector<double> translation;  // relative to the true distance
    std::vector<double> rotationDeg;
    int failures = 0;
    int flips = 0;
    int smallTiltFlips = 0;

    void add(bool ok, const Quaternion& q, const Vector3& t, const PoseSample& s) {
        if (!ok) {
            ++failures;
            // A failure is entered as a 100 % position error and a half turn, the largest angle
            // rotationErrorDeg can give, so failing cannot improve a percentile. It is counted
            // apart from the flips.
            translation.push_back(1.0);
            rotationDeg.push_back(180.0);
            return;
        }
        const double r = rotationErrorDeg(q, s.rotation);
        translation.push_back(relativeTranslationError(t, s.translation));
        rotationDeg.push_back(r);
        if (r > kFlipDeg) {
            ++flips;
            if (s.tiltDeg < kSmallTiltDeg) {
                ++smallTiltFlips;
            }
        }
    }
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Translation errors are stored as fractions and become percentages here; rotation errors are
// already in degrees.
void printRow(std::ostream& out, const char* method, double noise, const Errors& e) {
    char line[256];
    std::snprintf(line, sizeof(line),
                  "| %-22s | %4.2f | %9.5f %% | %9.5f %% | %8.4f | %8.4f | %5d | %5d | %3d |\n",
                  method, noise, 100.0 * percentile(e.translation, 0.5),
                  100.0 * percentile(e.translation, 0.95), percentile(e.rotationDeg, 0.5),
                  percentile(e.rotationDeg, 0.95), e.flips, e.smallTiltFlips, e.failures);
    out << line;
}

}  // namespace

bool printAccuracyTable(std::ostream& out) {
    const std::vector<PoseSample> samples = makeSamples(kAccuracyViewsPerEdge, 12345u);
    int smallTilt = 0;
    // The number of views that could count as a small-tilt flip, printed so that column can be
    // read against it.
    for (const PoseSample& s : samples) {
        smallTilt += s.tiltDeg < kSmallTiltDeg ? 1 : 0;
    }

    // Exact corners: both methods must give the true pose back.
    double worstOurs = 0.0;
    double worstIppe = 0.0;
    double worstOursT = 0.0;
    double worstIppeT = 0.0;
    for (const PoseSample& s : samples) {
        Quaternion q;
        Vector3 t;
        if (!estimateMarkerPose(q, t, s.corners, s.edge)) {
            // Stays the worst value for the rest of the loop, since no angle exceeds 180, and so
            // fails the check below.
            worstOurs = 180.0;
        } else {
            worstOurs = std::max(worstOurs, rotationErrorDeg(q, s.rotation));
            worstOursT = std::max(worstOursT, relativeTranslationError(t, s.translation));
        }
        if (!solveIppeSquare(toOpenCv(s.corners, s.edge), q, t)) {
            worstIppe = 180.0;
        } else {
            worstIppe = std::max(worstIppe, rotationErrorDeg(q, s.rotation));
            worstIppeT = std::max(worstIppeT, relativeTranslationError(t, s.translation));
        }
    }
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Exact corners, %zu views: worst rotation error %.2g deg (ours), %.2g deg "
                  "(IPPE); worst relative translation error %.2g (ours), %.2g (IPPE)\n",
                  samples.size(), worstOurs, worstIppe, worstOursT, worstIppeT);
    out << line;
    // Degrees for the rotations, fractions of the distance for the translations: 1e-4 is 0.05 mm
    // at 0.5 m.
    if (worstOurs > 0.01 || worstIppe > 0.01 || worstOursT > 1e-4 || worstIppeT > 1e-4) {
        out << "Exact-corner check failed: the methods do not agree with the true poses\n";
        return false;
    }

    std::snprintf(line, sizeof(line),
                  "\nAccuracy over %zu views (edge 0.05 and 0.08 m, 0.3-0.8 m deep, tilt 0-60 "
                  "deg; %d tilted under %.0f deg)\nflips: rotation error over %.0f deg\n\n",
                  samples.size(), smallTilt, kSmallTiltDeg, kFlipDeg);
    out << line;
    out << "| method                 | noise px | transl. median | transl. p95 | rot. median "
           "deg | rot. p95 deg | flips | flips at tilt < 20 | failed |\n";
    out << "|---|---|---|---|---|---|---|---|---|\n";
    for (const float noise : {0.0f, 0.25f, 0.5f}) {
        // Seeded anew for each level, so every level scales the same random draws and the rows
        // differ by the size of the noise, not by its pattern.
        std::mt19937 rng(777u);
        Errors ours;
        Errors ippe;
        for (const PoseSample& s : samples) {
            cv::Point2f corners[4];
            addNoise(s.corners, noise, rng, corners);
            Quaternion q;
            Vector3 t;
            bool ok = estimateMarkerPose(q, t, corners, s.edge);
            ours.add(ok, q, t, s);
            ok = solveIppeSquare(toOpenCv(corners, s.edge), q, t);
            ippe.add(ok, q, t, s);
        }
        printRow(out, "estimateMarkerPose", noise, ours);
        printRow(out, "solvePnP IPPE_SQUARE", noise, ippe);
    }
    return true;
}

}  // namespace quorvex::bench
