#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "utils/image.h"

namespace tvq {

// The scale factors of the active calibration that the marker prints beside its picture.
struct MarkerScaleFactors {
    double length = 1.0;
    double width = 1.0;
};

// The print-direction picture (1021 x 1021, black line art on transparency), decoded once per
// process and shared read-only.
const RgbaImage& print_direction_marker_image();

// Blends the picture, scaled to `width` x `width` with Lanczos3, with its top-left at (x, y).
// Width 0 draws nothing; so does a width beyond 16384 pixels, larger than any sheet.
void paste_print_direction_image(RgbImage& canvas, uint32_t x, uint32_t y, uint32_t width);

// Marks the bottom-left corner of the finished sheet's back margin with the picture and, when
// given, the length factor written upwards above it and the width factor beside it.
void draw_print_direction_marker(RgbImage& canvas, uint32_t back_margin_px, uint32_t dpi,
                                 const std::optional<MarkerScaleFactors>& factors);

// How far up from the sheet's bottom edge the marker reaches, with the length factor written
// above it when factors are given; 0 when the back margin is too narrow for it.
uint32_t print_direction_marker_reach(uint32_t back_margin_px, uint32_t dpi,
                                      const std::optional<MarkerScaleFactors>& factors);

// The marker texts: the embedded font's measure and rendering in grey (55, 55, 55).
uint32_t marker_text_width(std::string_view text, uint32_t size);
void draw_marker_text(RgbImage& canvas, int32_t x, int32_t y, std::string_view text, uint32_t size);

}  // namespace tvq
