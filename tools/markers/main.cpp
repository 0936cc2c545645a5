// quorvex-markers: writes the printable sheet of the markers listed in a
// marker.cfg, at exact physical size, as a PDF.
//
//   quorvex-markers [--markers FILE] [--paper a4|letter] [--output FILE]
//                   [--layout-picture FILE]
//
// Defaults: the marker list found as the game finds it (marker.cfg or
// data/marker.cfg here, else the config folder's, else the installed one;
// --config is the same as --markers), --paper a4, --output markers.pdf.
// Regenerate the committed sheets with tools/assets/regenerate.
// Exit status: 0 written, 1 config unreadable or unprintable or the PDF not
// written, 2 bad arguments (usage on standard error).
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "cards/marker_list.h"
#include "cli/command_line.h"
#include "folders/user_folders.h"
#include "layout_drawing.h"
#include "marker_list.h"
#include "marker_sheet.h"

namespace {

// The layout picture's pixels for each centimetre on the desk: a picture
// about 400 pixels wide, as large as the README shows it.
constexpr double kPictureDotsPerDeskCm = 10.0;

constexpr const char* kUsage =
    "usage: quorvex-markers [--markers FILE] [--paper a4|letter] [--output FILE]\n"
    "                       [--layout-picture FILE]\n"
    "  --markers FILE   marker list to print (default: marker.cfg or\n"
    "                   data/marker.cfg here, else ~/.config/quorvex/marker.cfg,\n"
    "                   else the installed one); --config FILE is the same\n"
    "  --paper SIZE     a4 (default) or letter\n"
    "  --output FILE    PDF to write (default markers.pdf)\n"
    "  --layout-picture FILE\n"
    "                   also write the layout drawing as a PNG picture (1 px a mm\n"
    "                   on the desk; the list must hold the game's six cards)\n"
    "  --version        print the version\n"
    "\n"
    "The sheet holds the cards at their printed size, cut lines, a scale bar and,\n"
    "where there is room, a drawing of how to lay the game's cards out around the\n"
    "table card, to scale.\n"
    "\n"
    "exit status: 0 the sheet was written, 1 the marker list could not be read or\n"
    "printed or the PDF could not be written, 2 bad arguments\n"
    "\n"
    "Installed (the quorvex package or cmake --install), the game's default marker\n"
    "list is PREFIX/share/quorvex/marker.cfg (/usr/share/... from the package) and\n"
    "the player's copy ~/.config/quorvex/marker.cfg; the printed sheets lie beside\n"
    "the default list.\n";

// True when both names lead to one file (through links, "./" or the like);
// a file that does not exist yet is compared by its absolute name.
bool sameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    if (std::filesystem::equivalent(first, second, error)) {
        return true;
    }
    const auto a = std::filesystem::weakly_canonical(first, error);
    const auto b = std::filesystem::weakly_canonical(second, error);
    return !error && a == b;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvex::markers;
    std::string configPath;  // empty: found as the game finds it
    std::optional<Paper> paper = paperByName("a4");
    std::string outputPath = "markers.pdf";
    quorvex::cli::CommandLine line(quorvex::cli::Wording::TakesNot);
    quorvex::cli::markerListOption(line, configPath);
    line.value("--paper", "a4 or letter", [&paper](const std::string& text) {
        paper = paperByName(text);
        return paper.has_value();
    });
    line.value("--output", "a file name", quorvex::cli::someText(outputPath));
    std::string picturePath;
    line.value("--layout-picture", "a file name", quorvex::cli::someText(picturePath));
    if (const std::optional<int> status =
            quorvex::cli::settle(line, {"quorvex-markers", kUsage}, argc, argv)) {
        return *status;
    }

    int status = 0;
    try {
        // A list found outside the working folder is named on standard error.
        configPath = quorvex::tools::findMarkerList(
            "quorvex-markers", configPath, quorvex::UserFolders::ofThisProcess(), std::cerr);
        // The PDF written over the marker list would destroy the list.
        if (sameFile(configPath, outputPath)) {
            throw std::runtime_error("the output " + outputPath +
                                     " is the marker list itself; choose another --output");
        }
        const std::vector<MarkerEntry> markers = quorvex::readMarkerConfig(configPath);
        try {
            layoutSheet(markers, *paper);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(configPath + " " + error.what());
        }
        writeMarkerSheet(markers, *paper, outputPath);
        if (!picturePath.empty()) {
            if (!listsEveryGameCard(markers)) {
                throw std::runtime_error(configPath +
                                         " does not list the game's six cards: no layout to draw");
            }
            writeLayoutPicture(markers, kPictureDotsPerDeskCm, picturePath);
        }
    } catch (const std::exception& error) {
        std::cerr << "quorvex-markers: " << error.what() << "\n";
        status = 1;
    }
    // Let go of cairo's and fontconfig's caches, so that leak checkers see a
    // clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
