#include "marker_sheet.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "cards/game_cards.h"
#include "folders/file_replace.h"
#include "layout_drawing.h"

namespace quorvex::markers {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kNoteWidthMm = 62.0;
constexpr double kNoteHeightMm = 30.0;
// With the game's six cards the note also holds the layout drawing at its
// right and the drawing's caption under the text: as large as fits beside
// the columns of the game's cards on A4 and on Letter.
constexpr double kNoteWithDrawingWidthMm = 83.0;
constexpr double kNoteWithDrawingHeightMm = 41.0;
constexpr double kNoteTextLeftMm = 2.0;
constexpr double kScaleBarMm = 50.0;
constexpr double kDrawingGapMm = 3.0;
constexpr double kCaptionFontMm = 2.3;
constexpr double kCutLineMm = 0.2;
constexpr double kCutGrey = 0.6;  // light grey: easy to cut along, never mistaken for marker black
constexpr double kLabelFontMm = 2.9;
constexpr double kLabelInsetMm = 2.0;
constexpr double kLabelGapMm = 2.0;
constexpr const char* kFont = "DejaVu Sans";
constexpr const char* kPlayerSide = "player side";
constexpr double kArrowMm = 2.6;

struct Box {
    double width;
    double height;
};

// cairo's PDF output, gathered whole before any of it is written.
cairo_status_t appendToText(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Something at `path` that is not a plain file, following links: a device
// or a pipe (/dev/stdout, /dev/full) is written into as it is, never
// replaced by a file.
bool isSpecialFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

void writeInto(const std::string& path, const std::string& bytes) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"),
                                                            &std::fclose);
    if (!file) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    int error = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (std::fclose(file.release()) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
}

// The sheet replaces the file at `path` whole (folders/file_replace.h): a
// program stopped or a disk filled while writing leaves the sheet that was
// there, never a cut-off one. A link at `path` keeps leading to the new
// sheet.
void replaceSheet(const std::string& path, const std::string& bytes) {
    std::string reason;
    if (!replaceFile(fileBehindLink(path), bytes, reason)) {
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}

std::string hexCode(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", code);
    return text;
}

void setFont(cairo_t* cr, bool bold, double sizeMm) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, sizeMm);
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void showText(cairo_t* cr, double x, double baseline, const std::string& text) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

// The black ring and the black inner cells as one path filled once, so that
// neighbouring black cells never show a seam.
void drawPattern(cairo_t* cr, double left, double top, double cell, int code) {
    const double edge = 6.0 * cell;
    cairo_rectangle(cr, left, top, edge, cell);
    cairo_rectangle(cr, left, top + 5.0 * cell, edge, cell);
    cairo_rectangle(cr, left, top, cell, edge);
    cairo_rectangle(cr, left + 5.0 * cell, top, cell, edge);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const int bit = 15 - 4 * (r - 1) - (c - 1);
            if ((code >> bit) & 1) {
                cairo_rectangle(cr, left + c * cell, top + r * cell, cell, cell);
            }
        }
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

double playerSideWidth(cairo_t* cr) {
    setFont(cr, true, kLabelFontMm);
    return kArrowMm + 1.2 + textWidth(cr, kPlayerSide);
}

// A downward arrow pointing at the edge the player sits at.
void drawPlayerSide(cairo_t* cr, double centreX, double baseline) {
    const double arrow = kArrowMm;
    const double gap = 1.2;
    const double total = playerSideWidth(cr);
    const std::string text = kPlayerSide;
    const double x = centreX - total / 2.0;
    cairo_move_to(cr, x, baseline - arrow);
    cairo_line_to(cr, x + arrow, baseline - arrow);
    cairo_line_to(cr, x + arrow / 2.0, baseline);
    cairo_close_path(cr);
    cairo_fill(cr);
    showText(cr, x + arrow + gap, baseline, text);
}

void drawCard(cairo_t* cr, const MarkerEntry& marker, double x, double y) {
    const double cell = cellMm(marker);
    const double width = cardWidthMm(marker);
    const double height = cardHeightMm(marker);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);

    drawPattern(cr, x + cell, y + cell, cell, marker.code);

    // Label band under the quiet zone: name left, code right, and on the
    // table card the player-side arrow in the middle. Small cards get a
    // smaller font so that the texts never overlap.
    const double left = x + kLabelInsetMm;
    const double right = x + width - kLabelInsetMm;
    const double baseline = y + 8.0 * cell + kLabelBandMm * 0.65;
    const std::string name = cardName(marker.code);
    const std::string code = hexCode(marker.code) + " (" + std::to_string(marker.code) + ")";
    setFont(cr, true, kLabelFontMm);
    double needed = textWidth(cr, name) + 2.0 * kLabelGapMm;
    if (marker.code == kTableMarkerCode) {
        needed += 2.0 * playerSideWidth(cr) + 2.0 * kLabelGapMm;  // it sits in the middle
    }
    setFont(cr, false, kLabelFontMm);
    needed += textWidth(cr, code);
    const double fontSize = std::min(kLabelFontMm, kLabelFontMm * (right - left) / needed);

    cairo_set_source_rgb(cr, 0, 0, 0);
    setFont(cr, true, fontSize);
    showText(cr, left, baseline, name);
    setFont(cr, false, fontSize);
    showText(cr, right - textWidth(cr, code), baseline, code);
    if (marker.code == kTableMarkerCode) {
        drawPlayerSide(cr, x + width / 2.0, baseline);
    }

    cairo_set_source_rgb(cr, kCutGrey, kCutGrey, kCutGrey);
    cairo_set_line_width(cr, kCutLineMm);
    cairo_rectangle(cr, x, y, width, height);
    cairo_stroke(cr);
}

// The drawing's caption, under the note's text.
void drawCaption(cairo_t* cr, double x, double y, int scale) {
    setFont(cr, false, kCaptionFontMm);
    const std::string lines[] = {
        "Layout, 1:" + std::to_string(scale) + ": the table (blue) on T,",
        "bumpers 1-3 on its far half, buttons",
        "L and R in front; you sit below.",
    };
    double baseline = y + 29.0;
    for (const std::string& line : lines) {
        showText(cr, x + kNoteTextLeftMm, baseline, line);
        baseline += 3.5;
    }
}

void drawNote(cairo_t* cr, const Paper& paper, const std::vector<MarkerEntry>& markers, double x,
              double y) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    setFont(cr, true, 3.4);
    showText(cr, x + kNoteTextLeftMm, y + 6.0, "Quorvex markers");
    setFont(cr, false, 2.8);
    const std::string lines[] = {"Print on " + paper.name + " at actual size (100 %,",
                                 "no fit to page). Cut along the grey lines."};
    double textWidthMm = kScaleBarMm;
    showText(cr, x + kNoteTextLeftMm, y + 10.5, lines[0]);
    showText(cr, x + kNoteTextLeftMm, y + 14.0, lines[1]);
    for (const std::string& line : lines) {
        textWidthMm = std::max(textWidthMm, textWidth(cr, line));
    }
    // Scale bar: 50 mm with a tick every 10 mm, to check the printed scale.
    const double barX = x + kNoteTextLeftMm;
    const double barY = y + 19.0;
    cairo_rectangle(cr, barX, barY, kScaleBarMm, 0.8);
    for (int tick = 0; tick <= 5; ++tick) {
        cairo_rectangle(cr, barX + tick * 10.0 - 0.15, barY - 1.5, 0.3, 1.5);
    }
    cairo_fill(cr);
    showText(cr, barX, barY + 4.8, "this bar measures 50 mm");
    if (!listsEveryGameCard(markers)) {
        return;
    }
    // The drawing fills the note's right part at the largest whole scale
    // 1:N that fits, centred in it.
    const double left = x + kNoteTextLeftMm + textWidthMm + kDrawingGapMm;
    const double right = x + kNoteWithDrawingWidthMm - 1.0;
    const double top = y + 1.0;
    const double bottom = y + kNoteWithDrawingHeightMm - 1.0;
    const DeskArea area = layoutArea(markers);
    const int scale = static_cast<int>(
        std::ceil(std::max(area.width() / (right - left), area.height() / (bottom - top))));
    drawLayout(cr, markers, scale, (left + right - area.width() / scale) / 2.0,
               (top + bottom - area.height() / scale) / 2.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawCaption(cr, x, y, scale);
}

}  // namespace

std::optional<Paper> paperByName(const std::string& name) {
    if (name == "a4") {
        return Paper{"A4", 210.0, 297.0};
    }
    if (name == "letter") {
        return Paper{"Letter", 215.9, 279.4};
    }
    return std::nullopt;
}

double cellMm(const MarkerEntry& marker) {
    return marker.size * 1000.0 / 6.0;
}
double cardWidthMm(const MarkerEntry& marker) {
    return 8.0 * cellMm(marker);
}
double cardHeightMm(const MarkerEntry& marker) {
    return 8.0 * cellMm(marker) + kLabelBandMm;
}

std::vector<CardPlacement> layoutSheet(const std::vector<MarkerEntry>& markers,
                                       const Paper& paper) {
    std::vector<Box> boxes;
    for (const MarkerEntry& marker : markers) {
        boxes.push_back({cardWidthMm(marker), cardHeightMm(marker)});
    }
    if (listsEveryGameCard(markers)) {
        boxes.push_back({kNoteWithDrawingWidthMm, kNoteWithDrawingHeightMm});
    } else {
        boxes.push_back({kNoteWidthMm, kNoteHeightMm});
    }

    const double usableWidth = paper.widthMm - 2.0 * kPageMarginMm;
    const double usableHeight = paper.heightMm - 2.0 * kPageMarginMm;
    std::vector<CardPlacement> placements;
    std::vector<double> pageWidths{0.0};
    int page = 0;
    double columnX = 0.0;
    double columnWidth = 0.0;
    double columnY = 0.0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box box = boxes[i];
        if (box.width > usableWidth || box.height > usableHeight) {
            char size[48];
            std::snprintf(size, sizeof size, "%.0f x %.0f mm", box.width, box.height);
            std::string what = "a card of " + std::string(size);
            if (i < markers.size()) {
                char edge[48];
                std::snprintf(edge, sizeof edge, "%.0f mm", markers[i].size * 1000.0);
                what = "line " + std::to_string(markers[i].line) + ": " +
                       cardName(markers[i].code) + " (" + edge + ") needs " + what;
            }
            throw std::runtime_error(what + ", which does not fit on " + paper.name + " paper");
        }
        if (columnY + box.height > usableHeight ||
            columnX + std::max(columnWidth, box.width) > usableWidth) {
            columnX += columnWidth;  // next column
            columnWidth = 0.0;
            columnY = 0.0;
            if (columnX + box.width > usableWidth) {
                ++page;
                pageWidths.push_back(0.0);
                columnX = 0.0;
            }
        }
        placements.push_back({page, columnX, columnY});
        columnY += box.height;
        columnWidth = std::max(columnWidth, box.width);
        pageWidths[page] = std::max(pageWidths[page], columnX + columnWidth);
    }
    // Centre each page's columns across the paper.
    for (CardPlacement& placement : placements) {
        placement.x += kPageMarginMm + (usableWidth - pageWidths[placement.page]) / 2.0;
        placement.y += kPageMarginMm;
    }
    return placements;
}

void writeMarkerSheet(const std::vector<MarkerEntry>& markers, const Paper& paper,
                      const std::string& path) {
    const std::vector<CardPlacement> placements = layoutSheet(markers, paper);
    // cairo's own file output drops write errors (a full disk gave a cut-off
    // PDF and success): the sheet is made in memory and written here.
    std::string pdf;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_pdf_surface_create_for_stream(&appendToText, &pdf, paper.widthMm * kPointsPerMm,
                                            paper.heightMm * kPointsPerMm),
        cairo_surface_destroy);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Quorvex markers");
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                               cairo_destroy);
    cairo_t* cr = context.get();
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);  // draw in millimetres

    int page = 0;
    for (size_t i = 0; i < placements.size(); ++i) {
        while (placements[i].page > page) {
            cairo_show_page(cr);
            ++page;
        }
        if (i < markers.size()) {
            drawCard(cr, markers[i], placements[i].x, placements[i].y);
        } else {
            drawNote(cr, paper, markers, placements[i].x, placements[i].y);
        }
    }
    cairo_show_page(cr);
    context.reset();
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
    if (isSpecialFile(path)) {
        writeInto(path, pdf);
    } else {
        replaceSheet(path, pdf);
    }
}

}  // namespace quorvex::markers
