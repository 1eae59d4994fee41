/*
 * Draws a small picture of a panel layout into the bottom margin band of a canvas, turned by 180
 * degrees. The layout is first measured in millimetres as a grid, a column or a row, then scaled
 * by one factor to fit the diagram. Each panel becomes a box in an upright white window held in
 * memory, which is finally copied onto the canvas backwards in both directions, leaving out white
 * pixels. Rows of the window that would fall below the canvas are never allocated.
 */
#include "processing/panel_overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr Rgb kCurrentFill{196, 154, 92};
constexpr Rgb kOtherFill{230, 230, 230};
constexpr Rgb kOutline{180, 180, 180};
// White marks empty ground when the window is copied to the canvas, so no box colour may equal it;
// such a box would vanish.
constexpr Rgb kWhite{255, 255, 255};

// A layout that is neither Grid nor Vertical is handled as a horizontal row in the final else
// branches below.
bool is_grid(const MultiPanelConfig& c) {
    return c.layout.kind == PanelLayout::Kind::Grid;
}
bool is_vertical(const MultiPanelConfig& c) {
    return c.layout.kind == PanelLayout::Kind::Vertical;
}
uint32_t grid_columns(const MultiPanelConfig& c) {
    return c.layout.columns;
}

// A part of the diagram held in memory: rows first_row .. first_row + image.height - 1 of a
// diagram of clip_width x clip_height pixels. Only the rows that can reach the canvas are
// kept, so a band far taller than the canvas costs nothing.
struct DiagramWindow {
    RgbImage image;
    uint64_t first_row = 0;
};

void box_into(DiagramWindow& win, uint64_t x, uint64_t y, uint64_t w, uint64_t h, Rgb fill,
              uint64_t clip_w, uint64_t clip_h) {
    // A box of 2 pixels is all outline, so even a tiny panel stays visible, though without its
    // fill colour.
    if (w < 3) w = 2;
    if (h < 3) h = 2;
    const uint64_t win_end = win.first_row + win.image.height;
    // The column end is bounded by the image's real width as well as the clip, so writes stay
    // inside the row; a box starting past either limit gives an empty loop.
    const uint64_t col_end = std::min({x + w, clip_w, uint64_t(win.image.width)});
    const uint64_t row_begin = std::max(y, win.first_row);
    const uint64_t row_end = std::min({y + h, clip_h, win_end});
    for (uint64_t row = row_begin; row < row_end; ++row) {
        // Edges are tested against the unclipped box, so a box cut off by the clip shows no
        // outline along the cut.
        const bool edge_row = row == y || row == y + h - 1;
        uint8_t* p = win.image.at(0, uint32_t(row - win.first_row));
        for (uint64_t col = x; col < col_end; ++col) {
            const Rgb c = edge_row || col == x || col == x + w - 1 ? kOutline : fill;
            uint8_t* q = p + col * 3;
            q[0] = c.r;
            q[1] = c.g;
            q[2] = c.b;
        }
    }
}

uint64_t rounded(double v) {
    // Passing through 32 bits bounds each result, so sums such as x + w in box_into cannot wrap in
    // 64 bits.
    return round_saturate<uint32_t>(v);
}

}  // namespace

void draw_diagram_box(RgbImage& diagram, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                      Rgb fill, uint32_t clip_width, uint32_t clip_height) {
    // The image is moved into a window starting at row 0 and moved back afterwards, so no pixels
    // are copied.
    DiagramWindow win{std::move(diagram), 0};
    box_into(win, x, y, width, height, fill, clip_width, std::min(clip_height, win.image.height));
    diagram = std::move(win.image);
}

void draw_panel_overlay(RgbImage& canvas, const MultiPanelConfig& config, uint32_t current,
                        uint32_t band, uint32_t offset, bool right) {
    const auto& panels = config.panels;
    const size_t n = panels.size();
    // The minimum of 30 also keeps the unsigned subtractions band - 8 and band - 16 below from
    // wrapping.
    if (n < 2 || band < 30) return;
    const double gap = config.gap_mm;

    // The layout box in millimetres. A grid's surplus columns have no panels (width 0) but
    // still add their gaps; they are counted, never stored.
    double layout_w = 0, layout_h = 0;
    // At least one column keeps the divisions by cols valid. Rows round up: 5 panels in 3 columns
    // give (5 + 2) / 3 = 2.
    const uint64_t cols = is_grid(config) ? std::max<uint64_t>(1, grid_columns(config)) : 1;
    const uint64_t rows = is_grid(config) ? (n + cols - 1) / cols : 0;
    std::vector<double> col_w, row_h;
    if (is_grid(config)) {
        // Storage covers just the columns that hold a panel: 2 panels in 1000 columns keep 2
        // widths, while the layout width still gets 999 gaps.
        col_w.assign(size_t(std::min<uint64_t>(cols, n)), 0.0);
        row_h.assign(size_t(rows), 0.0);
        for (size_t i = 0; i < n; ++i) {
            col_w[i % cols] = std::max(col_w[i % cols], panels[i].width_mm);
            row_h[i / cols] = std::max(row_h[i / cols], panels[i].height_mm);
        }
        for (const double w : col_w) layout_w += w;
        for (const double h : row_h) layout_h += h;
        layout_w += double(cols - 1) * gap;
        layout_h += double(rows - 1) * gap;
    } else if (is_vertical(config)) {
        for (const auto& p : panels) {
            layout_w = std::max(layout_w, p.width_mm);
            layout_h += p.height_mm;
        }
        layout_h += double(n - 1) * gap;
    } else {
        for (const auto& p : panels) {
            layout_w += p.width_mm;
            layout_h = std::max(layout_h, p.height_mm);
        }
        layout_w += double(n - 1) * gap;
    }
    // Written as a negation so that a NaN size is turned away too.
    if (!(layout_w > 0) || !(layout_h > 0)) return;

    // With a band of 100 and a canvas 4000 wide the diagram is 250 x 92, and 242 x 84 inside its
    // 4-pixel border. A layout of 1000 x 500 mm then gets k = min(0.242, 0.168) = 0.168.
    const uint64_t diagram_w =
        saturate_cast<uint32_t>(std::min(2.5 * band, 0.15 * double(canvas.width)));
    const uint64_t diagram_h = band - 8;
    const uint64_t inner_w = diagram_w >= 8 ? diagram_w - 8 : 0;
    const uint64_t inner_h = band - 16;
    // The band is at least 30 here, so 2.5 * band is at least 75 and only a narrow canvas can end
    // the drawing at this point.
    if (inner_w < 20) return;
    const double k = std::min(double(inner_w) / layout_w, double(inner_h) / layout_h);

    // Placement on the canvas: diagram pixel (i, j) lands on (x0 + Dw-1-i, top + Dh-1-j).
    const int64_t y0 = std::max<int64_t>(0, int64_t(canvas.height) - int64_t(band));
    const int64_t top = y0 + 4;
    // Distance kept free between the canvas side and the diagram. On the right, with width 4000,
    // reach 104 and diagram width 250, x0 is 3646.
    const int64_t reach = int64_t(band) + offset + 4;
    const int64_t x0 =
        right ? std::max<int64_t>(0, int64_t(canvas.width) - (reach + int64_t(diagram_w))) : reach;
    // Rows j whose canvas row top + Dh-1-j lies above the canvas's bottom edge.
    const int64_t last_canvas_row = top + int64_t(diagram_h) - 1;
    // For a band of 100 on a canvas 50 high, top is 4 and the last row is 95, so rows 0 to 45 are
    // dropped and row 46 lands on canvas row 49.
    const uint64_t first_row =
        uint64_t(std::max<int64_t>(0, last_canvas_row - int64_t(canvas.height) + 1));
    if (first_row >= diagram_h) return;
    DiagramWindow win{RgbImage::uninitialized(uint32_t(diagram_w), uint32_t(diagram_h - first_row)),
                      first_row};
    std::fill(win.image.samples.begin(), win.image.samples.end(), uint8_t{255});

    // The running position stays unrounded in pixels, so rounding errors do not add up from panel
    // to panel.
    double cursor = 0;
    std::vector<double> col_x, row_y;  // grid cell offsets in millimetres, before scaling
    if (is_grid(config)) {
        col_x.assign(col_w.size(), 0.0);
        for (size_t c = 1; c < col_w.size(); ++c) col_x[c] = col_x[c - 1] + col_w[c - 1];
        row_y.assign(row_h.size(), 0.0);
        for (size_t r = 1; r < row_h.size(); ++r) row_y[r] = row_y[r - 1] + row_h[r - 1];
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& p = panels[i];
        uint64_t x = 0, y = 0;
        if (is_grid(config)) {
            // Panels fill the grid row by row. Each is placed at its cell's offset, gaps included,
            // and centred within the widest column and tallest row measured above.
            const size_t c = size_t(i % cols), r = size_t(i / cols);
            x = 4 + rounded((double(c) * gap + col_x[c]) * k) +
                rounded((col_w[c] - p.width_mm) * k / 2);
            y = 4 + rounded((double(r) * gap + row_y[r]) * k) +
                rounded((row_h[r] - p.height_mm) * k / 2);
        } else if (is_vertical(config)) {
            x = 4 + rounded((layout_w - p.width_mm) * k / 2);
            y = 4 + rounded(cursor);
            cursor += p.height_mm * k + gap * k;
        } else {
            x = 4 + rounded(cursor);
            y = 4 + rounded((layout_h - p.height_mm) * k / 2);
            cursor += p.width_mm * k + gap * k;
        }
        box_into(win, x, y, rounded(p.width_mm * k), rounded(p.height_mm * k),
                 i == current ? kCurrentFill : kOtherFill, diagram_w, diagram_h);
    }

    // The turn happens here: both coordinates count backwards, and pixels that miss the canvas are
    // skipped.
    for (uint32_t wj = 0; wj < win.image.height; ++wj) {
        const int64_t cy = top + int64_t(diagram_h) - 1 - int64_t(first_row + wj);
        if (cy < 0 || cy >= int64_t(canvas.height)) continue;
        for (uint32_t i = 0; i < win.image.width; ++i) {
            const uint8_t* src = win.image.at(i, wj);
            if (src[0] == kWhite.r && src[1] == kWhite.g && src[2] == kWhite.b) continue;
            const int64_t cx = x0 + int64_t(diagram_w) - 1 - i;
            if (cx < 0 || cx >= int64_t(canvas.width)) continue;
            uint8_t* dst = canvas.at(uint32_t(cx), uint32_t(cy));
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
}

}  // namespace tvq
