#include "processing/side_wrap.h"

#include <cstring>

namespace tvq::wrap_detail {

void require_fits(std::string_view step, const WrapTarget& target, uint32_t width, uint32_t height,
                  uint32_t m) {
    const WrappedSize size = wrapped_size(width, height, m);
    require_target_fits(step, target, size.width, size.height);
}

void copy_unwrapped(const WrapTarget& target, RgbView image) {
    // An image without columns has no sample storage to copy from.
    if (image.width == 0) return;
    for_rows(image.height, [&](uint64_t y) {
        place_row(region_row(target, y), image.row(uint32_t(y)), image.stride());
    });
}

}  // namespace tvq::wrap_detail
