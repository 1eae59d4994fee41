#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "records/json_engine.h"

namespace tvq {

// What load_image reports of an image file; written with every key, absent values as null.
struct ImageInfo {
    std::string path;
    uint32_t width = 0;
    uint32_t height = 0;
    double dpi_x = 0;  // 0 when the file records none; written null when not finite
    double dpi_y = 0;
    std::string color_space;
    std::optional<std::string> icc_profile_name;
    uint32_t bit_depth = 8;
    uint64_t file_size_bytes = 0;
    std::string format;
    std::string file_name;
    std::string thumbnail_data_url;
    std::optional<std::string> collage_maker_order;
    std::optional<std::string> collage_maker_item;
    std::optional<std::string> collage_maker_customer;
    std::optional<uint32_t> collage_maker_width;
    std::optional<uint32_t> collage_maker_height;
};

const json::RecordDef<ImageInfo>& record_def(json::Type<ImageInfo>);

// The pixel size from the header, the recorded resolution (EXIF, else JFIF), the colour space
// and the order information, without decoding pixels. Failures are ImageLoadError messages.
Result<ImageInfo> read_image_info(std::string_view path);

// "sRGB" for a text naming sRGB or IEC61966, else the text itself.
std::string color_space_label(std::string_view text);

}  // namespace tvq
