/*
 * Turns a colour text into an RGB value and paints a plain border of that colour around a picture.
 * Both image overloads end in solid_color_wrap_into, which checks the target before writing and
 * then builds every output row independently, so the rows may run in parallel.
 */
#include "processing/solid_color_wrap.h"

#include <cstring>
#include <optional>

namespace tvq {
namespace {

std::optional<uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    return std::nullopt;
}

// Splits off the first UTF-8 character (a lone invalid byte counts as one character).
std::string_view next_character(std::string_view& text) {
    size_t len = 1;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte only proposes a length, cut to the bytes left and to the first byte that is no
    // continuation: 0xC3 followed by 'A' yields one byte and leaves the 'A'. The text must not be
    // empty, as its first byte is read unconditionally.
    if (lead >= 0xF0) {
        len = 4;
    } else if (lead >= 0xE0) {
        len = 3;
    } else if (lead >= 0xC0) {
        len = 2;
    }
    len = std::min(len, text.size());
    for (size_t i = 1; i < len; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            len = i;
            break;
        }
    }
    const std::string_view ch = text.substr(0, len);
    text.remove_prefix(len);
    return ch;
}

}  // namespace

Rgb parse_hex_color(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::string_view chars[6];
    for (auto& ch : chars) {
        if (text.empty()) return Rgb{128, 128, 128};
        ch = next_character(text);
    }
    // A multi-byte character fills one slot but spoils only its own channel, as a bad digit does:
    // "#FF8G10" gives 255, 128, 16.
    auto channel = [&](int i) -> uint8_t {
        if (chars[i].size() != 1 || chars[i + 1].size() != 1) return 128;
        const auto hi = hex_digit(chars[i][0]);
        const auto lo = hex_digit(chars[i + 1][0]);
        if (!hi || !lo) return 128;
        return uint8_t(*hi * 16 + *lo);
    };
    return Rgb{channel(0), channel(2), channel(4)};
}

void solid_color_wrap_into(const WrapTarget& target, RgbView image, uint32_t border, Rgb color) {
    const uint32_t w = image.width, h = image.height;
    const uint32_t m = effective_border(w, h, border);
    wrap_detail::require_fits("solid_color_wrap_into", target, w, h, m);
    const uint8_t rgb[3] = {color.r, color.g, color.b};
    const uint64_t out_w = uint64_t(w) + 2 * m;
    wrap_detail::for_rows(uint64_t(h) + 2 * m, [&](uint64_t y) {
        uint8_t* row = wrap_detail::region_row(target, y);
        // With h = 4 and m = 2, rows 0, 1, 6 and 7 are all border, while rows 2 to 5 take image
        // rows 0 to 3.
        if (y < m || y >= uint64_t(m) + h) {
            wrap_detail::fill_pixels(row, out_w, rgb);
            return;
        }
        // The side fills touch border pixels only, so a picture already lying in its place
        // survives.
        wrap_detail::fill_pixels(row, m, rgb);
        wrap_detail::place_row(row + size_t(m) * 3, image.row(uint32_t(y - m)), image.stride());
        wrap_detail::fill_pixels(row + (size_t(m) + w) * 3, m, rgb);
    });
}

RgbImage solid_color_wrap(const RgbImage& image, uint32_t border, Rgb color) {
    return wrap_detail::into_new_image(image, border, [&](const WrapTarget& target) {
        solid_color_wrap_into(target, image, border, color);
    });
}

DecodedImage solid_color_wrap(const DecodedImage& image, uint32_t border, Rgb color) {
    return wrap_detail::on_decoded(
        image, border, [&](const RgbImage& rgb) { return solid_color_wrap(rgb, border, color); });
}

}  // namespace tvq
