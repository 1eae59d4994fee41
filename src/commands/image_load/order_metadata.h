#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/exif.h"

namespace tvq {

// The order an external order system attached to a photograph.
struct OrderInfo {
    std::string order;
    std::string item;
    std::optional<std::string> customer;  // present when read from the file's contents
    uint32_t width_mm = 0;
    uint32_t height_mm = 0;
    bool operator==(const OrderInfo&) const = default;
};

// From the file's contents: the first JPEG comment, else the EXIF UserComment, else the
// EXIF ImageDescription, each in the form order=..|item=..|customer=..|size=WxH. Never fails:
// an unreadable or unparsable file has none.
std::optional<OrderInfo> read_order_metadata(std::string_view path);

// "order=20931|item=2|customer=K77|size=600x400": all four keys must be set.
std::optional<OrderInfo> parse_order_fields(std::string_view text);

// "pzr-2024-AB12-pos3-30x40-1.jpg": order PZR-2024-AB12, item 3, 300 x 400 mm, no customer.
std::optional<OrderInfo> parse_order_file_name(std::string_view name);

// An ASCII or UNDEFINED EXIF field as trimmed text (UNDEFINED loses its character-code
// header "ASCII", "UNICODE" or eight zero bytes); none for other types or an empty text.
std::optional<std::string> exif_text_field(const ExifData& exif, uint16_t tag, ExifDir dir);

}  // namespace tvq
