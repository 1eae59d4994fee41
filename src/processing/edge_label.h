#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/edge_label_config.h"
#include "utils/image.h"

namespace tvq {

// The label's text: one part per field in the configured order, joined by "  |  ". The file
// name, size and resolution texts are taken even when empty; an empty photographer or custom
// text is left out; the panel diagram gives no text. Empty when nothing was collected.
std::string edge_label_text(const EdgeLabelConfig& config, std::string_view file_name,
                            std::string_view size_text, std::string_view dpi_text,
                            std::string_view date);

// Draws the edge label in the back margin: black text on the chosen side, turned to read
// from the back of the frame (180 degrees on the top and bottom, 90 on the sides).
// `back_margin_px`, `frame_px` and `overlap_px` are pixels at `dpi`.
void draw_edge_label(RgbImage& canvas, uint32_t back_margin_px, uint32_t frame_px,
                     uint32_t overlap_px, uint32_t dpi, const EdgeLabelConfig& config,
                     std::string_view file_name, std::string_view size_text,
                     std::string_view dpi_text);

// As draw_edge_label, with the date given.
void draw_edge_label_dated(RgbImage& canvas, uint32_t back_margin_px, uint32_t frame_px,
                           uint32_t overlap_px, uint32_t dpi, const EdgeLabelConfig& config,
                           std::string_view file_name, std::string_view size_text,
                           std::string_view dpi_text, std::string_view date);

// The label's font size in pixels: 11 pt at `dpi`, at most 80 % of the back margin, at least 2.
uint32_t edge_label_font_size(uint32_t back_margin_px, uint32_t dpi);

}  // namespace tvq
