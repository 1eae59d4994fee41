/*
 * Puts a direction picture near the bottom-left corner of a sheet, optionally with two scale
 * factors as text. The drawing function derives its lengths from the resolution, blends the
 * picture, writes the width factor to its right, and turns the length factor so that it reads
 * upwards above it. The reach function repeats the same lengths and text measure without drawing,
 * so a change to the vertical layout must be made in both. The picture is decoded on first use and
 * kept for the life of the process.
 */
#include "processing/print_direction_marker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codecs/image_decode.h"
#include "processing/resize.h"
#include "processing/text.h"
#include "resources/print_direction_marker_png.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr Rgb kMarkerTextColour{55, 55, 55};
constexpr uint32_t kMaxPasteWidth = 16384;

// Both drawing and reach use this text, so the measured length matches what is drawn.
std::string factor_text(double factor) {
    return "< x " + float_fixed_text(factor, 4) + " >";
}

// The marker's lengths in pixels at a resolution: the picture's side, its distance from the
// sheet's edges, the factors' text size, the gap between text and picture, the space before
// the width factor.
struct MarkerLengths {
    int64_t size, pad, text, gap, space;
};

MarkerLengths marker_lengths(uint32_t dpi) {
    // The lower limits keep the text, gaps and padding usable at low resolutions; the picture's
    // size has none.
    return {px(18.0, dpi), std::max(2u, px(3.0, dpi)), std::max(10u, px(3.5, dpi)),
            std::max(2u, px(1.5, dpi)), std::max(3u, px(2.0, dpi))};
}

}  // namespace

const RgbaImage& print_direction_marker_image() {
    // Initialisation of a function-local static runs once even when threads arrive together, and
    // the reference stays valid afterwards. A failed decode aborts, so callers need no error path.
    static const RgbaImage picture = [] {
        auto decoded = decode_image_bytes(resources::print_direction_marker_png());
        if (!decoded.ok()) {
            std::fprintf(stderr, "embedded print-direction marker PNG must decode\n");
            std::abort();
        }
        return to_rgba(decoded.value());
    }();
    return picture;
}

uint32_t marker_text_width(std::string_view text, uint32_t size) {
    if (text.empty()) return 0;
    return text_width(text, size);
}

void draw_marker_text(RgbImage& canvas, int32_t x, int32_t y, std::string_view text,
                      uint32_t size) {
    Typeface().draw(canvas, x, y, text, size, kMarkerTextColour);
}

void paste_print_direction_image(RgbImage& canvas, uint32_t x, uint32_t y, uint32_t width) {
    // The position check must come before the clipping below, where canvas.width - x and
    // canvas.height - y would otherwise wrap.
    if (width == 0 || width > kMaxPasteWidth || x >= canvas.width || y >= canvas.height) return;
    const RgbaImage& original = print_direction_marker_image();
    RgbaImage scaled;
    const RgbaImage* picture = &original;
    // At its own width the picture is used directly, without resampling. Otherwise the height
    // follows the aspect ratio and is at least 1.
    if (width != original.width) {
        const float factor = float(width) * float(original.height) / float(original.width);
        const uint32_t height = std::max(1u, round_saturate<uint32_t>(factor));
        scaled = resample(original, width, height, ResampleFilter::Lanczos3);
        picture = &scaled;
    }
    const uint32_t cols = std::min<uint64_t>(picture->width, uint64_t(canvas.width) - x);
    const uint32_t rows = std::min<uint64_t>(picture->height, uint64_t(canvas.height) - y);
    for (uint32_t j = 0; j < rows; ++j) {
        const uint8_t* src = picture->at(0, j);
        uint8_t* dst = canvas.at(x, y + j);
        for (uint32_t i = 0; i < cols; ++i, src += 4, dst += 3) {
            const float a = float(src[3]) / 255.0f;
            // Nearly transparent pixels (alpha 5 or less) and nearly opaque, nearly white ones
            // leave the canvas as it is, so a white ground does not cover it. The rest are blended
            // and truncated: black at alpha 100 over 200 gives 121.
            if (a < 0.02f) continue;
            if (a > 0.95f && src[0] >= 245 && src[1] >= 245 && src[2] >= 245) continue;
            for (int c = 0; c < 3; ++c) {
                const float v = float(dst[c]) * (1.0f - a) + float(src[c]) * a;
                dst[c] = uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
}

void draw_print_direction_marker(RgbImage& canvas, uint32_t back_margin_px, uint32_t dpi,
                                 const std::optional<MarkerScaleFactors>& factors) {
    const MarkerLengths lengths = marker_lengths(dpi);
    const uint64_t size = uint64_t(lengths.size);
    const uint64_t min_extent = uint64_t(px(8.0, dpi)) + size;
    // A margin narrower than the picture gets no marker at all, rather than a clipped one.
    if (back_margin_px < size) return;
    if (canvas.width < min_extent || canvas.height < min_extent) return;
    const int64_t W = canvas.width, H = canvas.height, M = lengths.size;
    const int64_t P = lengths.pad, T = lengths.text, G = lengths.gap, S = lengths.space;

    const int64_t y0 = std::max<int64_t>(0, H - P - M);
    paste_print_direction_image(canvas, uint32_t(P), uint32_t(y0), uint32_t(M));
    if (!factors) return;

    const Typeface face;
    const std::string width_text = factor_text(factors->width);
    const int64_t x1 = P + M + S, y1 = y0 + M - T - G;
    // The width factor is written whole or not at all, unlike the length factor, which is clipped
    // pixel by pixel.
    if (x1 + int64_t(face.text_width(width_text, uint32_t(T))) < W && y1 >= 0) {
        face.draw(canvas, x1, y1, width_text, uint32_t(T), kMarkerTextColour);
    }

    // The length factor runs upwards, ending G above the picture.
    const std::string length_text = factor_text(factors->length);
    const int64_t L = face.text_width(length_text, uint32_t(T));
    // The length factor is first drawn level into its own image, with a quarter of the text size
    // as spare height; the width is at least 1 so the image is never empty.
    const int64_t label_w = std::max<int64_t>(1, L), label_h = T + T / 4;
    // Centres the turned strip over the picture: for M = 180 and label_h = 43 it starts 90 - 21 =
    // 69 pixels in.
    const int64_t x2 = P + std::max<int64_t>(0, M / 2 - label_h / 2);
    const int64_t y2 = std::max<int64_t>(0, y0 - L - G);
    RgbImage label = RgbImage::uninitialized(uint32_t(label_w), uint32_t(label_h));
    std::fill(label.samples.begin(), label.samples.end(), uint8_t{255});
    face.draw(label, 0, 0, length_text, uint32_t(T), kMarkerTextColour);
    for (int64_t j = 0; j < label_h; ++j) {
        for (int64_t i = 0; i < label_w; ++i) {
            const uint8_t* src = label.at(uint32_t(i), uint32_t(j));
            // Near-white pixels count as the label's ground and are left out.
            if (src[0] >= 250 && src[1] >= 250 && src[2] >= 250) continue;
            // A quarter turn anticlockwise: text column i becomes a row counted from the bottom.
            // With y0 = 1000, L = 120 and G = 15, y2 is 865, the first column lands on row 984 and
            // the last on 865.
            const int64_t cx = x2 + j, cy = y2 + label_w - 1 - i;
            if (cx >= W || cy >= H) continue;
            uint8_t* dst = canvas.at(uint32_t(cx), uint32_t(cy));
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
}

uint32_t print_direction_marker_reach(uint32_t back_margin_px, uint32_t dpi,
                                      const std::optional<MarkerScaleFactors>& factors) {
    const MarkerLengths m = marker_lengths(dpi);
    // The same margin test as in drawing; the canvas size test there has no counterpart here.
    if (back_margin_px < m.size) return 0;
    int64_t reach = m.pad + m.size;
    if (factors) {
        // Padding 30, size 180, text 120 and gap 15 give 345, the distance from the bottom edge to
        // the label's top row.
        reach += Typeface().text_width(factor_text(factors->length), uint32_t(m.text)) + m.gap;
    }
    return saturate_cast<uint32_t>(double(reach));
}

}  // namespace tvq
