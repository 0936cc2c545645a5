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

// A refused line is told by its first problem, in the game's words.
TEST(Options, RefusalsNameTheFirstProblem) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--virtual", "play"}, "unexpected argument 'play'"},
        {{"--virtual", "--", "--windowed"}, "unknown option --windowed"},
        {{"--camera", "x", "--focal", "1"}, "--camera needs a camera number (0, 1, ...)"},
        {{"--virtual", "--video", "a.avi"},
         "only one of --camera, --video and --virtual may be given (--video)"},
        {{"--virtual", "--virtual"},
         "only one of --camera, --video and --virtual may be given (--virtual)"},
        {{"--windowed", "--fullscreen"},
         "only one of --windowed and --fullscreen may be given (--fullscreen)"},
        {{"--video", ""}, "--video needs a path"},
        {{"--data", "d", "--markers"}, "--markers needs a file"},
        {{"--light", "dim"}, "--light needs --virtual"},
        {{"--unpaced"}, "--unpaced needs --video or --virtual"},
        {{"--virtual", "--windowed=yes"}, "--windowed takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Options options;
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, options, error));
        EXPECT_EQ(error, c.error);
    }
}

// The options with a number, each in its range: the extremes accepted, what
// lies outside them refused with the option's own message. Numbers are
// decimal ("010" is ten), and a value missing at the end of the line is
// refused as a bad one.
enum class Number { Focal, Speed, Fps, Threshold, Camera };

double numberOf(const Options& options, Number number) {
    switch (number) {
        case Number::Focal:
            return options.focalPx;
        case Number::Speed:
            return options.speed;
        case Number::Fps:
            return options.framesPerSecond;
        case Number::Threshold:
            return options.threshold;
        case Number::Camera:
            return options.cameraIndex;
    }
    return 0.0;
}

TEST(Options, NumbersInTheirRanges) {
    const char* focal = "--focal needs a focal length in pixels from 100 to 5000";
    const char* speed = "--speed needs a game speed from 0.25 to 2";
    const char* fps = "--fps needs a frame rate from 1 to 240";
    const char* threshold = "--threshold needs a grey level from 0 to 255";
    const char* camera = "--camera needs a camera number (0, 1, ...)";
    const struct {
        const char* what;
        std::vector<std::string> args;
        Number number;
        double expected;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"the designed camera by default", {}, Number::Focal, 400.0, nullptr},
        {"a measured webcam", {"--focal", "520"}, Number::Focal, 520.0, nullptr},
        {"decimals, with another option",
         {"--focal", "518.7", "--virtual"},
         Number::Focal,
         518.7,
         nullptr},
        {"the lowest focal length", {"--focal", "100"}, Number::Focal, 100.0, nullptr},
        {"the highest focal length", {"--focal", "5000"}, Number::Focal, 5000.0, nullptr},
        {"the value after =", {"--focal=640"}, Number::Focal, 640.0, nullptr},
        {"a later value wins", {"--focal", "520", "--focal", "600"}, Number::Focal, 600.0, nullptr},
        {"focal below the range", {"--focal", "99.9"}, Number::Focal, 0, focal},
        {"focal above the range", {"--focal", "5000.5"}, Number::Focal, 0, focal},
        {"negative focal", {"--focal", "-520"}, Number::Focal, 0, focal},
        {"no focal", {"--focal"}, Number::Focal, 0, focal},
        {"empty focal", {"--focal", ""}, Number::Focal, 0, focal},
        {"focal with trailing text", {"--focal", "520px"}, Number::Focal, 0, focal},
        {"focal not a number", {"--focal", "nan"}, Number::Focal, 0, focal},
        {"infinite focal", {"--focal", "inf"}, Number::Focal, 0, focal},
        {"overflowing focal", {"--focal", "1e999"}, Number::Focal, 0, focal},

        {"the designed pace by default", {}, Number::Speed, 1.0, nullptr},
        {"slower", {"--speed", "0.5"}, Number::Speed, 0.5, nullptr},
        {"the slowest accepted", {"--speed", "0.25"}, Number::Speed, 0.25, nullptr},
        {"the fastest accepted", {"--speed", "2"}, Number::Speed, 2.0, nullptr},
        {"speed with another option", {"--speed", "1.5", "--virtual"}, Number::Speed, 1.5, nullptr},
        {"speed below the range", {"--speed", "0.24"}, Number::Speed, 0, speed},
        {"speed above the range", {"--speed", "2.01"}, Number::Speed, 0, speed},
        {"speed zero", {"--speed", "0"}, Number::Speed, 0, speed},
        {"negative speed", {"--speed", "-1"}, Number::Speed, 0, speed},
        {"no speed", {"--speed"}, Number::Speed, 0, speed},
        {"empty speed", {"--speed", ""}, Number::Speed, 0, speed},
        {"speed with trailing text", {"--speed", "1x"}, Number::Speed, 0, speed},
        {"speed not a number", {"--speed", "nan"}, Number::Speed, 0, speed},
        {"infinite speed", {"--speed", "inf"}, Number::Speed, 0, speed},

        {"the source's own rate by default", {"--virtual"}, Number::Fps, 0, nullptr},
        {"15 frames a second", {"--virtual", "--fps", "15"}, Number::Fps, 15, nullptr},
        {"fps before the video", {"--fps", "60", "--video", "a.avi"}, Number::Fps, 60, nullptr},
        {"the lowest rate", {"--virtual", "--fps", "1"}, Number::Fps, 1, nullptr},
        {"the highest rate", {"--virtual", "--fps", "240"}, Number::Fps, 240, nullptr},
        {"fps zero", {"--virtual", "--fps", "0"}, Number::Fps, 0, fps},
        {"fps above the range", {"--virtual", "--fps", "241"}, Number::Fps, 0, fps},
        {"fps with decimals", {"--virtual", "--fps", "29.97"}, Number::Fps, 0, fps},
        {"fps in hexadecimal", {"--virtual", "--fps", "0x10"}, Number::Fps, 0, fps},
        {"no fps", {"--virtual", "--fps"}, Number::Fps, 0, fps},

        {"automatic threshold by default", {}, Number::Threshold, -1, nullptr},
        {"threshold 0", {"--threshold", "0"}, Number::Threshold, 0, nullptr},
        {"threshold 255", {"--threshold", "255", "--windowed"}, Number::Threshold, 255, nullptr},
        {"a leading zero is decimal", {"--threshold", "010"}, Number::Threshold, 10, nullptr},
        {"threshold 256", {"--threshold", "256"}, Number::Threshold, 0, threshold},
        {"negative threshold", {"--threshold", "-1"}, Number::Threshold, 0, threshold},
        {"threshold not a number", {"--threshold", "auto"}, Number::Threshold, 0, threshold},
        {"no threshold", {"--threshold"}, Number::Threshold, 0, threshold},

        {"camera 2", {"--camera", "2"}, Number::Camera, 2, nullptr},
        {"camera with a sign", {"--camera", "+2"}, Number::Camera, 0, camera},
        {"camera beyond an int", {"--camera", "99999999999"}, Number::Camera, 0, camera},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        std::string error;
        ASSERT_EQ(parseOptions(c.args, options, error), c.refusal == nullptr) << error;
        if (c.refusal == nullptr) {
            EXPECT_NEAR(numberOf(options, c.number), c.expected, 1e-4);
        } else {
            EXPECT_EQ(error, c.refusal);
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
        {{"--virtual", "--unpaced"}, true, 0, true, ""},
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
