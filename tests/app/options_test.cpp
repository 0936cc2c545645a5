#include <gtest/gtest.h>

#include "app/options.h"

namespace quorvex {
namespace {

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    FullscreenChoice fullscreen;
    SourceKind source;
    int camera;
    std::string video;
    bool unpaced;
    bool help;
};

const OptionCase kCases[] = {
    // No options: ask the question, first camera.
    {"none", {}, true, FullscreenChoice::Ask, SourceKind::Camera, -1, "", false, false},
    {"windowed",
     {"--windowed"},
     true,
     FullscreenChoice::Windowed,
     SourceKind::Camera,
     -1,
     "",
     false,
     false},
    {"fullscreen",
     {"--fullscreen"},
     true,
     FullscreenChoice::Fullscreen,
     SourceKind::Camera,
     -1,
     "",
     false,
     false},
    {"camera 2",
     {"--camera", "2"},
     true,
     FullscreenChoice::Ask,
     SourceKind::Camera,
     2,
     "",
     false,
     false},
    {"video",
     {"--video", "frames/", "--windowed"},
     true,
     FullscreenChoice::Windowed,
     SourceKind::Video,
     -1,
     "frames/",
     false,
     false},
    {"virtual unpaced",
     {"--virtual", "--unpaced"},
     true,
     FullscreenChoice::Ask,
     SourceKind::Virtual,
     -1,
     "",
     true,
     false},
    {"help", {"--help"}, true, FullscreenChoice::Ask, SourceKind::Camera, -1, "", false, true},
    // Errors.
    {"unknown option", {"--bogus"}, false, {}, {}, 0, "", false, false},
    {"plain word", {"play"}, false, {}, {}, 0, "", false, false},
    {"camera without number", {"--camera"}, false, {}, {}, 0, "", false, false},
    {"camera not a number", {"--camera", "front"}, false, {}, {}, 0, "", false, false},
    {"camera negative", {"--camera", "-3"}, false, {}, {}, 0, "", false, false},
    {"camera trailing text", {"--camera", "1x"}, false, {}, {}, 0, "", false, false},
    {"video without path", {"--video"}, false, {}, {}, 0, "", false, false},
    {"two sources", {"--virtual", "--video", "a.avi"}, false, {}, {}, 0, "", false, false},
    {"both screen choices", {"--windowed", "--fullscreen"}, false, {}, {}, 0, "", false, false},
    {"unpaced camera", {"--unpaced"}, false, {}, {}, 0, "", false, false},
};

TEST(Options, ParsesTheTableOfCases) {
    for (const OptionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Options options;
        std::string error;
        const bool ok = parseOptions(c.args, options, error);
        ASSERT_EQ(ok, c.ok) << error;
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.fullscreen, c.fullscreen);
        EXPECT_EQ(options.source, c.source);
        EXPECT_EQ(options.cameraIndex, c.camera);
        EXPECT_EQ(options.videoPath, c.video);
        EXPECT_EQ(options.unpaced, c.unpaced);
        EXPECT_EQ(options.help, c.help);
    }
}

TEST(Options, ThresholdAndLight) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        int threshold;  // -1: automatic
        DeskLight light;
    };
    const Case cases[] = {
        {"defaults: automatic, normal light", {"--virtual"}, true, -1, DeskLight::Normal},
        {"threshold 0", {"--threshold", "0"}, true, 0, DeskLight::Normal},
        {"threshold 255", {"--threshold", "255", "--windowed"}, true, 255, DeskLight::Normal},
        {"dim virtual desk", {"--virtual", "--light", "dim"}, true, -1, DeskLight::Dim},
        {"light before the source",
         {"--light", "shadow", "--virtual"},
         true,
         -1,
         DeskLight::Shadow},
        {"both",
         {"--virtual", "--threshold", "90", "--light", "bright"},
         true,
         90,
         DeskLight::Bright},
        // Errors.
        {"threshold 256", {"--threshold", "256"}, false, 0, {}},
        {"threshold negative", {"--threshold", "-1"}, false, 0, {}},
        {"threshold not a number", {"--threshold", "auto"}, false, 0, {}},
        {"threshold without value", {"--threshold"}, false, 0, {}},
        {"unknown light", {"--virtual", "--light", "candle"}, false, 0, {}},
        {"light without value", {"--virtual", "--light"}, false, 0, {}},
        {"light without the virtual desk", {"--light", "dim"}, false, 0, {}},
        {"light on a video", {"--video", "a.avi", "--light", "lamp"}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        std::string error;
        ASSERT_EQ(parseOptions(c.args, options, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.threshold, c.threshold);
        EXPECT_EQ(options.light, c.light);
    }
}

TEST(Options, UsageNamesEveryOption) {
    const std::string usage = usageText();
    for (const char* option : {"--windowed", "--fullscreen", "--camera", "--video", "--virtual",
                               "--unpaced", "--threshold", "--light", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace quorvex
