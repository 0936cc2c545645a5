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

TEST(Options, FocalLength) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        float focalPx;
        const char* what;
    } cases[] = {
        {{}, true, 400.0f, "the designed camera by default"},
        {{"--focal", "520"}, true, 520.0f, "a measured webcam"},
        {{"--focal", "518.7", "--virtual"}, true, 518.7f, "decimals, with another option"},
        {{"--focal", "100"}, true, 100.0f, "the lowest accepted"},
        {{"--focal", "5000"}, true, 5000.0f, "the highest accepted"},
        {{"--focal", "99.9"}, false, 0.0f, "below the range"},
        {{"--focal", "5000.5"}, false, 0.0f, "above the range"},
        {{"--focal", "-520"}, false, 0.0f, "negative"},
        {{"--focal"}, false, 0.0f, "no value"},
        {{"--focal", ""}, false, 0.0f, "empty value"},
        {{"--focal", "520px"}, false, 0.0f, "trailing text"},
        {{"--focal", "nan"}, false, 0.0f, "not a number"},
        {{"--focal", "inf"}, false, 0.0f, "infinite"},
        {{"--focal", "1e999"}, false, 0.0f, "overflowing"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_EQ(parseOptions(c.args, options, error), c.ok) << c.what << ": " << error;
        if (c.ok) {
            EXPECT_FLOAT_EQ(options.focalPx, c.focalPx) << c.what;
        } else {
            EXPECT_NE(error.find("--focal needs a focal length in pixels from 100 to 5000"),
                      std::string::npos)
                << c.what << ": " << error;
        }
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

// Help after, before or among other options, also ones that would be
// refused on their own, is help and nothing else.
TEST(Options, HelpAnywhereOnTheLine) {
    const std::vector<std::vector<std::string>> lines = {
        {"--help"},
        {"-h"},
        {"--light", "dim", "--help"},
        {"--virtual", "--windowed", "-h"},
        {"--help", "--bogus"},
        {"--bogus", "--help"},
        {"--camera", "front", "--help"},
        {"--unpaced", "--help"},
        {"--windowed", "--fullscreen", "--help"},
        {"--threshold", "--help"},
    };
    for (const std::vector<std::string>& args : lines) {
        std::string shown;
        for (const std::string& arg : args) {
            shown += arg + " ";
        }
        SCOPED_TRACE(shown);
        Options options;
        std::string error;
        EXPECT_TRUE(parseOptions(args, options, error)) << error;
        EXPECT_TRUE(options.help);
        EXPECT_EQ(error, "");
    }
    // A word that only starts like help is not help.
    Options options;
    std::string error;
    EXPECT_FALSE(parseOptions({"--helpme"}, options, error));
    EXPECT_FALSE(options.help);
}

// Where the files are and the version: values taken as given, later ones win
// (scripts/play passes its own first, the player's come after). A missing
// value is an error that names the option.
TEST(Options, FilePlacesAndVersion) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* error;  // nullptr: parses; else a text the error holds
        std::string dataDir;
        std::string markersPath;
        bool version;
    };
    const Case cases[] = {
        {"none", {}, nullptr, "", "", false},
        {"both",
         {"--data", "/opt/q/data", "--markers", "my.cfg"},
         nullptr,
         "/opt/q/data",
         "my.cfg",
         false},
        {"a later --data wins",
         {"--data", "a", "--virtual", "--data", "b"},
         nullptr,
         "b",
         "",
         false},
        {"version", {"--version"}, nullptr, "", "", true},
        {"--data without a value", {"--data"}, "--data", "", "", false},
        {"--markers without a value", {"--virtual", "--markers"}, "--markers", "", "", false},
        {"--markers with an empty value", {"--markers", ""}, "--markers", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        std::string error;
        ASSERT_EQ(parseOptions(c.args, options, error), c.error == nullptr) << error;
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(options.dataDir, c.dataDir);
        EXPECT_EQ(options.markersPath, c.markersPath);
        EXPECT_EQ(options.version, c.version);
    }
}

TEST(Options, UsageNamesEveryOption) {
    const std::string usage = usageText();
    for (const char* option :
         {"--windowed", "--fullscreen", "--camera", "--video", "--virtual", "--unpaced", "--focal",
          "--threshold", "--light", "--help", "--data", "--markers", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(Options, UsageListsTheExitStatuses) {
    const std::string usage = usageText();
    for (const char* status : {"exit status: 0 ", "  1 a start-up", "; 2 bad options",
                               "  255 the camera", "SIGINT 130, SIGTERM 143"}) {
        EXPECT_NE(usage.find(status), std::string::npos) << status;
    }
}

TEST(Options, GameSpeed) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        double speed;
        const char* what;
    } cases[] = {
        {{}, true, 1.0, "the designed pace by default"},
        {{"--speed", "0.5"}, true, 0.5, "slower"},
        {{"--speed", "0.25"}, true, 0.25, "the slowest accepted"},
        {{"--speed", "2"}, true, 2.0, "the fastest accepted"},
        {{"--speed", "1.5", "--virtual"}, true, 1.5, "with another option"},
        {{"--speed", "0.24"}, false, 0.0, "below the range"},
        {{"--speed", "2.01"}, false, 0.0, "above the range"},
        {{"--speed", "0"}, false, 0.0, "zero"},
        {{"--speed", "-1"}, false, 0.0, "negative"},
        {{"--speed"}, false, 0.0, "no value"},
        {{"--speed", ""}, false, 0.0, "empty value"},
        {{"--speed", "1x"}, false, 0.0, "trailing text"},
        {{"--speed", "nan"}, false, 0.0, "not a number"},
        {{"--speed", "inf"}, false, 0.0, "infinite"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_EQ(parseOptions(c.args, options, error), c.ok) << c.what << ": " << error;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(options.speed, c.speed) << c.what;
        } else {
            EXPECT_NE(error.find("--speed needs a game speed from 0.25 to 2"), std::string::npos)
                << c.what << ": " << error;
        }
    }
}

// --fps paces a video or the virtual desk; --unpaced steps the game once per
// pass; neither goes with a camera, and they do not go together.
TEST(Options, FrameRateAndUnpaced) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        int fps;
        bool stepPerPass;
        const char* error;  // part of the message when not ok
    } cases[] = {
        {{"--virtual"}, true, 0, false, ""},
        {{"--virtual", "--fps", "15"}, true, 15, false, ""},
        {{"--fps", "60", "--video", "a.avi"}, true, 60, false, ""},
        {{"--virtual", "--fps", "1"}, true, 1, false, ""},
        {{"--virtual", "--fps", "240"}, true, 240, false, ""},
        {{"--virtual", "--unpaced"}, true, 0, true, ""},
        {{"--virtual", "--fps", "0"}, false, 0, false, "--fps needs a frame rate from 1 to 240"},
        {{"--virtual", "--fps", "241"}, false, 0, false, "--fps needs a frame rate from 1 to 240"},
        {{"--virtual", "--fps", "29.97"},
         false,
         0,
         false,
         "--fps needs a frame rate from 1 to 240"},
        {{"--virtual", "--fps"}, false, 0, false, "--fps needs a frame rate from 1 to 240"},
        {{"--fps", "30"}, false, 0, false, "--fps needs --video or --virtual"},
        {{"--camera", "1", "--fps", "30"}, false, 0, false, "--fps needs --video or --virtual"},
        {{"--virtual", "--fps", "30", "--unpaced"}, false, 0, false, "do not go together"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Options options;
        std::string error;
        ASSERT_EQ(parseOptions(c.args, options, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options.framesPerSecond, c.fps);
            EXPECT_EQ(options.stepPerPass, c.stepPerPass);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(Options, UsageNamesSpeedAndFps) {
    const std::string usage = usageText();
    EXPECT_NE(usage.find("--speed X"), std::string::npos);
    EXPECT_NE(usage.find("--fps N"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
