/*
 * Draws print aids as thin filled rectangles on the finished canvas. Sizes are first turned from
 * millimetres into pixels with a lower bound, so that a mark does not vanish at a low resolution.
 * Each kind is then drawn if its switch is on, later kinds over earlier ones. Bands centred on an
 * edge reach past the canvas, so the code relies on fill_rect to cut them there.
 */
#include "processing/markers.h"

#include <algorithm>

#include "utils/numbers.h"

namespace tvq {
namespace {

// A horizontal band of thickness t centred on row y, over columns [x0, x1).
void hband(RgbImage& canvas, int64_t y, uint32_t t, int64_t x0, int64_t x1, Rgb c) {
    // Thickness 5 centred on row 10 covers rows 8 to 12; thickness 4 covers 8 to 11, with the
    // extra row above the centre.
    const int64_t top = y - int64_t(t / 2);
    fill_rect(canvas, x0, top, x1, top + t, c);
}

// A vertical band of thickness t centred on column x, over rows [y0, y1).
void vband(RgbImage& canvas, int64_t x, uint32_t t, int64_t y0, int64_t y1, Rgb c) {
    const int64_t left = x - int64_t(t / 2);
    fill_rect(canvas, left, y0, left + t, y1, c);
}

constexpr Rgb kBlack{0, 0, 0};

}  // namespace

void draw_markers(RgbImage& canvas, uint32_t back_margin_px, uint32_t frame_px, uint32_t dpi,
                  const MarkerConfig& config) {
    const int64_t bm = back_margin_px;
    if (bm < 2) return;
    const int64_t W = canvas.width, H = canvas.height;
    const int64_t fb = bm + frame_px;
    const Rgb line{config.line_color[0], config.line_color[1], config.line_color[2]};
    // The configured width is raised to 0.1 mm before conversion, so a zero or negative setting
    // still gives a line.
    const uint32_t lw = std::max(1u, px(std::max(config.line_width, 0.1), dpi));
    const uint32_t cut = std::max(1u, px(0.2, dpi));
    const int64_t tick = std::max(2u, px(5.0, dpi));
    // The lower bound also makes the staple loop below move outwards on each step, without which
    // it would not end.
    const int64_t spacing = std::max(10u, px(config.staple_spacing_mm, dpi));
    const int64_t staple_len = std::max(1u, px(7.0, dpi));
    const uint32_t staple_thick = std::max(1u, px(0.5, dpi));
    const int64_t arm = std::max(2u, px(4.0, dpi));
    const int64_t ym = bm / 2;

    if (config.show_cut_lines) {
        hband(canvas, 0, cut, 0, W, kBlack);
        hband(canvas, H - std::min<int64_t>(H, cut), cut, 0, W, kBlack);
        vband(canvas, 0, cut, 0, H, kBlack);
        vband(canvas, W - std::min<int64_t>(W, cut), cut, 0, H, kBlack);
    }

    if (config.show_fold_lines) {
        // The folds lie one back margin plus frame depth in from each edge: on a sheet 1000 wide
        // with fb 120, at 120 and 880. Only short ticks at the sheet's edges mark them.
        const int64_t left = fb, right = W - std::min(W, fb);
        const int64_t top = fb, bottom = H - std::min(H, fb);
        for (const int64_t x : {left, right}) {
            vband(canvas, x, lw, 0, tick, line);
            vband(canvas, x, lw, std::max<int64_t>(0, H - tick), H, line);
        }
        for (const int64_t y : {top, bottom}) {
            hband(canvas, y, lw, 0, tick, line);
            hband(canvas, y, lw, std::max<int64_t>(0, W - tick), W, line);
        }
    }

    if (config.show_staple_marks) {
        const int64_t half = staple_len / 2;
        // Marks from the centre outwards, each side while it stays between the folds.
        auto along = [&](int64_t extent, auto&& mark) {
            if (extent <= 2 * fb) return;
            const int64_t centre = fb + (extent - 2 * fb) / 2;
            // The centre mark is drawn whenever there is room between the folds, even if the mark
            // is longer than that room.
            mark(centre);
            // Stops once neither side fits. With extent 1000, fb 100, spacing 150 and half 20, the
            // centre is 500 and marks follow at 650, 350, 800 and 200; 950 and 50 would cross the
            // folds.
            for (int64_t k = 1;; ++k) {
                bool any = false;
                if (centre + k * spacing + half <= extent - fb) {
                    mark(centre + k * spacing);
                    any = true;
                }
                if (centre - k * spacing - half >= fb) {
                    mark(centre - k * spacing);
                    any = true;
                }
                if (!any) break;
            }
        };
        along(W, [&](int64_t x) {
            // Only the start is clamped and the end is counted from it, so the mark keeps its full
            // length.
            const int64_t x0 = std::max<int64_t>(0, x - half);
            hband(canvas, ym, staple_thick, x0, x0 + staple_len, line);
            hband(canvas, H - std::min(H, ym), staple_thick, x0, x0 + staple_len, line);
        });
        along(H, [&](int64_t y) {
            const int64_t y0 = std::max<int64_t>(0, y - half);
            vband(canvas, ym, staple_thick, y0, y0 + staple_len, line);
            vband(canvas, W - std::min(W, ym), staple_thick, y0, y0 + staple_len, line);
        });
    }

    if (config.show_hanging_points) {
        const int64_t span = std::max<int64_t>(0, W - 2 * fb);
        // One fifth of the span in from each fold: with fb 100 and a span of 800, at 260 and 740.
        for (const int64_t x : {fb + span / 5, fb + 4 * span / 5}) {
            const int64_t x0 = std::max<int64_t>(0, x - arm), y0 = std::max<int64_t>(0, ym - arm);
            fill_rect(canvas, x0, ym, x0 + 2 * arm, ym + 1, kBlack);
            fill_rect(canvas, x, y0, x + 1, y0 + 2 * arm, kBlack);
        }
    }

    if (config.show_image_border) {
        // Each pair of lines is drawn only if it has a length left between the two margins.
        if (W > 2 * bm) {
            fill_rect(canvas, bm, bm, W - bm, bm + 1, kBlack);
            fill_rect(canvas, bm, H - bm - 1, W - bm, H - bm, kBlack);
        }
        if (H > 2 * bm) {
            fill_rect(canvas, bm, bm, bm + 1, H - bm, kBlack);
            fill_rect(canvas, W - bm - 1, bm, W - bm, H - bm, kBlack);
        }
    }
}

}  // namespace tvq
