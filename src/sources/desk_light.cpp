#include "sources/desk_light.h"

#include <algorithm>
#include <cmath>

namespace quorvex {
namespace {

// Dim room: the gain runs from the lower to the upper value across the
// picture, so white paper (255) comes out between grey 55 and 95.
constexpr float kDimGainLow = 55.0f / 255.0f;
constexpr float kDimGainHigh = 95.0f / 255.0f;
// Lamp: full light (a little above even) under the lamp, a quarter of it at
// about a picture's width away.
constexpr float kLampGainPeak = 1.1f;
constexpr float kLampGainFar = 0.25f;
constexpr float kLampReachFraction = 0.55f;  // of the picture's diagonal: the fall-off's sigma
// Overexposed: out = lift + gain x in; black ink at grey 130, white paper
// just past 255 (clipped).
constexpr float kBrightLift = 130.0f;
constexpr float kBrightGain = 0.5f;
// Shadow: a third of the light inside, the edge soft over about 24 px.
constexpr float kShadowGain = 0.33f;
constexpr float kShadowEdgePx = 24.0f;
constexpr double kShadowDriftPxPerSecond = 6.0;

float smoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Gain of the shadow kind at (x, y) of a w x h picture at time t: a band
// across the picture at a slant and a round blob, both drifting.
float shadowGain(float x, float y, float w, float h, double t) {
    const float drift = static_cast<float>(std::fmod(t * kShadowDriftPxPerSecond, 2.0 * w));
    // The band: everything beyond a slanted line, the line moving right.
    const float lineX = 0.35f * w + (drift < w ? drift : 2.0f * w - drift) * 0.5f - 0.25f * w;
    const float band = x - (lineX + 0.4f * (y - 0.5f * h));
    const float inBand = smoothStep(-kShadowEdgePx, kShadowEdgePx, -band);
    // The blob: a head or an arm's shadow near the lower right.
    const float bx = 0.7f * w - 0.3f * drift * 0.25f, by = 0.3f * h;
    const float r = std::hypot(x - bx, y - by);
    const float inBlob = smoothStep(0.16f * w + kShadowEdgePx, 0.16f * w - kShadowEdgePx, r);
    const float shade = std::max(inBand, inBlob);
    return 1.0f - (1.0f - kShadowGain) * shade;
}

}  // namespace

const char* deskLightName(DeskLight light) {
    // In the order of DeskLight.
    static const char* const kNames[kDeskLightCount] = {"normal", "dim", "lamp", "bright",
                                                        "shadow"};
    const int index = static_cast<int>(light);
    return index >= 0 && index < kDeskLightCount ? kNames[index] : kNames[0];
}

bool parseDeskLight(const std::string& name, DeskLight& light) {
    for (int k = 0; k < kDeskLightCount; ++k) {
        const DeskLight candidate = static_cast<DeskLight>(k);
        if (name == deskLightName(candidate)) {
            light = candidate;
            return true;
        }
    }
    return false;
}

DeskLight nextDeskLight(DeskLight light) {
    return static_cast<DeskLight>((static_cast<int>(light) + 1) % kDeskLightCount);
}

void applyDeskLight(cv::Mat& frame, DeskLight light, double seconds) {
    if (light == DeskLight::Normal || frame.empty() || frame.depth() != CV_8U) {
        return;
    }
    const int channels = frame.channels();
    const float w = static_cast<float>(frame.cols), h = static_cast<float>(frame.rows);
    const float diagonal = std::hypot(w, h);
    const float lampSigma = kLampReachFraction * diagonal;
    // Stored bottom row first: the lamp near the top-left of the scene is at
    // the last stored rows.
    const float lampX = 0.1f * w, lampY = 0.9f * h;
    for (int r = 0; r < frame.rows; ++r) {
        unsigned char* row = frame.ptr<unsigned char>(r);
        const float y = static_cast<float>(r);
        for (int c = 0; c < frame.cols; ++c) {
            const float x = static_cast<float>(c);
            float gain = 1.0f, lift = 0.0f;
            switch (light) {
                case DeskLight::Dim:
                    gain =
                        kDimGainLow + (kDimGainHigh - kDimGainLow) * (0.5f * x / w + 0.5f * y / h);
                    break;
                case DeskLight::Lamp: {
                    const float d2 = (x - lampX) * (x - lampX) + (y - lampY) * (y - lampY);
                    gain = kLampGainFar + (kLampGainPeak - kLampGainFar) *
                                              std::exp(-d2 / (2.0f * lampSigma * lampSigma));
                    break;
                }
                case DeskLight::Bright:
                    gain = kBrightGain;
                    lift = kBrightLift;
                    break;
                case DeskLight::Shadow:
                    gain = shadowGain(x, y, w, h, seconds);
                    break;
                case DeskLight::Normal:
                    break;
            }
            unsigned char* px = row + c * channels;
            for (int ch = 0; ch < channels; ++ch) {
                px[ch] = cv::saturate_cast<unsigned char>(lift + gain * px[ch]);
            }
        }
    }
}

}  // namespace quorvex
