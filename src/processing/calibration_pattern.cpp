/*
 * Renders the calibration sheet into an RGB buffer and provides the text, frame and line-wrapping
 * helpers it is built from. render_calibration_sheet allocates an unfilled image and runs the
 * SheetPainter steps on it in a fixed order: paper() has to be first because it gives every pixel
 * a value, and later layers cover earlier ones. The painter shares one sheet description, one
 * image and one typeface between its steps, and converts millimetres to pixels at the sheet's dpi.
 * Step texts have their placeholders filled, are wrapped into positioned lines and only then
 * drawn.
 */
#include "processing/calibration_pattern.h"

#include <algorithm>
#include <array>

#include "processing/print_direction_marker.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{100, 100, 100};
constexpr Rgb kFooterGrey{110, 110, 110};
constexpr Rgb kGradientTopLeft{220, 195, 160};
constexpr Rgb kGradientBottomRight{130, 165, 175};
constexpr Rgb kCyan{0, 174, 239};
constexpr Rgb kMagenta{236, 0, 140};
constexpr Rgb kYellow{255, 222, 23};
constexpr Rgb kSwatchBlack{45, 42, 42};

// The halo square is 5 x 5: two pixels on each side of the covered one.
constexpr uint32_t kHaloRadius = 2;

// The fields are views of string literals, so nothing here owns memory. Placeholders are replaced
// only in `instruction` and in the first step; in another field they would print as written.
struct SheetTexts {
    std::string_view title;
    std::string_view instruction;
    std::array<std::string_view, 4> steps;
    std::string_view footer;
    std::string_view top_caption;
    std::string_view left_caption;
    std::string_view leading_edge;
};

// Initialized by position, so the order has to follow SheetTexts, here and in kEnglish.
constexpr SheetTexts kGerman{
    "Materialkalibrierung",
    "Bitte Testbild mit Soll-Massen {H} × {W} {U} drucken (Länge × Breite)",
    {"1. Mit 100 % Skalierung drucken (Soll-Mass: {H} × {W} {U}, Länge × Breite)",
     "2. Trocknen lassen (mind. 24 h)", "3. Länge (Lineal links) und Breite (Lineal oben) messen",
     "4. Gemessene Werte in Tolvance unter Einstellungen > Materialkalibrierung eingeben"},
    "Tolvance · Materialkalibrierung",
    "Rollenbreite (Lineal oben)",
    "Rollenlänge (Lineal links)",
    "OBEN — diese Kante zuerst aus dem Drucker",
};

constexpr SheetTexts kEnglish{
    "Material Calibration",
    "Please print this test image at target size {H} × {W} {U} (length × width)",
    {"1. Print at 100 % scale (target: {H} × {W} {U}, length × width)",
     "2. Let dry (at least 24 h)", "3. Measure length (left ruler) and width (top ruler)",
     "4. Enter the measured values in Tolvance under Settings > Material Calibration"},
    "Tolvance · Material Calibration",
    "Roll width (top ruler)",
    "Roll length (left ruler)",
    "TOP — leading edge of the print",
};

// Byte length of the Unicode white-space character at s[i], 0 when there is none.
size_t white_space_at(std::string_view s, size_t i) {
    // Reads past the end give 0, which matches none of the bytes tested below. A sequence cut off
    // at the end of the text therefore counts as no white space.
    const auto b = [&](size_t k) { return i + k < s.size() ? uint8_t(s[i + k]) : uint8_t{0}; };
    const uint8_t b0 = b(0);
    if (b0 == 0x20 || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    if (b0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (b0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
    if (b0 == 0xE2 && b(1) == 0x80) {
        const uint8_t c = b(2);  // U+2000..U+200A, U+2028, U+2029, U+202F
        if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;
    }
    if (b0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

// The words are views into `text` and are valid only as long as its characters are. Moving on one
// byte at a time is fine in UTF-8: continuation bytes (0x80 to 0xBF) never equal the lead bytes
// that white_space_at looks for.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        const size_t space = white_space_at(text, i);
        if (space == 0) {
            ++i;
            continue;
        }
        // Runs of white space give no empty words: in "a  b" the second space is found with i ==
        // start, so only "a" and "b" are kept.
        if (i > start) words.push_back(text.substr(start, i - start));
        i += space;
        start = i;
    }
    if (start < text.size()) words.push_back(text.substr(start));
    return words;
}

// Tick lengths in millimetres: of the millimetre scale by i, of the 1/8-inch scale by n.
double metric_tick_mm(uint32_t i) {
    // The coarsest step is tested first, since 50 is also a multiple of 10 and 5.
    if (i % 50 == 0) return 7.0;
    if (i % 10 == 0) return 5.0;
    if (i % 5 == 0) return 3.0;
    return 1.5;
}

double inch_tick_mm(uint64_t n) {
    // n counts eighths of an inch, so remainder 0 is a whole inch, 4 a half, 2 and 6 quarters. For
    // example n = 12 is 1.5 inches and gets the 5 mm tick.
    switch (n % 8) {
        case 0:
            return 7.0;
        case 4:
            return 5.0;
        case 2:
        case 6:
            return 3.0;
        default:
            return 1.5;
    }
}

// 25.4 mm / 8.
constexpr double kEighthInchMm = 3.175;

// Draws in the order the layers overlap; every length in whole pixels, converted one by one.
class SheetPainter {
  public:
    // Y is computed by px(), which reads sheet_.dpi, so sheet_ must stay declared before Y:
    // members are initialized in order of declaration. The 22 mm leave room for the inch scale on
    // the outer side of the ruler lines; on the top ruler its ticks, numbers and unit reach 15.8
    // mm plus 2 pixels up from the line.
    SheetPainter(const CalibrationSheet& sheet, RgbImage& image)
        : sheet_(sheet),
          image_(image),
          texts_(sheet.english ? kEnglish : kGerman),
          W(image.width),
          H(image.height),
          Y(px(22)) {}

    void paper() {
        if (!sheet_.realistic || W == 0 || H == 0) {
            std::fill(image_.samples.begin(), image_.samples.end(), uint8_t{255});
            return;
        }
        const float span = float(W + H);
        const float a[3] = {float(kGradientTopLeft.r), float(kGradientTopLeft.g),
                            float(kGradientTopLeft.b)};
        const float b[3] = {float(kGradientBottomRight.r), float(kGradientBottomRight.g),
                            float(kGradientBottomRight.b)};
        for (int64_t y = 0; y < H; ++y) {
            uint8_t* p = image_.row(uint32_t(y));
            for (int64_t x = 0; x < W; ++x, p += 3) {
                // t is 0 in the top-left corner and stays just under 1 in the bottom-right one. On
                // a 100 x 100 sheet pixel (50, 50) has t = 0.5 and gets (175, 180, 167), the last
                // channel cut down from 167.5.
                const float t = float(x + y) / span;
                for (int k = 0; k < 3; ++k) {
                    p[k] = uint8_t(std::clamp((1.0f - t) * a[k] + t * b[k], 0.0f, 255.0f));
                }
            }
        }
    }

    void swatches() {
        if (!sheet_.realistic) return;
        const int64_t sw = px(60), sh = px(40);
        // The right and bottom swatches are placed from the far edges, so their positions go
        // negative on small sheets: below about 95 mm of width `right` does, and swatch() then
        // leaves them out.
        const int64_t left = px(50), right = W - px(35) - sw;
        // 40 mm clears the top ruler, whose largest numbers end 35.3 mm plus 2 pixels from the
        // edge.
        const int64_t top = px(40), bottom = H - px(35) - sh;
        swatch(left, top, sw, sh, kCyan);
        swatch(right, top, sw, sh, kMagenta);
        swatch(left, bottom, sw, sh, kYellow);
        swatch(right, bottom, sw, sh, kSwatchBlack);
    }

    void border() { draw_black_frame(image_, 0, 0, W, H, 2); }

    // Centimetres hang below the two-pixel line and inches stand above it, so the two scales never
    // share space.
    void top_ruler() {
        fill_rect(image_, 0, Y, W, Y + 2, kBlack);
        const uint32_t width = sheet_.width_mm;
        if (width >= 2) {
            // Marks 0 and `width` are left out, as they fall on the sheet's own edges.
            for (uint32_t i = 1; i < width; ++i) {
                // Each mark is converted from its full distance, so rounding does not add up along
                // the ruler: at 150 dpi mark 10 belongs at 59.06 pixels, while ten steps of a
                // rounded 6 would end at 60.
                const int64_t x = px(i), tick = px(metric_tick_mm(i));
                // A tick is two pixels wide and covers x - 1 and x, which puts its middle exactly
                // on the mark. The lower limit matters only where x rounds to 0.
                const int64_t c0 = std::max<int64_t>(x - 1, 0);
                fill_rect(image_, c0, Y + 2, c0 + 2, Y + 2 + tick, kBlack);
                if (i % 10 != 0) continue;
                const uint32_t size = font(i % 50 == 0 ? 5.5 : 3.5);
                const std::string number = uint_text(i / 10);
                const int64_t tw = measure(number, size);
                text(x - tw / 2, Y + 2 + tick + px(0.8), number, size, kBlack, halo());
            }
        }
        // Placed below the longest tick and the largest number (7 + 0.8 + 5.5 mm), so the unit
        // cannot run into the scale.
        text(px(1), Y + 2 + px(7) + px(5.5) + px(0.8) + 2, "cm", font(3.5), kGrey, halo());
        if (width >= 4) {
            // Multiplying n keeps the positions free of summed error. A width of 100 mm ends at n
            // = 31 (98.425 mm), with the numbers 1, 2 and 3 at n = 8, 16 and 24.
            for (uint64_t n = 1; double(n) * kEighthInchMm < double(width); ++n) {
                const int64_t x = px(double(n) * kEighthInchMm), tick = px(inch_tick_mm(n));
                const int64_t c0 = std::max<int64_t>(x - 1, 0);
                fill_rect(image_, c0, std::max<int64_t>(Y - tick, 0), c0 + 2, Y, kBlack);
                if (n % 8 != 0) continue;
                const uint32_t size = font(4.5);
                const std::string number = uint_text(n / 8);
                const int64_t tw = measure(number, size);
                text(x - tw / 2, Y - (tick + px(0.8) + px(4.5)), number, size, kBlack, halo());
            }
        }
        text(px(1), Y - (px(0.8) + px(3.5) + px(7) + px(4.5)) - 2, "in", font(3.5), kGrey, halo());
    }

    // The top ruler with its axes swapped: Y is now a column, centimetres go to the right of the
    // line and inches to the left.
    void left_ruler() {
        fill_rect(image_, Y, 0, Y + 2, H, kBlack);
        const uint32_t height = sheet_.height_mm;
        if (height >= 2) {
            for (uint32_t i = 1; i < height; ++i) {
                const int64_t y = px(i), tick = px(metric_tick_mm(i));
                const int64_t r0 = std::max<int64_t>(y - 1, 0);
                fill_rect(image_, Y + 2, r0, Y + 2 + tick, r0 + 2, kBlack);
                if (i % 10 != 0) continue;
                const uint32_t size = font(i % 50 == 0 ? 5.5 : 3.5);
                // `size` is the height of the text, so half of it centres the number on its tick
                // without measuring.
                text(Y + 2 + tick + px(1), y - int64_t(size) / 2, uint_text(i / 10), size, kBlack,
                     halo());
            }
        }
        if (height >= 4) {
            for (uint64_t n = 1; double(n) * kEighthInchMm < double(height); ++n) {
                const int64_t y = px(double(n) * kEighthInchMm), tick = px(inch_tick_mm(n));
                const int64_t r0 = std::max<int64_t>(y - 1, 0);
                fill_rect(image_, std::max<int64_t>(Y - tick, 0), r0, Y, r0 + 2, kBlack);
                if (n % 8 != 0) continue;
                const uint32_t size = font(4.5);
                const std::string number = uint_text(n / 8);
                const int64_t tw = measure(number, size);
                // Subtracting the measured width aligns the numbers on the right, each ending 1 mm
                // before its tick.
                text(Y - tick - px(1) - tw, y - px(4.5) / 2, number, size, kBlack, halo());
            }
        }
    }

    void captions() {
        const uint32_t note = font(3.5), caption = font(4.5);
        text((W - measure(texts_.leading_edge, note)) / 2, px(2), texts_.leading_edge, note, kGrey,
             halo());
        text((W - measure(texts_.top_caption, caption)) / 2, px(2) + px(3.5) + px(0.5),
             texts_.top_caption, caption, kBlack, halo());
        left_caption(caption);
    }

    void marker() {
        // 18 % of the shorter side, capped at 24 mm: a 100 x 200 mm sheet gets 18 mm, and the cap
        // takes over from about 133 mm.
        const double size_mm = std::min({0.18 * sheet_.width_mm, 0.18 * sheet_.height_mm, 24.0});
        const int64_t s = px(size_mm), m = px(8);
        // Guarantees more than the 8 mm margin on the far sides too, so H - s - m is positive when
        // it is cast to unsigned below.
        if (s < 1 || W <= s + 2 * m || H <= s + 2 * m) return;
        paste_print_direction_image(image_, uint32_t(m), uint32_t(H - s - m), uint32_t(s));
    }

    void instruction_box() {
        // 78 % of the width, held between 170 and 220 mm: 200 mm gives 170, 250 gives 195 and 300
        // gives 220.
        const double box_mm = std::min(std::max(0.78 * sheet_.width_mm, 170.0), 220.0);
        const int64_t bw = px(box_mm), bh = px(110);
        // On a sheet smaller than the box the offset stays 0, so the box starts at the edge and
        // its far side is clipped.
        const int64_t bx = std::max<int64_t>(W - bw, 0) / 2;
        const int64_t by = std::max<int64_t>(H - bh, 0) / 2;
        fill_rect(image_, bx, by, bx + bw, by + bh, kWhite);
        // At least one pixel, because 0.3 mm rounds to 0 at very low resolutions.
        draw_black_frame(image_, bx, by, bw, bh, std::max<int64_t>(px(0.3), 1));
        const int64_t cx = bx + bw / 2;
        const auto fill = [&](std::string_view t) {
            return fill_sheet_placeholders(t, sheet_.width_text, sheet_.height_text,
                                           sheet_.unit_text);
        };

        const uint32_t title = font(6.5);
        const int64_t title_top = by + px(5.5);
        centred(cx, title_top, texts_.title, title, kBlack);

        const uint32_t instruction = font(5.2);
        const int64_t instruction_top = title_top + px(6.5) + px(3);
        centred(cx, instruction_top, fill(texts_.instruction), instruction, kBlack);

        const uint32_t step = font(4.2);
        const int64_t x0 = bx + px(5.5);
        // Leaves 5.5 mm free on both sides. The limit comes before the cast, which would turn a
        // negative width into a huge one.
        const auto wrap_width = uint32_t(std::max<int64_t>(bw - 2 * px(5.5), 0));
        std::vector<std::string> steps;
        for (size_t k = 0; k < texts_.steps.size(); ++k) {
            steps.push_back(k == 0 ? fill(texts_.steps[k]) : std::string(texts_.steps[k]));
        }
        // The first step starts 24.7 mm below the top of the box and each line takes 5.6 mm. The
        // footer is placed from the bottom edge, at 100.3 mm, so 13 wrapped lines fit above it;
        // longer texts or more steps need a taller box.
        int64_t line_top = instruction_top + px(5.2) + px(4.5);
        for (const SheetLine& line : sheet_step_lines(face_, steps, step, wrap_width, x0)) {
            text(line.x, line_top, line.text, step, kBlack, false);
            line_top += px(5.6);
        }

        const uint32_t footer = font(4.2);
        centred(cx, by + bh - px(5.5) - px(4.2), texts_.footer, footer, kFooterGrey);
    }

  private:
    // Sums of lengths are formed in 64 bits from the rounded lengths.
    int64_t px(double mm) const { return tvq::px(mm, double(sheet_.dpi)); }
    // A font's pixel size: its ascender-to-descender height.
    uint32_t font(double mm) const { return tvq::px(mm, double(sheet_.dpi)); }
    bool halo() const { return sheet_.realistic; }
    int64_t measure(std::string_view t, uint32_t size) const {
        return measure_sheet_text(face_, t, size);
    }
    void text(int64_t x, int64_t y, std::string_view t, uint32_t size, Rgb colour, bool halo) {
        draw_sheet_text(image_, face_, x, y, t, size, colour, halo);
    }
    void centred(int64_t cx, int64_t top, std::string_view t, uint32_t size, Rgb colour) {
        text(cx - measure(t, size) / 2, top, t, size, colour, false);
    }

    void swatch(int64_t x, int64_t y, int64_t w, int64_t h, Rgb colour) {
        // Drops a swatch that would start outside the sheet instead of drawing a cut-off piece of
        // it.
        if (x < 0 || y < 0) return;
        fill_rect(image_, x, y, x + w, y + h, colour);
    }

    // Drawn upright on a white strip, then turned a quarter turn counter-clockwise onto the
    // sheet so that it reads from bottom to top; only the letters are copied.
    void left_caption(uint32_t size) {
        const std::string_view caption = texts_.left_caption;
        // At least 1, so that the strip always has a column to draw on.
        const int64_t w = std::max<int64_t>(measure(caption, size), 1);
        const int64_t rows = px(4.5) + px(2);
        RgbImage strip = RgbImage::uninitialized(uint32_t(w), uint32_t(rows));
        // White also serves as the mark for "no letter here" in the copy below, so the strip must
        // be filled before the text is drawn.
        std::fill(strip.samples.begin(), strip.samples.end(), uint8_t{255});
        draw_sheet_text(strip, face_, 0, 0, caption, size, kBlack, halo());
        const int64_t left = px(2), top = std::max<int64_t>(H - w, 0) / 2;
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t sx = left + r;
            // Columns only grow with r, so once one is past the right edge the rest are too.
            if (sx >= W) break;
            for (int64_t c = 0; c < w; ++c) {
                const uint8_t* s = strip.at(uint32_t(c), uint32_t(r));
                // Soft letter edges darker than this are copied with the grey they got on the
                // white strip.
                if (s[0] >= 250 && s[1] >= 250 && s[2] >= 250) continue;
                // The strip's first column lands lowest: with top = 50 and w = 100, c = 0 goes to
                // row 149 and c = 99 to row 50.
                const int64_t sy = top + w - 1 - c;
                // Skips instead of stopping, because sy falls as c grows and later columns can
                // still be on the sheet.
                if (sy >= H) continue;
                uint8_t* d = image_.at(uint32_t(sx), uint32_t(sy));
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }

    // Held by reference: the sheet and the image must outlive the painter, and the image must keep
    // its size, since W and H are read once.
    const CalibrationSheet& sheet_;
    RgbImage& image_;
    const SheetTexts& texts_;
    const Typeface face_;
    // Signed 64-bit, so that differences such as W - bw can go negative and be tested instead of
    // wrapping.
    const int64_t W, H;
    // The ruler lines' first row (top ruler) and column (left ruler).
    const int64_t Y;
};

}  // namespace

RgbImage render_calibration_sheet(const CalibrationSheet& sheet) {
    const double dpi = double(sheet.dpi);
    RgbImage image = RgbImage::uninitialized(px(sheet.width_mm, dpi), px(sheet.height_mm, dpi));
    SheetPainter paint(sheet, image);
    paint.paper();
    paint.swatches();
    paint.border();
    paint.top_ruler();
    paint.left_ruler();
    paint.captions();
    paint.marker();
    // Comes last so that its white ground covers whatever rulers, captions or swatches reach under
    // the box on a small sheet; drawn earlier, they would run through the instructions.
    paint.instruction_box();
    return image;
}

void draw_sheet_text(RgbImage& image, const Typeface& face, int64_t x, int64_t y,
                     std::string_view text, uint32_t size, Rgb colour, bool halo) {
    // The halo of the whole text goes down before any letter, otherwise the white squares of one
    // letter would erase parts of its neighbours.
    if (halo) face.draw_halo(image, x, y, text, size, kWhite, kHaloRadius);
    face.draw(image, x, y, text, size, colour);
}

uint32_t measure_sheet_text(const Typeface& face, std::string_view text, uint32_t size) {
    return text.empty() ? 0 : face.text_width(text, size);
}

void draw_black_frame(RgbImage& image, int64_t x, int64_t y, int64_t width, int64_t height,
                      int64_t thickness) {
    if (width <= 0 || height <= 0 || thickness <= 0) return;
    const int64_t t = thickness;
    // Each band is limited to the rectangle, so a frame thicker than its box fills it and no more:
    // height 3 with thickness 5 paints 3 rows. The bands overlap in the corners, which makes no
    // difference in a single colour.
    fill_rect(image, x, y, x + width, y + std::min(t, height), kBlack);
    fill_rect(image, x, y + height - std::min(t, height), x + width, y + height, kBlack);
    fill_rect(image, x, y, x + std::min(t, width), y + height, kBlack);
    fill_rect(image, x + width - std::min(t, width), y, x + width, y + height, kBlack);
}

std::string fill_sheet_placeholders(std::string_view text, std::string_view width_text,
                                    std::string_view height_text, std::string_view unit_text) {
    // Builds a new string and searches only the old one, so an inserted text that contains the key
    // is not replaced again and cannot loop. `key` must not be empty, or `from` would never
    // advance.
    const auto replace_all = [](std::string s, std::string_view key, std::string_view by) {
        std::string out;
        out.reserve(s.size());
        size_t from = 0;
        for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, from)) {
            out.append(s, from, at - from);
            out.append(by);
            from = at + key.size();
        }
        out.append(s, from, std::string::npos);
        return out;
    };
    std::string out = replace_all(std::string(text), "{W}", width_text);
    out = replace_all(std::move(out), "{H}", height_text);
    return replace_all(std::move(out), "{U}", unit_text);
}

std::vector<std::string> wrap_sheet_text(const Typeface& face, std::string_view text, uint32_t size,
                                         uint32_t wrap_width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string_view word : words_of(text)) {
        // The first word of a line is taken without measuring. That gives an overlong word its own
        // line and keeps empty lines out of the result.
        if (line.empty()) {
            line = word;
            continue;
        }
        std::string joined = line + " " + std::string(word);
        // Measures the joined line as a whole, because kerning and rounding up make the sum of
        // single word widths differ from it.
        if (measure_sheet_text(face, joined, size) <= wrap_width) {
            line = std::move(joined);
        } else {
            lines.push_back(std::move(line));
            line = word;
        }
    }
    // The loop stores a line only when the next word does not fit, so the last one is still
    // pending here. A blank text gives no lines.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<SheetLine> sheet_step_lines(const Typeface& face, std::span<const std::string> steps,
                                        uint32_t size, uint32_t wrap_width, int64_t x0) {
    // One indent for all steps, whatever their own number, so that continuation lines share a left
    // edge.
    const int64_t indent = measure_sheet_text(face, "4. ", size);
    std::vector<SheetLine> lines;
    for (const std::string& step : steps) {
        bool first = true;
        for (std::string& line : wrap_sheet_text(face, step, size, wrap_width)) {
            // The wrapped lines belong to a temporary that lives until the loop ends, so their
            // text can be moved out.
            lines.push_back(SheetLine{first ? x0 : x0 + indent, std::move(line)});
            first = false;
        }
    }
    return lines;
}

}  // namespace tvq
