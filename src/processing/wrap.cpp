/*
 * Chooses by the wrap method's kind the one function that composes picture and sides into the
 * target, passing `feather` to the mirrored wrap alone and parsing the colour text only when the
 * kind is a solid colour.
 */
#include "processing/wrap.h"

#include "processing/average_wrap.h"
#include "processing/mirror_wrap.h"
#include "processing/solid_color_wrap.h"
#include "processing/stretch_wrap.h"

namespace tvq {

// There is no default case, so a new kind needs a case of its own that returns.
void wrap_into(const WrapTarget& target, RgbView picture, const WrapMethod& wrap, uint32_t border,
               uint32_t feather) {
    switch (wrap.kind) {
        case WrapMethod::Kind::Mirror:
            return mirror_wrap_into(target, picture, border, feather);
        case WrapMethod::Kind::SolidColor:
            return solid_color_wrap_into(target, picture, border, parse_hex_color(wrap.color));
        case WrapMethod::Kind::Stretch:
            return stretch_wrap_into(target, picture, border);
        case WrapMethod::Kind::AverageColor:
            return average_wrap_into(target, picture, border);
        case WrapMethod::Kind::ImageWrap:
            // The picture already covers the frame's sides: it is pasted as it is.
            require_target_fits("wrap_into", target, picture.width, picture.height);
            return wrap_detail::copy_unwrapped(target, picture);
    }
}

}  // namespace tvq
