#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "utils/image.h"

namespace tvq {

// The embedded font (Roboto Regular), unhinted, at the exact scale size / (ascender -
// descender) pixels per font unit: a text of size P spans P pixels from the ascender line to
// the descender line, and its baseline lies 1900 / 2400 x P below its top.
class Typeface {
  public:
    // Parses the embedded font; a font that does not parse is a broken build and aborts.
    Typeface();
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Sum of the advances (and pair kerning) of the text at `size`, rounded up to a pixel.
    uint32_t text_width(std::string_view utf8, uint32_t size) const;

    // Blends the text with its top-left at (x, y) in `colour`: each pixel whose coverage
    // exceeds 0.01 becomes old x (1 - a) + colour x a. Parts outside the image are skipped.
    void draw(RgbImage& image, int64_t x, int64_t y, std::string_view utf8, uint32_t size,
              Rgb colour) const;

    // Paints a square of (2 x radius + 1) pixels in `colour` centred on every pixel of the
    // text (placed as draw places it) whose coverage exceeds 0.05, also where that pixel lies
    // just outside the image: the halo that keeps a text legible on a busy background.
    void draw_halo(RgbImage& image, int64_t x, int64_t y, std::string_view utf8, uint32_t size,
                   Rgb colour, uint32_t radius) const;

  private:
    struct Face;
    std::unique_ptr<Face> face_;
};

// One-shot forms for callers that draw a single text.
void draw_text(RgbImage& image, uint32_t x, uint32_t y, std::string_view utf8, uint32_t size,
               Rgb colour);
uint32_t text_width(std::string_view utf8, uint32_t size);

}  // namespace tvq
