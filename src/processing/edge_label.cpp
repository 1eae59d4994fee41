/*
 * Builds a one-line caption from the configured fields and stamps it in black onto one side of the
 * canvas. The entry without a date fetches the current one and hands over to the dated version,
 * which joins the text, sizes the font and works out where the turned label lies. It then renders
 * only the visible window, still upright, and copies its dark pixels through the turn. Positions
 * are signed 64-bit values, so differences may go negative before they are clamped.
 */
#include "processing/edge_label.h"

#include <algorithm>

#include "processing/text.h"
#include "utils/ids.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr std::string_view kSeparator = "  |  ";

// Near-white pixels count as blank and leave the canvas showing: 250, 250, 250 is skipped, while
// 249 in one channel is enough to be copied.
bool is_background(const uint8_t* p) {
    return p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
}

}  // namespace

std::string edge_label_text(const EdgeLabelConfig& config, std::string_view file_name,
                            std::string_view size_text, std::string_view dpi_text,
                            std::string_view date) {
    std::string out;
    // Remembers that a part was added instead of testing `out`, so an empty file name followed by
    // a date still puts the separator before the date.
    bool any = false;
    auto add = [&](std::string_view part) {
        if (any) out.append(kSeparator);
        out.append(part);
        any = true;
    };
    for (const EdgeLabelField field : config.fields) {
        switch (field) {
            case EdgeLabelField::FileName:
                add(file_name);
                break;
            case EdgeLabelField::Date:
                add(date);
                break;
            case EdgeLabelField::Format:
                add(size_text);
                break;
            case EdgeLabelField::DpiInfo:
                add(dpi_text);
                break;
            case EdgeLabelField::Photographer:
                if (!config.photographer_name.empty()) add(config.photographer_name);
                break;
            case EdgeLabelField::CustomText:
                if (!config.custom_text.empty()) add(config.custom_text);
                break;
            case EdgeLabelField::PanelDiagram:
                break;
        }
    }
    return out;
}

uint32_t edge_label_font_size(uint32_t back_margin_px, uint32_t dpi) {
    // 11 pt at 72 points to the inch: 300 dpi gives 45.8, so 46 pixels. With a back margin of 40
    // pixels, 80 % of it is 32, which wins.
    const uint32_t points_11 = round_saturate<uint32_t>(11.0 * dpi / 72.0);
    // At 5 dpi 11 pt rounds to 1, and the cap below would let that through, so the lower bound is
    // settled first.
    if (points_11 < 2) return 2;
    return std::min(std::max(2u, round_saturate<uint32_t>(0.8 * back_margin_px)), points_11);
}

void draw_edge_label(RgbImage& canvas, uint32_t back_margin_px, uint32_t frame_px,
                     uint32_t overlap_px, uint32_t dpi, const EdgeLabelConfig& config,
                     std::string_view file_name, std::string_view size_text,
                     std::string_view dpi_text) {
    // Tested here as well as in the dated version, so that no date is fetched for a label that
    // will not be drawn.
    if (!config.enabled || config.fields.empty()) return;
    draw_edge_label_dated(canvas, back_margin_px, frame_px, overlap_px, dpi, config, file_name,
                          size_text, dpi_text, local_date_text());
}

void draw_edge_label_dated(RgbImage& canvas, uint32_t back_margin_px, uint32_t frame_px,
                           uint32_t overlap_px, uint32_t dpi, const EdgeLabelConfig& config,
                           std::string_view file_name, std::string_view size_text,
                           std::string_view dpi_text, std::string_view date) {
    if (!config.enabled || config.fields.empty()) return;
    const std::string text = edge_label_text(config, file_name, size_text, dpi_text, date);
    if (text.empty()) return;

    const Typeface face;
    const int64_t font = edge_label_font_size(back_margin_px, dpi);
    // m1 is at least 1, so a label on the top or left keeps off the outermost pixel even at a very
    // low resolution.
    const int64_t m1 = std::max(1u, px(1.0, dpi)), m3 = px(3.0, dpi), m5 = px(5.0, dpi);
    const int64_t edge = m1 + m3;
    const int64_t fb = int64_t(back_margin_px) + frame_px;
    const int64_t inset = int64_t(overlap_px) + back_margin_px + m3;
    const int64_t W = canvas.width, H = canvas.height;

    // The label before turning: the text on white with 2 pixels all round.
    const int64_t label_w = int64_t(face.text_width(text, uint32_t(font))) + 4;
    const int64_t label_h = font + 4;
    const bool sideways =
        config.position == EdgeLabelPosition::Left || config.position == EdgeLabelPosition::Right;
    // The turned label's box on the canvas; a quarter turn swaps width and height.
    const int64_t w = sideways ? label_h : label_w, h = sideways ? label_w : label_h;

    const int64_t avail_x = std::max<int64_t>(0, W - 2 * fb - 2 * m5);
    const int64_t avail_y = std::max<int64_t>(0, H - 2 * fb - 2 * m5);
    // Start of the label along its side. Left and Right are the low and high ends of the canvas
    // axis, moved in by the inset. Center ignores the inset and falls back to the start of the
    // room when the text is too long. With extent 1000, fb 100, m5 20 and size 200, the room is
    // 760 and Center gives 120 + 280 = 400.
    auto aligned = [&](int64_t extent, int64_t avail, int64_t size) -> int64_t {
        switch (config.alignment) {
            case EdgeLabelAlignment::Left:
                return fb + m5 + inset;
            case EdgeLabelAlignment::Center:
                return fb + m5 + std::max<int64_t>(0, avail - size) / 2;
            case EdgeLabelAlignment::Right:
                return std::max<int64_t>(0, extent - fb - m5 - inset - size);
        }
        return 0;
    };
    int64_t x = 0, y = 0;
    switch (config.position) {
        case EdgeLabelPosition::Top:
            x = aligned(W, avail_x, w);
            y = edge;
            break;
        case EdgeLabelPosition::Bottom:
            x = aligned(W, avail_x, w);
            y = std::max<int64_t>(0, H - edge - h);
            break;
        case EdgeLabelPosition::Left:
            x = edge;
            y = aligned(H, avail_y, h);
            break;
        case EdgeLabelPosition::Right:
            x = std::max<int64_t>(0, W - edge - w);
            y = aligned(H, avail_y, h);
            break;
    }
    // Only the part of the label that lands on the canvas is rendered, so a text far longer
    // than the band costs no more than the band itself.
    const int64_t vis_w = std::min(w, W - x), vis_h = std::min(h, H - y);
    // On a small canvas x or y can lie past the far edge; the visible size is then zero or
    // negative.
    if (vis_w <= 0 || vis_h <= 0) return;
    // The visible window in label coordinates (i along the text, j across it).
    int64_t i0 = 0, i1 = label_w, j0 = 0, j1 = label_h;
    switch (config.position) {
        case EdgeLabelPosition::Top:
        case EdgeLabelPosition::Bottom:  // turned 180: canvas (x + w-1-i, y + h-1-j)
            // The half turn puts the end of the text at the low x, so a cut at the canvas's right
            // edge drops the beginning: with label_w 500 and 300 columns visible, i runs from 200
            // to 499.
            i0 = label_w - vis_w;
            j0 = label_h - vis_h;
            break;
        case EdgeLabelPosition::Left:  // 90 counter-clockwise: canvas (x + j, y + label_w-1-i)
            // The text runs upwards here, so rows lost at the bottom are its beginning, while
            // columns lost on the right are the highest j.
            j1 = vis_w;
            i0 = label_w - vis_h;
            break;
        case EdgeLabelPosition::Right:  // 90 clockwise: canvas (x + label_h-1-j, y + i)
            // The text runs downwards here, so its end is lost at the bottom; cx falls as j grows,
            // so columns lost on the right are the lowest j.
            j0 = label_h - vis_w;
            i1 = vis_h;
            break;
    }
    RgbImage window = RgbImage::uninitialized(uint32_t(i1 - i0), uint32_t(j1 - j0));
    // The buffer starts with arbitrary samples, and whatever is not near white would be copied to
    // the canvas.
    std::fill(window.samples.begin(), window.samples.end(), uint8_t{255});
    // The text starts 2 pixels inside the label; less the window's start this can be negative, and
    // the text then begins outside the window.
    face.draw(window, 2 - i0, 2 - j0, text, uint32_t(font), Rgb{0, 0, 0});

    // The window limits chosen above keep each cx and cy on the canvas, so this loop needs no
    // bounds check of its own.
    for (int64_t j = j0; j < j1; ++j) {
        for (int64_t i = i0; i < i1; ++i) {
            const uint8_t* src = window.at(uint32_t(i - i0), uint32_t(j - j0));
            if (is_background(src)) continue;
            int64_t cx = 0, cy = 0;
            switch (config.position) {
                case EdgeLabelPosition::Top:
                case EdgeLabelPosition::Bottom:
                    cx = x + label_w - 1 - i;
                    cy = y + label_h - 1 - j;
                    break;
                case EdgeLabelPosition::Left:
                    cx = x + j;
                    cy = y + label_w - 1 - i;
                    break;
                case EdgeLabelPosition::Right:
                    cx = x + label_h - 1 - j;
                    cy = y + i;
                    break;
            }
            uint8_t* dst = canvas.at(uint32_t(cx), uint32_t(cy));
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
}

}  // namespace tvq
