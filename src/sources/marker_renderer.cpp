/*
 * Turns a flat shape posed in front of a pinhole camera into pixels by projecting its corners in
 * double precision and measuring what fraction of each pixel square the resulting quadrilateral
 * covers. The coverage lands in float masks the size of the quadrilateral's bounding box within
 * the frame, and the colours are blended into the 8-bit frame by those fractions. A marker is
 * built from signed coverage: sheet and black square are added, light cells subtracted, and
 * colours mixed in one final pass. Nothing is kept between calls; the caller owns the frame and
 * the random generator, so the order of its drawing, blurring and noise calls decides the picture.
 */
#include "sources/marker_renderer.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvex {
namespace {

struct Vec2 {
    double x, y;
};

// Area of the intersection of the convex polygon `poly` (n vertices) with the
// axis-aligned square [x0, x0 + 1] x [y0, y0 + 1] (Sutherland-Hodgman).
double clippedArea(const Vec2* poly, int n, double x0, double y0) {
    // Clipping a convex polygon against one straight line adds at most one vertex, so a quad ends
    // with at most 8 after four planes and 12 slots suffice. A larger input polygon would need
    // larger buffers.
    Vec2 bufA[12];
    Vec2 bufB[12];
    std::copy(poly, poly + n, bufA);
    Vec2* in = bufA;
    Vec2* out = bufB;
    // Clip against x >= x0, x <= x0 + 1, y >= y0, y <= y0 + 1.
    for (int plane = 0; plane < 4 && n > 0; ++plane) {
        // Signed distance to the current clipping line, zero or positive on the side that is kept.
        auto dist = [&](const Vec2& p) {
            switch (plane) {
                case 0:
                    return p.x - x0;
                case 1:
                    return x0 + 1.0 - p.x;
                case 2:
                    return p.y - y0;
                default:
                    return y0 + 1.0 - p.y;
            }
        };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Vec2& a = in[i];
            const Vec2& b = in[(i + 1) % n];
            double da = dist(a);
            double db = dist(b);
            if (da >= 0) {
                out[m++] = a;
            }
            // The edge crosses the line only when its ends lie on different sides, which also
            // keeps da - db from being zero. With da = 0.25 and db = -0.75, t is 0.25 and the new
            // vertex sits a quarter of the way from a to b.
            if ((da >= 0) != (db >= 0)) {
                double t = da / (da - db);
                out[m++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            }
        }
        n = m;
        // The clipped polygon becomes the next plane's input, so after the loop the result is in
        // `in` whatever the number of passes.
        std::swap(in, out);
    }
    // Shoelace formula: the sum is twice the signed area, hence the half below. A polygon clipped
    // away entirely has n = 0 and gives 0.
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vec2& a = in[i];
        const Vec2& b = in[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return std::fabs(area) * 0.5;
}

// Adds weight x (covered fraction of each pixel) of the convex quad to `acc`,
// a CV_32F buffer whose element (0, 0) is frame pixel roi.tl().
void accumulateQuad(cv::Mat& acc, const cv::Rect& roi, const cv::Point2f quad[4], float weight) {
    Vec2 q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = {quad[i].x, quad[i].y};
    }
    double signedArea = 0.0;
    for (int i = 0; i < 4; ++i) {
        signedArea += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    }
    // A quad seen edge-on or collapsed to a line covers nothing and has no usable orientation.
    if (std::fabs(signedArea) < 1e-12) {
        return;
    }
    // Exchanging the second and fourth corners reverses the direction round the quad but keeps its
    // shape. The inside tests below rely on this positive orientation.
    if (signedArea < 0) {
        std::swap(q[1], q[3]);
    }
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const Vec2& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Pixel c covers c - 0.5 to c + 0.5, so a coordinate x belongs to pixel floor(x + 0.5); 2.6
    // falls in pixel 3. Limiting the range to roi keeps the writes within `acc`, and a quad beside
    // roi leaves an empty loop.
    int c0 = std::max(roi.x, static_cast<int>(std::floor(minX + 0.5)));
    int c1 = std::min(roi.x + roi.width - 1, static_cast<int>(std::floor(maxX + 0.5)));
    int r0 = std::max(roi.y, static_cast<int>(std::floor(minY + 0.5)));
    int r1 = std::min(roi.y + roi.height - 1, static_cast<int>(std::floor(maxY + 0.5)));
    // Edge functions, positive inside (the quad now has positive signed area).
    double ax[4], ay[4], reach[4];
    for (int k = 0; k < 4; ++k) {
        ax[k] = q[(k + 1) % 4].x - q[k].x;
        ay[k] = q[(k + 1) % 4].y - q[k].y;
        // The most an edge function can change between a pixel's centre and any point of its
        // square.
        reach[k] = 0.5 * (std::fabs(ax[k]) + std::fabs(ay[k]));
    }
    for (int r = r0; r <= r1; ++r) {
        float* row = acc.ptr<float>(r - roi.y);
        for (int c = c0; c <= c1; ++c) {
            bool inside = true;
            bool outside = false;
            for (int k = 0; k < 4; ++k) {
                // The edge function at the pixel centre. For an edge from (0, 0) to (10, 0), e is
                // 10 r and reach is 5: row 1 lies wholly inside this edge, row -1 wholly outside,
                // and row 0 is cut by it.
                double e = ax[k] * (r - q[k].y) - ay[k] * (c - q[k].x);
                if (e + reach[k] <= 0) {
                    outside = true;
                    break;
                }
                if (e - reach[k] < 0) {
                    inside = false;
                }
            }
            if (outside) {
                continue;
            }
            // Only pixels that may be cut by an edge pay for the clipping; one inside all four
            // edges counts as fully covered.
            double cover = inside ? 1.0 : clippedArea(q, 4, c - 0.5, r - 0.5);
            row[c - roi.x] += static_cast<float>(cover) * weight;
        }
    }
}

// Pixel rectangle holding the points, with a margin, cut to the frame. It may be empty, and it may
// also hold a strip the shape never touches: points far to the left still yield column 0, where
// the coverage then comes out as zero.
cv::Rect quadBounds(const cv::Point2f* quad, int n, cv::Size frameSize) {
    float minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, quad[i].x);
        maxX = std::max(maxX, quad[i].x);
        minY = std::min(minY, quad[i].y);
        maxY = std::max(maxY, quad[i].y);
    }
    // Clamp in float first so that far-away points cannot overflow an int.
    auto clampF = [](float v, float hi) { return std::min(std::max(v, -1.0f), hi + 1.0f); };
    int x0 = static_cast<int>(std::floor(clampF(minX, frameSize.width))) - 1;
    int x1 = static_cast<int>(std::ceil(clampF(maxX, frameSize.width))) + 1;
    int y0 = static_cast<int>(std::floor(clampF(minY, frameSize.height))) - 1;
    int y1 = static_cast<int>(std::ceil(clampF(maxY, frameSize.height))) + 1;
    cv::Rect r(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return r & cv::Rect(0, 0, frameSize.width, frameSize.height);
}

}  // namespace

MarkerPose viewPose(float x, float y, float distance, float rollRadians, float tiltRadians,
                    float tiltAxisRadians) {
    Quaternion roll = axisAngleQuaternion({0.0f, 0.0f, 1.0f}, rollRadians);
    Quaternion tilt = axisAngleQuaternion(
        {std::cos(tiltAxisRadians), std::sin(tiltAxisRadians), 0.0f}, tiltRadians);
    // Roll acts before tilt, so the tilt axis keeps its direction whatever the roll. With the
    // factors exchanged the axis would turn along with the marker.
    Quaternion q = multiplyQuaternions(tilt, roll);
    return MarkerPose{{x, y, -distance}, q};
}

Vector3 markerPointToCamera(const MarkerPose& pose, float x, float y) {
    // The rotation applied to (x, y, 0), in double, then the translation.
    const cv::Matx33d r = rotationMatrix(pose.q);
    Vector3 p;
    // The point's own z is 0, so the third column of the rotation drops out.
    p.x = static_cast<float>(r(0, 0) * x + r(0, 1) * y + pose.t.x);
    p.y = static_cast<float>(r(1, 0) * x + r(1, 1) * y + pose.t.y);
    p.z = static_cast<float>(r(2, 0) * x + r(2, 1) * y + pose.t.z);
    return p;
}

bool projectToPixel(const Vector3& p, cv::Size frameSize, cv::Point2f& pixel,
                    const CameraModel& camera) {
    // Written as a negated comparison so that a NaN depth is refused too; `pixel` is then left as
    // it was.
    if (!(p.z < -1e-6f)) {
        return false;
    }
    // Depth is negative in front of the camera, so the minus sign puts positive X right of the
    // centre. With focal length 400, width 640, X = 0.1 and Z = -0.5, the column is 320 + 80 =
    // 400.
    pixel.x = frameSize.width * 0.5f - camera.focalPx * p.x / p.z;
    pixel.y = frameSize.height * 0.5f - camera.focalPx * p.y / p.z;
    return true;
}

namespace {

// Pixel position of the marker-frame point (x, y), computed in double so that
// corner truths are not limited by float rounding of the intermediate steps.
bool projectMarkerPoint(const MarkerPose& pose, double x, double y, cv::Size frameSize,
                        double focal, cv::Point2f& pixel) {
    const cv::Matx33d r = rotationMatrix(pose.q);
    const double X = r(0, 0) * x + r(0, 1) * y + pose.t.x;
    const double Y = r(1, 0) * x + r(1, 1) * y + pose.t.y;
    const double Z = r(2, 0) * x + r(2, 1) * y + pose.t.z;
    if (!(Z < -1e-6)) {
        return false;
    }
    pixel.x = static_cast<float>(frameSize.width * 0.5 - focal * X / Z);
    pixel.y = static_cast<float>(frameSize.height * 0.5 - focal * Y / Z);
    return true;
}

// Stored-frame quad of the marker-frame rectangle [x0, x1] x [y0, y1], in the
// model corner order (top-left, bottom-left, bottom-right, top-right).
bool projectRect(const MarkerPose& pose, double x0, double x1, double y0, double y1,
                 cv::Size frameSize, double focal, cv::Point2f quad[4]) {
    // Rows are stored bottom first, so the printed top takes the larger y. Evaluation stops at the
    // first corner that fails, leaving `quad` partly written.
    return projectMarkerPoint(pose, x0, y1, frameSize, focal, quad[0]) &&
           projectMarkerPoint(pose, x0, y0, frameSize, focal, quad[1]) &&
           projectMarkerPoint(pose, x1, y0, frameSize, focal, quad[2]) &&
           projectMarkerPoint(pose, x1, y1, frameSize, focal, quad[3]);
}

}  // namespace

bool markerCorners(const MarkerPose& pose, float edgeLength, cv::Size frameSize,
                   cv::Point2f corners[4], const CameraModel& camera) {
    double h = edgeLength * 0.5;
    return projectRect(pose, -h, h, -h, h, frameSize, camera.focalPx, corners);
}

bool renderMarker(cv::Mat& frame, int code, float edgeLength, const MarkerPose& pose,
                  cv::Point2f corners[4], const MarkerAppearance& look, const CameraModel& camera) {
    CV_Assert(frame.type() == CV_8UC3);
    const cv::Size size = frame.size();
    const double focal = camera.focalPx;
    const double h = edgeLength * 0.5;
    const double cell = edgeLength / 6.0;
    // A negative quiet zone counts as none. For an edge of 0.06 and one quiet cell, cell is 0.01
    // and margin is 0.04 from the centre.
    const double margin = h + std::max(0.0f, look.quietZoneCells) * cell;
    cv::Point2f sheet[4];
    cv::Point2f square[4];
    // Both outlines are projected before anything is written, so a refused marker leaves the frame
    // and `corners` untouched.
    if (!projectRect(pose, -margin, margin, -margin, margin, size, focal, sheet) ||
        !projectRect(pose, -h, h, -h, h, size, focal, square)) {
        return false;
    }
    // Written before the visibility test below: a marker wholly outside the picture still reports
    // its corners and returns true.
    std::copy(square, square + 4, corners);
    cv::Rect roi = quadBounds(sheet, 4, size);
    if (roi.empty()) {
        return true;
    }
    cv::Mat paperCover(roi.size(), CV_32F, cv::Scalar(0));
    cv::Mat darkCover(roi.size(), CV_32F, cv::Scalar(0));
    accumulateQuad(paperCover, roi, sheet, 1.0f);
    accumulateQuad(darkCover, roi, square, 1.0f);
    // Light inner cells are cut out of the black square.
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            // Row 1, column 1 reads bit 15, row 2, column 3 reads bit 9, and row 4, column 4 reads
            // bit 0.
            int bit = 15 - 4 * (r - 1) - (c - 1);
            if ((code >> bit) & 1) {
                continue;
            }
            cv::Point2f cellQuad[4];
            // Index 0 is the black ring, so inner cells start one cell in. With an edge of 0.06,
            // the cell at r = 1, c = 1 spans x from -0.02 to -0.01 and y from 0.01 to 0.02.
            double x0 = -h + c * cell;
            double y1 = h - r * cell;
            if (projectRect(pose, x0, x0 + cell, y1 - cell, y1, size, focal, cellQuad)) {
                // Subtracting fractions keeps shared borders exact: a pixel split evenly between
                // two light cells loses 0.5 twice and ends with no ink, so no dark seam appears.
                accumulateQuad(darkCover, roi, cellQuad, -1.0f);
            }
        }
    }
    for (int r = 0; r < roi.height; ++r) {
        cv::Vec3b* px = frame.ptr<cv::Vec3b>(roi.y + r) + roi.x;
        const float* paper = paperCover.ptr<float>(r);
        const float* dark = darkCover.ptr<float>(r);
        for (int c = 0; c < roi.width; ++c) {
            float p = std::min(1.0f, std::max(0.0f, paper[c]));
            // Float sums can stray slightly past their limits. Capping ink at the paper's coverage
            // keeps the share p - d from going negative.
            float d = std::min(p, std::max(0.0f, dark[c]));
            if (p <= 0.0f) {
                continue;
            }
            for (int ch = 0; ch < 3; ++ch) {
                // The three weights add up to 1. Full paper with a quarter of ink, in the default
                // colours, gives 0.75 * 255, stored as 191.
                float v = px[c][ch] * (1.0f - p) + look.paper[ch] * (p - d) + look.ink[ch] * d;
                px[c][ch] = cv::saturate_cast<uchar>(v);
            }
        }
    }
    return true;
}

std::array<cv::Point2f, 4> turnedRectangle(cv::Point2f centre, float width, float height,
                                           float angleRadians) {
    const float a = angleRadians;
    const cv::Point2f ax(std::cos(a) * width / 2, std::sin(a) * width / 2);
    const cv::Point2f ay(-std::sin(a) * height / 2, std::cos(a) * height / 2);
    // Neighbours in this list share a side, the order fillConvexQuad needs. Centre (10, 10), width
    // 4, height 2 and angle 0 give (8, 9), (12, 9), (12, 11), (8, 11).
    return {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
}

void fillConvexQuad(cv::Mat& frame, const cv::Point2f quad[4], const cv::Vec3b& colour) {
    CV_Assert(frame.type() == CV_8UC3);
    cv::Rect roi = quadBounds(quad, 4, frame.size());
    if (roi.empty()) {
        return;
    }
    cv::Mat cover(roi.size(), CV_32F, cv::Scalar(0));
    // Either direction round the quad works, because accumulateQuad orients its own copy.
    accumulateQuad(cover, roi, quad, 1.0f);
    for (int r = 0; r < roi.height; ++r) {
        cv::Vec3b* px = frame.ptr<cv::Vec3b>(roi.y + r) + roi.x;
        const float* a = cover.ptr<float>(r);
        for (int c = 0; c < roi.width; ++c) {
            float w = std::min(1.0f, std::max(0.0f, a[c]));
            if (w <= 0.0f) {
                continue;
            }
            for (int ch = 0; ch < 3; ++ch) {
                px[c][ch] = cv::saturate_cast<uchar>(px[c][ch] * (1.0f - w) + colour[ch] * w);
            }
        }
    }
}

void blurFrame(cv::Mat& frame, double sigma) {
    if (sigma > 0.0) {
        // The zero size lets OpenCV derive the kernel from sigma, and repeating the border pixels
        // keeps the picture's edges from darkening.
        cv::GaussianBlur(frame, frame, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    }
}

void addNoise(cv::Mat& frame, double sigma, cv::RNG& rng) {
    if (sigma <= 0.0) {
        return;
    }
    // Signed 16-bit values hold the negative half of the noise, which an unsigned 8-bit buffer
    // would cut to 0.
    cv::Mat noise(frame.size(), CV_MAKETYPE(CV_16S, frame.channels()));
    rng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    cv::Mat wide;
    frame.convertTo(wide, CV_16S);
    wide += noise;
    // Converting back saturates: in an 8-bit frame 250 plus 12 becomes 255 instead of wrapping
    // round.
    wide.convertTo(frame, frame.type());
}

}  // namespace quorvex
