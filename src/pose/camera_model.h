// The camera model: an ideal pinhole with square pixels, no lens distortion
// and the principal point at the picture's centre. A camera-frame point
// (X, Y, Z) is seen at the centred image point u = -f X / Z, v = -f Y / Z
// (pixels from the picture's centre, v along the stored rows).
//
// The focal length is given for a 640-pixel-wide picture; a picture of
// another size from the same camera scales it with the width.
#pragma once

namespace quorvex {

struct CameraModel {
    // The designed camera: 640 x 480 pixels, focal length 400 px.
    static constexpr int kDesignedWidthPx = 640;
    static constexpr int kDesignedHeightPx = 480;
    static constexpr float kDesignedFocalPx = 400.0f;
    // The focal lengths the game and the tools take (for 640 pixels wide).
    static constexpr double kMinFocalPx = 100.0;
    static constexpr double kMaxFocalPx = 5000.0;

    int widthPx = kDesignedWidthPx;
    int heightPx = kDesignedHeightPx;
    float focalPx = kDesignedFocalPx;  // for a picture of widthPx

    // The model of a picture of widthPx x heightPx from a camera whose focal
    // length is focalAt640Px for a 640-pixel-wide picture.
    static CameraModel forPicture(int widthPx, int heightPx,
                                  float focalAt640Px = kDesignedFocalPx) {
        CameraModel model;
        model.widthPx = widthPx;
        model.heightPx = heightPx;
        model.focalPx =
            focalAt640Px * static_cast<float>(widthPx) / static_cast<float>(kDesignedWidthPx);
        return model;
    }

    // Principal point in stored-frame pixels (column, row).
    float centreX() const { return 0.5f * static_cast<float>(widthPx); }
    float centreY() const { return 0.5f * static_cast<float>(heightPx); }
};

}  // namespace quorvex
