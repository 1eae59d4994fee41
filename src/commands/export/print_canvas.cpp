#include "commands/export/print_canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "processing/wrap.h"

namespace tvq {
namespace {

constexpr uint8_t kWhite[3] = {255, 255, 255};

// White everywhere outside the wrapped picture, whose rectangle the wrap writes itself; rows
// spread over the pool, so a new sheet's pages are first touched on every thread.
void fill_margins(RgbImage& canvas, uint32_t inner_x, uint32_t inner_y, uint32_t inner_w,
                  uint32_t inner_h) {
    wrap_detail::for_rows(canvas.height, [&](uint64_t y) {
        uint8_t* row = canvas.row(uint32_t(y));
        if (y < inner_y || y >= uint64_t(inner_y) + inner_h) {
            std::memset(row, 255, canvas.stride());
            return;
        }
        wrap_detail::fill_pixels(row, inner_x, kWhite);
        const uint32_t right = inner_x + inner_w;
        wrap_detail::fill_pixels(row + size_t(right) * 3, canvas.width - right, kWhite);
    });
}

}  // namespace

RgbImage compose_print_canvas(const RgbImage& picture, const WrapMethod& wrap,
                              const ExportGeometry& g, uint32_t feather) {
    RgbImage canvas = RgbImage::uninitialized(g.canvas_width, g.canvas_height);
    const uint32_t inner = g.back_px;
    fill_margins(canvas, inner, inner, picture.width + 2 * g.border, picture.height + 2 * g.border);
    wrap_into(WrapTarget{canvas, inner, inner}, picture, wrap, g.wrap_px, feather);
    return canvas;
}

namespace {

// The sheet with the picture put in place by `place_picture` (given the target at the picture's
// corner), then the wrap around it and the white margins around all.
template <typename PlacePicture>
RgbImage sheet_around_picture(const WrapMethod& wrap, const ExportGeometry& g, uint32_t feather,
                              PlacePicture&& place_picture) {
    RgbImage canvas = RgbImage::uninitialized(g.canvas_width, g.canvas_height);
    const uint32_t inner = g.back_px;
    const uint32_t at = inner + g.border;
    place_picture(ImageTarget{canvas, at, at});
    wrap_into(WrapTarget{canvas, inner, inner},
              region_view(canvas, at, at, g.target_width, g.target_height), wrap, g.wrap_px,
              feather);
    fill_margins(canvas, inner, inner, g.target_width + 2 * g.border,
                 g.target_height + 2 * g.border);
    return canvas;
}

}  // namespace

RgbImage compose_print_sheet(RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& g, uint32_t feather,
                             const std::function<void()>& resampled,
                             const std::function<void(uint32_t)>& wait_rows) {
    return sheet_around_picture(wrap, g, feather, [&](const ImageTarget& target) {
        // Only the picture's rows are touched while the source is still held.
        resample_into_releasing(target, source, region, g.target_width, g.target_height,
                                ResampleFilter::Lanczos3, wait_rows);
        if (resampled) resampled();
    });
}

RgbImage compose_print_sheet(const RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& g, uint32_t feather) {
    return sheet_around_picture(wrap, g, feather, [&](const ImageTarget& target) {
        resample_into(target, source, region, g.target_width, g.target_height,
                      ResampleFilter::Lanczos3);
    });
}

}  // namespace tvq
