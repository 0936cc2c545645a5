// The printable marker sheet: rendered back at 300 dpi, every marker must have
// its configured edge length, read back as its configured code (bit 15 at the
// printed top-left), have a black ring, a white quiet zone of one cell and a
// cut line round its card, and carry its name and code under it; the table
// card marks the player's side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cards/game_cards.h"
#include "media_files.h"

namespace quorvex::testing {
namespace {

constexpr int kDpi = 300;
constexpr double kPixelsPerMm = kDpi / 25.4;
constexpr double kSizeToleranceMm = 0.3;

struct ExpectedMarker {
    int code;
    double edgeMm;
    std::string name;
};

// The game's cards as data/marker.cfg lists them.
std::vector<ExpectedMarker> gameMarkers() {
    std::vector<ExpectedMarker> markers;
    for (const GameCard& card : kGameCards) {
        markers.push_back({card.code, std::round(card.sizeM * 1000.0), card.name});
    }
    return markers;
}

struct FoundMarker {
    int page = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // black square, pixels, inclusive
    double edgeMm = 0.0;
    bool ringBlack = false;
    bool quietZoneWhite = false;
    bool hasCutLine = false;
    int code = 0;
};

bool dark(uint8_t value) {
    return value < 128;
}

// Mean of a small square around (x, y).
double meanAround(const GreyImage& image, double x, double y, int radius) {
    double sum = 0.0;
    int count = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            sum += image.at(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
            ++count;
        }
    }
    return sum / count;
}

// Every pixel from 2 px outside the square out to one cell (less 3 px, where
// the cut line may begin) must be white.
bool quietZoneWhite(const GreyImage& image, const FoundMarker& m, double cellPx) {
    const int inner = 2;
    const int outer = static_cast<int>(cellPx) - 3;
    for (int y = m.top - outer; y <= m.bottom + outer; ++y) {
        for (int x = m.left - outer; x <= m.right + outer; ++x) {
            const bool inside = x >= m.left - inner && x <= m.right + inner && y >= m.top - inner &&
                                y <= m.bottom + inner;
            if (inside) {
                continue;
            }
            if (x < 0 || y < 0 || x >= image.width || y >= image.height || image.at(x, y) < 230) {
                return false;
            }
        }
    }
    return true;
}

// The darkest pixel on a straight run of `length` pixels from (x, y).
int darkestOnRun(const GreyImage& image, int x, int y, int dx, int dy, int length) {
    int darkest = 255;
    for (int i = 0; i < length; ++i) {
        const int px = x + i * dx;
        const int py = y + i * dy;
        if (px >= 0 && py >= 0 && px < image.width && py < image.height) {
            darkest = std::min<int>(darkest, image.at(px, py));
        }
    }
    return darkest;
}

// The card's cut line: a thin grey line just outside the quiet zone on the
// left, top and right, and under the label band at the bottom.
bool hasCutLine(const GreyImage& image, const FoundMarker& m) {
    const double cell = (m.right - m.left + 1) / 6.0;
    const int midX = (m.left + m.right) / 2;
    const int midY = (m.top + m.bottom) / 2;
    const int reach = static_cast<int>(0.6 * kPixelsPerMm);
    const int labelBand = static_cast<int>(6.0 * kPixelsPerMm);
    const int edge = static_cast<int>(cell);
    const int left = darkestOnRun(image, m.left - edge - reach, midY, 1, 0, 2 * reach);
    const int right = darkestOnRun(image, m.right + edge - reach, midY, 1, 0, 2 * reach);
    const int top = darkestOnRun(image, midX, m.top - edge - reach, 0, 1, 2 * reach);
    const int bottom =
        darkestOnRun(image, midX, m.bottom + edge + labelBand - reach, 0, 1, 2 * reach);
    return left < 210 && right < 210 && top < 210 && bottom < 210;
}

// Finds every dark, square connected region larger than 10 mm and reads it
// as a marker.
std::vector<FoundMarker> findMarkers(const GreyImage& image, int page) {
    std::vector<FoundMarker> found;
    std::vector<uint8_t> seen(image.pixels.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < static_cast<int>(image.pixels.size()); ++start) {
        if (seen[start] || !dark(image.pixels[start])) {
            continue;
        }
        int left = image.width, top = image.height, right = -1, bottom = -1;
        stack.push_back(start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int index = stack.back();
            stack.pop_back();
            const int x = index % image.width;
            const int y = index / image.width;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= image.width || n[1] >= image.height) {
                    continue;
                }
                const int next = n[1] * image.width + n[0];
                if (!seen[next] && dark(image.pixels[next])) {
                    seen[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        const int width = right - left + 1;
        const int height = bottom - top + 1;
        if (width < 10 * kPixelsPerMm || std::abs(width - height) > kPixelsPerMm) {
            continue;  // text, the scale bar
        }
        FoundMarker marker;
        marker.page = page;
        marker.left = left;
        marker.top = top;
        marker.right = right;
        marker.bottom = bottom;
        marker.edgeMm = (width + height) / 2.0 / kPixelsPerMm;
        const double cell = (width + height) / 2.0 / 6.0;
        marker.ringBlack = true;
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c) {
                const bool black =
                    meanAround(image, left + (c + 0.5) * cell, top + (r + 0.5) * cell, 3) < 128;
                if (r == 0 || r == 5 || c == 0 || c == 5) {
                    marker.ringBlack = marker.ringBlack && black;
                } else if (black) {
                    marker.code |= 1 << (15 - 4 * (r - 1) - (c - 1));
                }
            }
        }
        marker.quietZoneWhite = quietZoneWhite(image, marker, cell);
        marker.hasCutLine = hasCutLine(image, marker);
        found.push_back(marker);
    }
    return found;
}

// Renders every page of a PDF to grey pictures.
std::vector<GreyImage> renderPages(const std::string& pdf, const TempFolder& dir) {
    const CommandResult render =
        runCommand("pdftoppm -r " + std::to_string(kDpi) + " -gray " + shellQuote(pdf) + " " +
                   shellQuote(dir.file("page")) + " 2>&1");
    EXPECT_EQ(render.status, 0) << render.output;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".pgm") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());  // page-1, page-2, ... (or -01, -02 ...)
    std::vector<GreyImage> pages;
    for (const std::string& file : files) {
        pages.push_back(readPgm(file));
    }
    return pages;
}

struct Word {
    int page;
    double x0, y0, x1, y1;  // pixels at kDpi, y down
    std::string text;
};

// The words of a PDF with their boxes, from pdftotext's bounding-box output.
std::vector<Word> readWords(const std::string& pdf) {
    const CommandResult text = runCommand("pdftotext -bbox " + shellQuote(pdf) + " - 2>/dev/null");
    EXPECT_EQ(text.status, 0);
    std::vector<Word> words;
    int page = -1;
    std::istringstream lines(text.output);
    std::string line;
    const double scale = kDpi / 72.0;
    // Lines look like: <word xMin="1.5" yMin="2" xMax="9" yMax="4.5">text</word>
    auto attribute = [](const std::string& line, const std::string& name) {
        const size_t at = line.find(" " + name + "=\"");
        return at == std::string::npos ? -1.0
                                       : std::strtod(line.c_str() + at + name.size() + 3, nullptr);
    };
    while (std::getline(lines, line)) {
        if (line.find("<page ") != std::string::npos) {
            ++page;
        }
        const size_t open = line.find("<word ");
        const size_t textStart = line.find('>', open);
        const size_t textEnd = line.find("</word>");
        if (open == std::string::npos || textStart == std::string::npos ||
            textEnd == std::string::npos) {
            continue;
        }
        words.push_back({page, attribute(line, "xMin") * scale, attribute(line, "yMin") * scale,
                         attribute(line, "xMax") * scale, attribute(line, "yMax") * scale,
                         line.substr(textStart + 1, textEnd - textStart - 1)});
    }
    return words;
}

// The text printed in the band under a marker's quiet zone, left to right.
std::string labelUnder(const FoundMarker& marker, const std::vector<Word>& words) {
    const double cell = (marker.right - marker.left + 1) / 6.0;
    const double bandTop = marker.bottom + cell;
    const double bandBottom = bandTop + 6.0 * kPixelsPerMm;
    std::vector<Word> inBand;
    for (const Word& word : words) {
        const double cx = (word.x0 + word.x1) / 2.0;
        const double cy = (word.y0 + word.y1) / 2.0;
        if (word.page == marker.page && cx > marker.left - cell && cx < marker.right + cell &&
            cy > bandTop && cy < bandBottom) {
            inBand.push_back(word);
        }
    }
    std::sort(inBand.begin(), inBand.end(),
              [](const Word& a, const Word& b) { return a.x0 < b.x0; });
    std::string label;
    for (const Word& word : inBand) {
        label += (label.empty() ? "" : " ") + word.text;
    }
    return label;
}

std::string hexCode(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", code);
    return text;
}

// Checks a whole sheet against the markers it should carry; returns the
// markers found, in the order of `expected`.
std::vector<FoundMarker> checkSheet(const std::string& pdf,
                                    const std::vector<ExpectedMarker>& expected, int pageWidthPx,
                                    int pageHeightPx, size_t pageCount) {
    const TempFolder dir;
    const std::vector<GreyImage> pages = renderPages(pdf, dir);
    EXPECT_EQ(pages.size(), pageCount);
    std::vector<FoundMarker> all;
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_NEAR(pages[p].width, pageWidthPx, 1) << "page " << p + 1;
        EXPECT_NEAR(pages[p].height, pageHeightPx, 1) << "page " << p + 1;
        for (const FoundMarker& marker : findMarkers(pages[p], static_cast<int>(p))) {
            all.push_back(marker);
        }
    }
    EXPECT_EQ(all.size(), expected.size()) << "markers on the sheet";
    const std::vector<Word> words = readWords(pdf);
    std::vector<FoundMarker> inOrder;
    for (const ExpectedMarker& want : expected) {
        SCOPED_TRACE(want.name + " " + hexCode(want.code));
        const auto match = std::find_if(all.begin(), all.end(),
                                        [&](const FoundMarker& m) { return m.code == want.code; });
        if (match == all.end()) {
            std::string codes;
            for (const FoundMarker& m : all) {
                codes += " " + hexCode(m.code);
            }
            ADD_FAILURE() << "marker not found on the sheet; found:" << codes;
            continue;
        }
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const FoundMarker& m) { return m.code == want.code; }),
                  1);
        EXPECT_NEAR(match->edgeMm, want.edgeMm, kSizeToleranceMm);
        EXPECT_TRUE(match->ringBlack);
        EXPECT_TRUE(match->quietZoneWhite);
        EXPECT_TRUE(match->hasCutLine);
        const std::string label = labelUnder(*match, words);
        EXPECT_EQ(label.rfind(want.name + " ", 0), 0u) << "label: " << label;
        EXPECT_NE(label.find(hexCode(want.code)), std::string::npos) << "label: " << label;
        EXPECT_EQ(label.find("player side") != std::string::npos, want.code == kTableMarkerCode)
            << "label: " << label;
        inOrder.push_back(*match);
    }
    return inOrder;
}

struct PaperCase {
    const char* paper;      // --paper value
    const char* committed;  // the committed sheet in data/
    int widthPx;            // page size at 300 dpi
    int heightPx;
};

const PaperCase kPapers[] = {
    {"a4", "data/markers.pdf", 2480, 3508},
    {"letter", "data/markers-letter.pdf", 2550, 3300},
};

void PrintTo(const PaperCase& paper, std::ostream* out) {
    *out << paper.paper;
}

class MarkerSheetPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(MarkerSheetPaper, CommittedSheetHoldsTheGameMarkersAtSize) {
    const PaperCase& paper = GetParam();
    checkSheet(sourcePath(paper.committed), gameMarkers(), paper.widthPx, paper.heightPx, 1);
}

TEST_P(MarkerSheetPaper, ToolPrintsTheDefaultMarkerFile) {
    const PaperCase& paper = GetParam();
    const TempFolder dir;
    const std::string pdf = dir.file("sheet.pdf");
    const CommandResult run =
        runCommand("cd " + shellQuote(QUORVEX_SOURCE_DIR) + " && " + QUORVEX_MARKERS_TOOL +
                   " --paper " + paper.paper + " --output " + shellQuote(pdf) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    checkSheet(pdf, gameMarkers(), paper.widthPx, paper.heightPx, 1);
}

INSTANTIATE_TEST_SUITE_P(Papers, MarkerSheetPaper, ::testing::ValuesIn(kPapers),
                         [](const auto& info) { return std::string(info.param.paper); });

// Other codes and sizes: names "marker <code>", a solid code, a card too tall
// to share a page, Windows line ends and comments.
TEST(MarkerSheet, PrintsAnyListedMarkerOverSeveralPages) {
    const TempFolder dir;
    dir.writeText("marker.cfg", "1#0.12; big\r\nffff#0.03\n8001 # 0.05 ;corner\n");
    const std::string pdf = dir.file("sheet.pdf");
    const CommandResult run =
        runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                   shellQuote(dir.file("marker.cfg")) + " --output " + shellQuote(pdf) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<ExpectedMarker> expected = {{0x0001, 120.0, "marker 1"},
                                                  {0xffff, 30.0, "marker 65535"},
                                                  {0x8001, 50.0, "marker 32769"}};
    const std::vector<FoundMarker> found = checkSheet(pdf, expected, 2480, 3508, 2);
    ASSERT_EQ(found.size(), expected.size());
    EXPECT_EQ(found[0].page, 0);
    EXPECT_EQ(found[2].page, 1);
}

struct ErrorCase {
    const char* what;
    const char* config;     // written to marker.cfg; nullptr: no such file
    const char* arguments;  // after --config marker.cfg --output sheet.pdf
    int status;
    const char* message;  // part of standard error
};

const ErrorCase kErrors[] = {
    {"unknown paper", "66#0.08\n", "--paper a3", 2, "--paper takes a4 or letter, not 'a3'\nusage:"},
    {"unknown option", "66#0.08\n", "--colour", 2, "unknown option --colour\nusage:"},
    {"option without value", "66#0.08\n", "--paper", 2, "--paper needs a value\nusage:"},
    {"empty output name", "66#0.08\n", "--output ''", 2, "--output takes a file name, not ''"},
    // The marker list goes through the game's reader: its words, the file,
    // the line and the reason.
    {"missing file", nullptr, "", 1, "readMarkerConfig: Could not open file! (",
     /* then the path */},
    {"empty file", "", "", 1, "readMarkerConfig: No markers listed!"},
    {"blank line", "66#0.08\n\n", "", 1,
     "Could not read marker code! (MARKERS line 2: the line is blank)"},
    {"code zero", "0#0.05\n", "", 1, "line 1: code 0 is not between 1 and ffff"},
    {"no code", "zz#0.05\n", "", 1, "line 1: \"zz\" is not a hexadecimal code"},
    {"no separator", "66 0.05\n", "", 1, "line 1: no '#'"},
    {"size zero", "66#0\n", "", 1, "Could not read marker size! (MARKERS line 1: the size is 0)"},
    {"negative size", "66#-0.08\n", "", 1, "line 1: -0.08 m (-80 mm) is not between 5 mm and 1 m"},
    {"absurd size", "66#1e30\n", "", 1, "line 1: 1e30 m (1e+33 mm) is not between"},
    {"tiny size", "66#0.0001\n", "", 1, "line 1: 0.0001 m (0.1 mm) is not between"},
    {"text after the size", "66#0.08f\n", "", 1, "line 1: \"0.08f\" is not a size"},
    {"code over 16 bits", "10000#0.05\n", "", 1, "code 10000 is not between 1 and ffff"},
    {"code listed twice", "66#0.08\n9dd0#0.05\n66#0.05\n", "", 1,
     "Marker code listed twice! (MARKERS line 3: code 66 is already on line 1)"},
    {"too large for the paper", "9dd0#0.05\n66#0.3\n", "", 1,
     "line 2: table (300 mm) needs a card of 400 x 406 mm, which does not fit on A4 paper"},
    {"output not writable", "66#0.08\n", "--output /nonexistent-folder/sheet.pdf", 1,
     "cannot write /nonexistent-folder/sheet.pdf: could not create a temporary file "
     "/nonexistent-folder/sheet.pdf.tmp-XXXXXX (No such file or directory)"},
    {"a full disk", "66#0.08\n", "--output /dev/full", 1,
     "cannot write /dev/full: No space left on device"},
};

void PrintTo(const ErrorCase& error, std::ostream* out) {
    *out << error.what;
}

class MarkerSheetErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MarkerSheetErrors, FailsWithStatusAndMessageAndWritesNothing) {
    const ErrorCase& error = GetParam();
    const TempFolder dir;
    if (error.config != nullptr) {
        dir.writeText("marker.cfg", error.config);
    }
    const std::string pdf = dir.file("sheet.pdf");
    const CommandResult run = runCommand(
        std::string(QUORVEX_MARKERS_TOOL) + " --config " + shellQuote(dir.file("marker.cfg")) +
        " --output " + shellQuote(pdf) + " " + error.arguments + " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, error.status) << run.output;
    // MARKERS stands for the marker list's path.
    std::string message = error.message;
    const size_t named = message.find("MARKERS");
    if (named != std::string::npos) {
        message.replace(named, 7, dir.file("marker.cfg"));
    }
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkerSheetErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(MarkerSheet, HelpGoesToStandardOutputWithTheExitStatuses) {
    const CommandResult run = runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --help 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("usage: quorvex-markers"), std::string::npos);
    EXPECT_NE(run.output.find("exit status: 0 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(", 2 bad arguments"), std::string::npos) << run.output;
}

// A sheet that cannot be written whole leaves the one that was there as it
// was: the tool stopped while it writes (by the file size limit, whose signal
// ends it as a kill would), or its writes failing (the limit's signal
// ignored: a full disk), when the temporary file is removed too.
TEST(MarkerSheet, ASheetCutShortLeavesTheSheetThatWasThere) {
    const struct {
        const char* what;
        const char* shell;  // before the tool
        bool stopped;
    } cases[] = {
        {"stopped while writing", "ulimit -f 8; ", true},
        {"writes failing", "trap '' XFSZ; ulimit -f 8; ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder dir;
        dir.writeText("marker.cfg", "66#0.08\n");
        const std::string pdf = dir.file("sheet.pdf");
        const std::string tool = std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                                 shellQuote(dir.file("marker.cfg")) + " --output " +
                                 shellQuote(pdf);
        ASSERT_EQ(runCommand(tool + " 2>&1").status, 0);
        const std::string before = readFile(pdf);
        ASSERT_GT(before.size(), 8u * 1024u) << "the sheet must outgrow the limit (8 blocks)";
        dir.writeText("marker.cfg", "66#0.08\n9dd0#0.05\n");
        const CommandResult run =
            runCommand("(" + std::string(c.shell) + "exec " + tool + ") 2>&1");
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_EQ(readFile(pdf), before);
        if (!c.stopped) {
            EXPECT_NE(run.output.find("cannot write " + pdf + ": writing the temporary file " +
                                      pdf + ".tmp-"),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("(File too large)"), std::string::npos) << run.output;
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"marker.cfg", "sheet.pdf"}));
        }
        // Written again without the limit, the new sheet replaces it.
        ASSERT_EQ(runCommand(tool + " 2>&1").status, 0);
        EXPECT_NE(readFile(pdf), before);
    }
}

// A sheet written through a link replaces the file the link leads to; the
// link stays.
TEST(MarkerSheet, ALinkKeepsLeadingToTheNewSheet) {
    const TempFolder dir;
    dir.writeText("marker.cfg", "66#0.08\n");
    std::filesystem::create_directories(dir.file("printed"));
    const std::string kept = dir.writeText("printed/sheet.pdf", "an old sheet");
    const std::string link = dir.file("sheet.pdf");
    ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
    const CommandResult run =
        runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                   shellQuote(dir.file("marker.cfg")) + " --output " + shellQuote(link) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(kept).rfind("%PDF-", 0), 0u);
}

// An output path that leads to the marker list itself is refused, and the
// list stays as it was: by the same name, through "./" and through a link.
TEST(MarkerSheet, RefusesToWriteOverItsOwnMarkerList) {
    const TempFolder dir;
    const std::string list = "66#0.08; table\n";
    dir.writeText("marker.cfg", list);
    const std::string link = dir.file("link.cfg");
    ASSERT_EQ(symlink(dir.file("marker.cfg").c_str(), link.c_str()), 0);
    const std::string outputs[] = {dir.file("marker.cfg"), dir.path() + "/./marker.cfg", link};
    for (const std::string& output : outputs) {
        const CommandResult run = runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                                             shellQuote(dir.file("marker.cfg")) + " --output " +
                                             shellQuote(output) + " 2>&1 >/dev/null");
        EXPECT_EQ(run.status, 1) << output;
        EXPECT_NE(run.output.find("is the marker list itself"), std::string::npos) << run.output;
        EXPECT_EQ(readFile(dir.file("marker.cfg")), list) << output;
    }
}

}  // namespace
}  // namespace quorvex::testing
