#include "commands/export/triptych_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "utils/numbers.h"

namespace tvq {

CropRect triptych_centered_crop(uint32_t source_width, uint32_t source_height, double width_mm,
                                double height_mm) {
    if (!(width_mm > 0) || !(height_mm > 0) || !std::isfinite(width_mm / height_mm)) return {};
    uint32_t w = source_width, h = source_height;
    if (double(source_width) / double(source_height) > width_mm / height_mm) {
        w = std::min(round_saturate<uint32_t>(source_height * width_mm / height_mm), source_width);
    } else {
        h = std::min(round_saturate<uint32_t>(source_width * height_mm / width_mm), source_height);
    }
    return CropRect{(source_width - w) / 2, (source_height - h) / 2, w, h};
}

uint32_t triptych_panel_count(const TriptychConfig& triptych) {
    return std::clamp(triptych.panel_count, kMinTriptychPanels, kMaxTriptychPanels);
}

std::vector<TriptychPanel> triptych_panel_layout(const CanvasConfig& canvas,
                                                 const TriptychConfig& triptych,
                                                 uint32_t crop_width_px) {
    const uint32_t n = triptych_panel_count(triptych);
    const double row_mm = canvas.width_mm;
    const double face_mm = (row_mm - double(n - 1) * triptych.gap_mm) / double(n);
    const uint64_t gap_px = round_saturate<uint32_t>(triptych.gap_mm / row_mm * crop_width_px);
    const uint64_t panel_px = round_saturate<uint32_t>(face_mm / row_mm * crop_width_px);

    std::vector<TriptychPanel> panels;
    panels.reserve(n);
    uint64_t x = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t remaining = x < crop_width_px ? crop_width_px - x : 0;
        TriptychPanel p;
        p.width_mm = face_mm;
        p.height_mm = canvas.height_mm;
        p.offset_mm = i < triptych.offsets_mm.size() ? triptych.offsets_mm[i] : 0.0;
        p.index = i;
        p.x_px = uint32_t(std::min<uint64_t>(x, UINT32_MAX));
        p.width_px = uint32_t(std::min(panel_px, remaining));
        panels.push_back(p);
        x += gap_px + p.width_px;
    }
    return panels;
}

std::vector<RgbImage> cut_triptych_panels(const RgbImage& source, uint32_t crop_x, uint32_t crop_y,
                                          uint32_t crop_width, uint32_t crop_height,
                                          const std::vector<TriptychPanel>& panels) {
    std::vector<RgbImage> out;
    out.reserve(panels.size());
    for (const TriptychPanel& p : panels) {
        const uint32_t x = std::min(p.x_px, crop_width);
        const uint32_t w = std::min(std::max(p.width_px, 1u), crop_width - x);
        RgbImage img = RgbImage::uninitialized(w, crop_height);
        const size_t row_bytes = size_t(w) * 3;
        if (row_bytes != 0) {
            for (uint32_t y = 0; y < crop_height; ++y)
                std::memcpy(img.row(y), source.at(crop_x + x, crop_y + y), row_bytes);
        }
        out.push_back(std::move(img));
    }
    return out;
}

std::vector<RgbImage> crop_triptych_panels(const RgbImage& cropped,
                                           const std::vector<TriptychPanel>& panels) {
    return cut_triptych_panels(cropped, 0, 0, cropped.width, cropped.height, panels);
}

}  // namespace tvq
