/*
 * Places the panels of a multi-part print on one source image and checks the outcome. The layout
 * is measured in millimetres, gaps included, then scaled by a single factor to the largest size
 * that fits the image with the depth added on every side, and centred. The rectangles come out in
 * source pixels in the order of the panel list and are grown by the depth, after which the group
 * becomes the box around them. Checking against the image is a separate call that arrange_panels
 * does not make itself.
 */
#include "processing/multi_panel.h"

#include <algorithm>
#include <vector>

#include "utils/numbers.h"

namespace tvq {
namespace {

// A value that is not a number gives 0 too, because the comparison is then false.
double not_negative(double v) {
    return v > 0 ? v : 0.0;
}

// The layout box in millimetres and, for a grid, the widest panel of each column and the
// tallest of each row.
struct LayoutBox {
    double width = 0;
    double height = 0;
    // Stays 1 for the horizontal and vertical layouts, which also leave both lists empty.
    uint64_t columns = 1;
    std::vector<double> column_widths;
    std::vector<double> row_heights;
};

// Needs at least one panel, as n - 1 would wrap round for none, and at least one column for a
// grid, as it divides by the columns. arrange_panels tests both before calling.
LayoutBox layout_box(const MultiPanelConfig& config, double gap) {
    const auto& panels = config.panels;
    const size_t n = panels.size();
    LayoutBox box;
    switch (config.layout.kind) {
        case PanelLayout::Kind::Horizontal:
            for (const PanelDefinition& p : panels) {
                box.width += p.width_mm;
                box.height = std::max(box.height, p.height_mm);
            }
            box.width += double(n - 1) * gap;
            break;
        case PanelLayout::Kind::Vertical:
            for (const PanelDefinition& p : panels) {
                box.width = std::max(box.width, p.width_mm);
                box.height += p.height_mm;
            }
            box.height += double(n - 1) * gap;
            break;
        case PanelLayout::Kind::Grid: {
            // More columns than panels make one row of one column per panel.
            box.columns = std::min<uint64_t>(config.layout.columns, n);
            // Rounded up so that a partly filled last row counts: 5 panels in 3 columns make 2
            // rows.
            const uint64_t rows = (n + box.columns - 1) / box.columns;
            box.column_widths.assign(box.columns, 0.0);
            box.row_heights.assign(rows, 0.0);
            for (size_t i = 0; i < n; ++i) {
                // Panels fill the grid row by row: with 3 columns, the panel at i 4 belongs to
                // column 1 of row 1.
                double& w = box.column_widths[i % box.columns];
                double& h = box.row_heights[i / box.columns];
                w = std::max(w, panels[i].width_mm);
                h = std::max(h, panels[i].height_mm);
            }
            for (double w : box.column_widths) box.width += w;
            for (double h : box.row_heights) box.height += h;
            box.width += double(box.columns - 1) * gap;
            box.height += double(rows - 1) * gap;
            break;
        }
    }
    return box;
}

// Offsets of the columns (or rows) of a grid from its first, in source pixels.
std::vector<double> cell_offsets(const std::vector<double>& sizes_mm, double s, double gap_px) {
    // The first offset stays 0. Sizes 200, 300 and 100 with s 2 and a gap of 20 pixels give 0, 420
    // and 1040.
    std::vector<double> offsets(sizes_mm.size(), 0.0);
    for (size_t i = 1; i < sizes_mm.size(); ++i)
        offsets[i] = offsets[i - 1] + sizes_mm[i - 1] * s + gap_px;
    return offsets;
}

}  // namespace

PanelArrangement arrange_panels(const MultiPanelConfig& config, uint32_t image_width,
                                uint32_t image_height, bool image_wrap, double frame_depth_mm,
                                double overlap_mm) {
    const auto& panels = config.panels;
    const size_t n = panels.size();
    const bool grid = config.layout.kind == PanelLayout::Kind::Grid;
    // Without panels or columns the result is an empty arrangement, not an error, so callers must
    // expect `rects` to be empty.
    if (n == 0 || (grid && config.layout.columns == 0)) return {};

    // The print scales each rectangle to its face plus this on every side.
    const double depth = not_negative(image_wrap ? frame_depth_mm : overlap_mm);
    const double gap = not_negative(config.gap_mm);
    const LayoutBox box = layout_box(config, gap);
    // Written negated so that a size that is not a number is refused as well; past this point the
    // divisors below are above zero.
    if (!(box.width > 0) || !(box.height > 0)) return {};

    const double iw = image_width, ih = image_height;
    // Pixels per millimetre, taken from the tighter direction so that both fit. A box of 400 x 200
    // mm with depth 50 on a 5000 x 4500 image gives min(5000 / 500, 4500 / 300) = 10; the box then
    // takes 4000 x 2000 pixels and starts at 500, 1250.
    const double s = std::min(iw / (box.width + 2 * depth), ih / (box.height + 2 * depth));
    const double x0 = (iw - box.width * s) / 2;
    const double y0 = (ih - box.height * s) / 2;
    const double gap_px = gap * s;

    PanelArrangement out;
    out.rects.reserve(n);
    const std::vector<double> col_x = cell_offsets(box.column_widths, s, gap_px);
    const std::vector<double> row_y = cell_offsets(box.row_heights, s, gap_px);
    // Start of the next panel along the row or column; a grid takes its positions from the offsets
    // instead.
    double cursor = config.layout.kind == PanelLayout::Kind::Vertical ? y0 : x0;
    for (size_t i = 0; i < n; ++i) {
        const PanelDefinition& p = panels[i];
        PanelSourceRect r;
        r.index = p.index;
        r.width = p.width_mm * s;
        r.height = p.height_mm * s;
        switch (config.layout.kind) {
            case PanelLayout::Kind::Horizontal:
                r.x = cursor;
                // Panels lower than the tallest are centred across the row; the vertical layout
                // does the same with widths.
                r.y = y0 + (box.height * s - r.height) / 2;
                cursor += r.width + gap_px;
                break;
            case PanelLayout::Kind::Vertical:
                r.x = x0 + (box.width * s - r.width) / 2;
                r.y = cursor;
                cursor += r.height + gap_px;
                break;
            case PanelLayout::Kind::Grid: {
                const size_t c = i % box.columns, row = i / box.columns;
                // A panel smaller than its cell is centred in it, so columns and rows stay aligned
                // when sizes differ.
                r.x = x0 + col_x[c] + (box.column_widths[c] * s - r.width) / 2;
                r.y = y0 + row_y[row] + (box.row_heights[row] * s - r.height) / 2;
                break;
            }
        }
        out.rects.push_back(r);
    }

    const double e = depth * s;
    // Without depth the rectangles stay as placed, and the group is the layout box itself.
    if (!(e > 0)) {
        out.group_x = x0;
        out.group_y = y0;
        out.group_width = box.width * s;
        out.group_height = box.height * s;
        return out;
    }
    // Each face grows by what its print takes beyond it; neighbours may then overlap.
    for (PanelSourceRect& r : out.rects) {
        // With 50 mm at 10 pixels per millimetre e is 500: a panel that started at x 500 now
        // starts at 0 and is 1000 pixels wider.
        r.x -= e;
        r.y -= e;
        r.width += 2 * e;
        r.height += 2 * e;
    }
    // Starts from the first rectangle, not from zero, so the box encloses nothing but panels.
    // There is at least one, since an empty list returned earlier.
    double left = out.rects[0].x, top = out.rects[0].y;
    double right = left + out.rects[0].width, bottom = top + out.rects[0].height;
    for (const PanelSourceRect& r : out.rects) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    out.group_x = left;
    out.group_y = top;
    out.group_width = right - left;
    out.group_height = bottom - top;
    return out;
}

// Reports the first panel that fails and looks no further; an arrangement without rectangles
// passes.
std::optional<std::string> validate_panel_rects(const PanelArrangement& arrangement,
                                                uint32_t image_width, uint32_t image_height) {
    // Half a pixel of overshoot is allowed, as a layout scaled to fill the image can pass its edge
    // by rounding. In an image 5000 wide, a right edge at 5000.4 passes and one at 5000.6 does
    // not.
    constexpr double kTolerance = 0.5;
    for (const PanelSourceRect& r : arrangement.rects) {
        if (r.x < -kTolerance || r.y < -kTolerance ||
            r.x + r.width > double(image_width) + kTolerance ||
            r.y + r.height > double(image_height) + kTolerance) {
            return "Panel " + uint_text(r.index) + " out of image bounds: (" +
                   float_fixed_text(r.x, 0) + "," + float_fixed_text(r.y, 0) + ") " +
                   float_plain_text(r.width) + "x" + float_plain_text(r.height) + " in " +
                   uint_text(image_width) + "x" + uint_text(image_height);
        }
        // Written negated so that a size that is not a number fails too.
        if (!(r.width >= 1) || !(r.height >= 1)) {
            return "Panel " + uint_text(r.index) + " has zero dimensions";
        }
    }
    return std::nullopt;
}

}  // namespace tvq
