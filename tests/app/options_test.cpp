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

// Parses `args` into `options`. With `refusal` nullptr the line must parse;
// else it must be refused with an error that holds `refusal`. True when it
// parsed, so that the caller goes on to check the values.
bool parsesAsExpected(const std::vector<std::string>& args, const char* refusal, Options& options) {
    std::string error;
    const bool ok = parseOptions(args, options, error);
    if (ok != (refusal == nullptr)) {
        ADD_FAILURE() << (ok ? "taken, expected refused" : "refused, expected taken") << ": "
                      << error;
        return false;
    }
    if (!ok) {
        EXPECT_NE(error.find(refusal), std::string::npos) << error;
    }
    return ok;
}

// Each case's line parsed as the case expects (`args`, refused with an error
// holding `refusal` unless that is nullptr); `check(c, options)` looks at the
// options of each line that parsed.
template <typename Cases, typename Check>
void checkEachParsed(const Cases& cases, Check check) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        if (parsesAsExpected(c.args, c.refusal, options)) {
            check(c, options);
        }
    }
}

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
// decimal ("010" is ten, "0x10" is refused), and a value missing at the end
// of the line is refused as a bad one.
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
    const struct {
        const char* option;
        Number number;
        std::vector<std::string> with;  // the other options it needs
        double byDefault;
        std::vector<std::pair<std::string, double>> accepted;
        // Refused, as is the option without a value at the end of the line.
        std::vector<std::string> refused;
        const char* refusal;
    } ranges[] = {
        {"--focal",
         Number::Focal,
         {},
         400.0,  // the designed camera
         {{"520", 520.0}, {"518.7", 518.7}, {"100", 100.0}, {"5000", 5000.0}},
         {"99.9", "5000.5", "-520", "", "520px", "nan", "inf", "1e999"},
         "--focal needs a focal length in pixels from 100 to 5000"},
        {"--speed",
         Number::Speed,
         {},
         1.0,  // 0.3 s of game time per real second
         {{"0.5", 0.5}, {"0.25", 0.25}, {"2", 2.0}, {"1.5", 1.5}},
         {"0.24", "2.01", "0", "-1", "", "1x", "nan", "inf"},
         "--speed needs a game speed from 0.25 to 2"},
        {"--fps",
         Number::Fps,
         {"--virtual"},
         0.0,  // the source's own rate
         {{"15", 15}, {"1", 1}, {"240", 240}},
         {"0", "241", "29.97", "0x10"},
         "--fps needs a frame rate from 1 to 240"},
        {"--threshold",
         Number::Threshold,
         {"--windowed"},
         -1.0,  // automatic
         {{"0", 0}, {"255", 255}, {"010", 10}},
         {"256", "-1", "auto"},
         "--threshold needs a grey level from 0 to 255"},
        {"--camera",
         Number::Camera,
         {},
         -1.0,  // the first camera found
         {{"2", 2}},
         {"front", "-3", "1x", "+2", "99999999999"},
         "--camera needs a camera number (0, 1, ...)"},
    };
    for (const auto& range : ranges) {
        auto parse = [&range](std::vector<std::string> value, Options& options,
                              std::string& error) {
            std::vector<std::string> args = range.with;
            args.insert(args.end(), value.begin(), value.end());
            return parseOptions(args, options, error);
        };
        Options options;
        std::string error;
        ASSERT_TRUE(parse({}, options, error)) << range.option << ": " << error;
        EXPECT_NEAR(numberOf(options, range.number), range.byDefault, 1e-4) << range.option;
        for (const auto& [text, expected] : range.accepted) {
            SCOPED_TRACE(std::string(range.option) + " " + text);
            Options given;
            ASSERT_TRUE(parse({range.option, text}, given, error)) << error;
            EXPECT_NEAR(numberOf(given, range.number), expected, 1e-4);
        }
        std::vector<std::vector<std::string>> refusedLines = {{range.option}};
        for (const std::string& text : range.refused) {
            refusedLines.push_back({range.option, text});
        }
        for (const std::vector<std::string>& line : refusedLines) {
            SCOPED_TRACE(::testing::PrintToString(line));
            Options refused;
            EXPECT_FALSE(parse(line, refused, error));
            EXPECT_EQ(error, range.refusal);
        }
    }
}

// The forms of a value on the line: after "=", repeated, before or after
// the options it goes with.
TEST(Options, ValuesWhereverTheyStand) {
    const struct {
        std::vector<std::string> args;
        Number number;
        double expected;
    } cases[] = {
        {{"--focal=640"}, Number::Focal, 640.0},
        {{"--focal", "520", "--focal", "600"}, Number::Focal, 600.0},
        {{"--focal", "518.7", "--virtual"}, Number::Focal, 518.7},
        {{"--fps", "60", "--video", "a.avi"}, Number::Fps, 60},
        {{"--virtual", "--speed=1.5"}, Number::Speed, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Options options;
        std::string error;
        ASSERT_TRUE(parseOptions(c.args, options, error)) << error;
        EXPECT_NEAR(numberOf(options, c.number), c.expected, 1e-4);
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

TEST(Options, CameraFileAndLens) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* refusal;  // nullptr: accepted
        std::string calibration;
        double k1, k2;
    };
    const Case cases[] = {
        {"neither: the config folder's camera file", {"--virtual"}, nullptr, "", 0.0, 0.0},
        {"a camera file", {"--calibration", "cam.yml"}, nullptr, "cam.yml", 0.0, 0.0},
        {"a webcam's lens on the desk",
         {"--virtual", "--lens", "-0.25,0.08"},
         nullptr,
         "",
         -0.25,
         0.08},
        // Errors.
        {"focal and file",
         {"--focal", "500", "--calibration", "cam.yml"},
         "do not go together",
         "",
         0.0,
         0.0},
        {"lens without the desk", {"--lens", "-0.2,0"}, "--lens needs --virtual", "", 0.0, 0.0},
        {"one term", {"--virtual", "--lens", "-0.2"}, "--lens", "", 0.0, 0.0},
        {"out of range", {"--virtual", "--lens", "-2,0"}, "--lens", "", 0.0, 0.0},
        // bends back on itself before the picture's corners
        {"folding lens", {"--virtual", "--lens", "-0.6,0"}, "folds the picture over", "", 0.0, 0.0},
        // Does not fold, but takes the straightened corners past twice
        // their distance: no lens the cards can measure.
        {"stretching lens",
         {"--virtual", "--lens", "-0.3,0.042"},
         "times its distance",
         "",
         0.0,
         0.0},
    };
    checkEachParsed(cases, [](const Case& c, const Options& options) {
        EXPECT_EQ(options.calibrationPath, c.calibration);
        EXPECT_DOUBLE_EQ(options.lensK1, c.k1);
        EXPECT_DOUBLE_EQ(options.lensK2, c.k2);
    });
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
        const char* refusal;  // nullptr: parses; else a text the error holds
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
        // --config, the tools' first name for the marker list, is the same.
        {"--config for --markers", {"--config", "my.cfg"}, nullptr, "", "my.cfg", false},
        {"a later --markers over --config",
         {"--config", "a.cfg", "--markers", "b.cfg"},
         nullptr,
         "",
         "b.cfg",
         false},
        {"a later --config over --markers",
         {"--markers", "a.cfg", "--config=b.cfg"},
         nullptr,
         "",
         "b.cfg",
         false},
        {"--config with an empty value", {"--config="}, "--config needs a file", "", "", false},
    };
    checkEachParsed(cases, [](const Case& c, const Options& options) {
        EXPECT_EQ(options.dataDir, c.dataDir);
        EXPECT_EQ(options.markersPath, c.markersPath);
        EXPECT_EQ(options.version, c.version);
    });
}

TEST(Options, UsageNamesEveryOption) {
    const std::string usage = usageText();
    for (const char* option : {"--windowed", "--fullscreen", "--camera", "--video", "--virtual",
                               "--unpaced", "--focal", "--threshold", "--light", "--help", "--data",
                               "--markers", "--version", "--calibration", "--lens"}) {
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
// pass; neither goes with a camera, and they do not go together. --speed
// scales real time, which --unpaced does not follow: refused with it.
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
        {{"--virtual", "--unpaced", "--speed", "0.5"},
         false,
         0,
         false,
         "--speed and --unpaced do not go together"},
        // Given, even at its default, the speed is not taken unpaced.
        {{"--speed", "1", "--video", "a.png", "--unpaced"},
         false,
         0,
         false,
         "--speed and --unpaced do not go together"},
        {{"--virtual", "--speed", "0.5"}, true, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Options options;
        if (parsesAsExpected(c.args, c.ok ? nullptr : c.error, options)) {
            EXPECT_EQ(options.framesPerSecond, c.fps);
            EXPECT_EQ(options.stepPerPass, c.stepPerPass);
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
