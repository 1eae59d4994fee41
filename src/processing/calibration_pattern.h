#pragma once

// The calibration test sheet: an image of exactly known size that the user prints on a
// material, measures and turns into a calibration profile. The image's width runs across the
// roll (top ruler), its height along the roll (left ruler); the top edge leaves the printer
// first.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "processing/text.h"
#include "utils/image.h"

namespace tvq {

struct CalibrationSheet {
    uint32_t width_mm = 0;   // across the roll
    uint32_t height_mm = 0;  // along the roll
    uint32_t dpi = 150;
    // Over a coloured gradient with four colour swatches, ruler texts with a white halo;
    // otherwise on white paper.
    bool realistic = false;
    bool english = false;
    // What "{W}", "{H}" and "{U}" stand for in the instruction line and the first step.
    std::string width_text;
    std::string height_text;
    std::string unit_text;
};

// The sheet, px(width_mm) x px(height_mm) pixels at sheet.dpi. The caller checks that its
// buffer (width x height x 3 bytes) can be had: an allocation that fails throws bad_alloc.
RgbImage render_calibration_sheet(const CalibrationSheet& sheet);

// One line of text with its top-left at (x, y) in the built-in font. With `halo`, every pixel
// the text covers by more than 0.05 first paints a white 5 x 5 square centred on it.
void draw_sheet_text(RgbImage& image, const Typeface& face, int64_t x, int64_t y,
                     std::string_view text, uint32_t size, Rgb colour, bool halo);

// Width in whole pixels (advances and kerning, rounded up); 0 for an empty text.
uint32_t measure_sheet_text(const Typeface& face, std::string_view text, uint32_t size);

// A black frame `thickness` pixels thick inside the rectangle, clipped to the image.
void draw_black_frame(RgbImage& image, int64_t x, int64_t y, int64_t width, int64_t height,
                      int64_t thickness);

// Every "{W}" replaced by the width text, then every "{H}" by the height text, then every
// "{U}" by the unit text.
std::string fill_sheet_placeholders(std::string_view text, std::string_view width_text,
                                    std::string_view height_text, std::string_view unit_text);

// A text cut into lines no wider than `wrap_width` at its (Unicode) white space, the words of
// a line joined by single spaces; a word wider than the width alone still gets its own line.
std::vector<std::string> wrap_sheet_text(const Typeface& face, std::string_view text, uint32_t size,
                                         uint32_t wrap_width);

// The numbered steps as lines of the instruction box, top to bottom: each step wrapped on its
// own, its first line at x0, its further lines indented by the width of "4. ".
struct SheetLine {
    int64_t x = 0;
    std::string text;
};
std::vector<SheetLine> sheet_step_lines(const Typeface& face, std::span<const std::string> steps,
                                        uint32_t size, uint32_t wrap_width, int64_t x0);

}  // namespace tvq
