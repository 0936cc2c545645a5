// quorvex-markers: writes the printable sheet of the markers listed in a
// marker.cfg, at exact physical size, as a PDF.
//
//   quorvex-markers [--config FILE] [--paper a4|letter] [--output FILE]
//
// Defaults: --config data/marker.cfg, --paper a4, --output markers.pdf.
// Regenerate the committed sheets with tools/assets/regenerate.
// Exit status: 0 written, 1 config unreadable or unprintable or the PDF not
// written, 2 bad arguments (usage on standard error).
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <fstream>
#include <iostream>

#include "marker_list.h"
#include "marker_sheet.h"

namespace {

constexpr const char* kUsage =
    "usage: quorvex-markers [--config FILE] [--paper a4|letter] [--output FILE]\n"
    "  --config FILE    marker list to print (default data/marker.cfg)\n"
    "  --paper SIZE     a4 (default) or letter\n"
    "  --output FILE    PDF to write (default markers.pdf)\n";

int usageError(const std::string& message) {
    std::cerr << "quorvex-markers: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvex::markers;
    std::string configPath = "data/marker.cfg";
    std::string paperName = "a4";
    std::string outputPath = "markers.pdf";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::string* target = nullptr;
        if (arg == "--config") {
            target = &configPath;
        } else if (arg == "--paper") {
            target = &paperName;
        } else if (arg == "--output") {
            target = &outputPath;
        } else {
            return usageError("unknown argument '" + arg + "'");
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            return usageError(arg + " needs a value");
        }
        *target = argv[++i];
    }
    const std::optional<Paper> paper = paperByName(paperName);
    if (!paper) {
        return usageError("unknown paper '" + paperName + "' (a4 or letter)");
    }

    std::ifstream config(configPath);
    if (!config) {
        std::cerr << "quorvex-markers: cannot read " << configPath << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    int status = 0;
    try {
        const std::vector<MarkerEntry> markers = parseMarkerList(config);
        if (markers.empty()) {
            throw MarkerListError("no markers listed");
        }
        writeMarkerSheet(markers, *paper, outputPath);
    } catch (const MarkerListError& error) {
        std::cerr << "quorvex-markers: " << configPath << ": " << error.what() << "\n";
        status = 1;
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
