#include "layout_drawing.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "cards/game_cards.h"
#include "folders/file_replace.h"
#include "layout/table_layout.h"

namespace quorvex::markers {
namespace {

constexpr double kMmPerM = 1000.0;
// Paper millimetres of the drawing's lines and letters, whatever the scale.
constexpr double kOutlineLineMm = 0.4;
constexpr double kCardLineMm = 0.15;
// The table's outline in a light blue: light enough (above mid-grey) that a
// reader of the sheet looking for the black marker squares never takes it
// for one, and the colour the table has in the game.
constexpr double kOutlineRgb[3] = {0.4, 0.65, 1.0};
// The cards' black squares in mid-grey for the same reason.
constexpr double kSquareGrey = 0.55;
constexpr double kCutGrey = 0.6;
constexpr double kMarkOfSquare = 0.6;  // a card's mark, as a share of its square
constexpr const char* kFont = "DejaVu Sans";

const MarkerEntry* findEntry(const std::vector<MarkerEntry>& markers, int code) {
    for (const MarkerEntry& marker : markers) {
        if (marker.code == code) {
            return &marker;
        }
    }
    return nullptr;
}

// The card's outline on the desk: the printed square and its one-cell quiet
// zone (8 cells), the label band left out as it changes no place.
double cardEdgeM(const MarkerEntry& marker) {
    return marker.size * 8.0 / 6.0;
}

}  // namespace

bool listsEveryGameCard(const std::vector<MarkerEntry>& markers) {
    return std::all_of(std::begin(kGameCards), std::end(kGameCards), [&](const GameCard& card) {
        return findEntry(markers, card.code) != nullptr;
    });
}

DeskArea layoutArea(const std::vector<MarkerEntry>& markers) {
    DeskArea area;
    area.left = -kTableBox.width / 2.0 * kMmPerM;
    area.right = kTableBox.width / 2.0 * kMmPerM;
    area.top = -kTableBox.length / 2.0 * kMmPerM;
    area.bottom = kTableBox.length / 2.0 * kMmPerM;
    for (const GameCard& card : kGameCards) {
        const MarkerEntry* entry = findEntry(markers, card.code);
        if (entry == nullptr) {
            continue;
        }
        const double half = cardEdgeM(*entry) / 2.0 * kMmPerM;
        area.left = std::min(area.left, card.deskX * kMmPerM - half);
        area.right = std::max(area.right, card.deskX * kMmPerM + half);
        area.top = std::min(area.top, -card.deskY * kMmPerM - half);
        area.bottom = std::max(area.bottom, -card.deskY * kMmPerM + half);
    }
    return area;
}

void drawLayout(cairo_t* cr, const std::vector<MarkerEntry>& markers, double scale, double x,
                double y) {
    const DeskArea area = layoutArea(markers);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // From desk millimetres (table card centre at the origin, y toward the
    // player) to paper millimetres; line widths are set in paper units.
    auto paperX = [&](double deskMm) { return (deskMm - area.left) / scale; };
    auto paperY = [&](double deskMm) { return (deskMm - area.top) / scale; };

    // The table as it stands: its floor's outline, centred on the table card,
    // under the cards (the paper lies on the desk; the table is seen only
    // in the picture).
    cairo_rectangle(cr, paperX(-kTableBox.width / 2.0 * kMmPerM),
                    paperY(-kTableBox.length / 2.0 * kMmPerM), kTableBox.width * kMmPerM / scale,
                    kTableBox.length * kMmPerM / scale);
    cairo_set_source_rgb(cr, kOutlineRgb[0], kOutlineRgb[1], kOutlineRgb[2]);
    cairo_set_line_width(cr, kOutlineLineMm);
    cairo_stroke(cr);
    // The cards: white with a thin cut line, the printed square in grey and
    // its mark in white. Laid straight, as a player would lay them.
    for (const GameCard& card : kGameCards) {
        const MarkerEntry* entry = findEntry(markers, card.code);
        if (entry == nullptr) {
            continue;
        }
        const double centreX = paperX(card.deskX * kMmPerM);
        const double centreY = paperY(-card.deskY * kMmPerM);
        const double edge = cardEdgeM(*entry) * kMmPerM / scale;
        const double square = entry->size * kMmPerM / scale;
        cairo_rectangle(cr, centreX - edge / 2.0, centreY - edge / 2.0, edge, edge);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, kCutGrey, kCutGrey, kCutGrey);
        cairo_set_line_width(cr, kCardLineMm);
        cairo_stroke(cr);
        cairo_rectangle(cr, centreX - square / 2.0, centreY - square / 2.0, square, square);
        cairo_set_source_rgb(cr, kSquareGrey, kSquareGrey, kSquareGrey);
        cairo_fill(cr);

        const char* mark = card.mark;
        cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, square * kMarkOfSquare);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, mark, &extents);
        cairo_move_to(cr, centreX - extents.x_bearing - extents.width / 2.0,
                      centreY - extents.y_bearing - extents.height / 2.0);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_show_text(cr, mark);
    }

    cairo_restore(cr);
}

void writeLayoutPicture(const std::vector<MarkerEntry>& markers, double pixelsPerDeskCm,
                        const std::string& path) {
    const DeskArea area = layoutArea(markers);
    // Paper millimetres are drawn at 1:1 here, scaled to pixels by cairo.
    const double pixelsPerMm = pixelsPerDeskCm / 10.0;
    const double marginMm = 10.0;
    const int width = static_cast<int>((area.width() + 2.0 * marginMm) * pixelsPerMm + 0.5);
    const int height = static_cast<int>((area.height() + 2.0 * marginMm) * pixelsPerMm + 0.5);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                               cairo_destroy);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, pixelsPerMm, pixelsPerMm);
    // Lines and letters as thick, relative to the cards, as on the sheet at
    // 1:10: the drawing is made at 1:1 and its paper sizes scaled up.
    constexpr double kSheetScale = 10.0;
    cairo_scale(cr, kSheetScale, kSheetScale);
    drawLayout(cr, markers, kSheetScale, marginMm / kSheetScale, marginMm / kSheetScale);
    context.reset();
    // Made in memory and replaced whole, as the sheet is: a tool stopped
    // while writing leaves the picture that was there.
    std::string png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
    std::string reason;
    if (!replaceFile(path, png, reason)) {
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}

}  // namespace quorvex::markers
