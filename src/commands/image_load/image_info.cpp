#include "commands/image_load/image_info.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "codecs/image_decode.h"
#include "commands/image_load/heic.h"
#include "commands/image_load/image_load_error.h"
#include "commands/image_load/order_metadata.h"
#include "utils/atomic_file.h"
#include "utils/exif.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {

const json::RecordDef<ImageInfo>& record_def(json::Type<ImageInfo>) {
    static const json::RecordDef<ImageInfo> def{
        "ImageInfo",
        {
            json::field("path", &ImageInfo::path),
            json::field("width", &ImageInfo::width),
            json::field("height", &ImageInfo::height),
            json::field("dpiX", &ImageInfo::dpi_x),
            json::field("dpiY", &ImageInfo::dpi_y),
            json::field("colorSpace", &ImageInfo::color_space),
            json::field("iccProfileName", &ImageInfo::icc_profile_name),
            json::field("bitDepth", &ImageInfo::bit_depth),
            json::field("fileSizeBytes", &ImageInfo::file_size_bytes),
            json::field("format", &ImageInfo::format),
            json::field("fileName", &ImageInfo::file_name),
            json::field("thumbnailDataUrl", &ImageInfo::thumbnail_data_url),
            json::field("collageMakerOrder", &ImageInfo::collage_maker_order),
            json::field("collageMakerItem", &ImageInfo::collage_maker_item),
            json::field("collageMakerCustomer", &ImageInfo::collage_maker_customer),
            json::field("collageMakerWidth", &ImageInfo::collage_maker_width),
            json::field("collageMakerHeight", &ImageInfo::collage_maker_height),
        },
    };
    return def;
}

std::string color_space_label(std::string_view text) {
    if (text.find("sRGB") != std::string_view::npos ||
        text.find("IEC61966") != std::string_view::npos) {
        return "sRGB";
    }
    return std::string(text);
}

namespace {

const char* format_label(std::string_view ext) {
    if (ext == "jpg" || ext == "jpeg") return "JPEG";
    if (ext == "png") return "PNG";
    if (ext == "tif" || ext == "tiff") return "TIFF";
    if (ext == "webp") return "WebP";
    if (ext == "heic" || ext == "heif") return "HEIC";
    return nullptr;
}

struct Resolution {
    double x = 0;
    double y = 0;
    std::optional<std::string> color_space;
};

Resolution exif_resolution(std::string_view path) {
    Resolution r;
    const auto exif = read_exif_file(path);
    if (!exif) return r;
    auto ratio = [&](uint16_t tag) {
        const ExifField* f = exif->find(tag, ExifDir::Primary);
        const auto v = f ? f->first_rational() : std::nullopt;
        return v ? double(v->first) / double(v->second) : 0.0;
    };
    r.x = ratio(exif_tag::kXResolution);
    r.y = ratio(exif_tag::kYResolution);
    if (const ExifField* unit = exif->find(exif_tag::kResolutionUnit, ExifDir::Primary)) {
        if (unit->first_unsigned() == 3u) {  // centimetres
            r.x *= 2.54;
            r.y *= 2.54;
        }
    }
    if (const ExifField* cs = exif->find(exif_tag::kColorSpace, ExifDir::PrimaryExif)) {
        const auto v = cs->first_unsigned();
        if (v == 1u) r.color_space = "sRGB IEC61966-2.1";
        if (v == 65535u) r.color_space = "Uncalibrated";
    }
    return r;
}

// The JFIF density of a JPEG's APP0 segment, looking at no more than 32 segments.
std::optional<std::pair<double, double>> jfif_density(std::string_view path) {
    auto f = open_regular_stream(std::string(path), kMaxImageFileBytes);
    if (!f) return std::nullopt;
    uint8_t b[12];
    if (std::fread(b, 1, 2, f->get()) != 2 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    for (int segment = 0; segment < 32; ++segment) {
        if (std::fread(b, 1, 4, f->get()) != 4 || b[0] != 0xFF || b[1] == 0xDA) return std::nullopt;
        const uint8_t marker = b[1];
        const long length = long(b[2]) << 8 | b[3];
        if (length < 2) return std::nullopt;
        if (marker == 0xE0 && length >= 16) {
            if (std::fread(b, 1, 12, f->get()) != 12) return std::nullopt;
            if (std::memcmp(b, "JFIF\0", 5) == 0) {
                const double dx = double(b[8] << 8 | b[9]), dy = double(b[10] << 8 | b[11]);
                if (dx == 0 || dy == 0) return std::nullopt;
                if (b[7] == 1) return std::pair(dx, dy);
                if (b[7] == 2) return std::pair(dx * 2.54, dy * 2.54);
                return std::nullopt;
            }
            if (std::fseek(f->get(), length - 14, SEEK_CUR) != 0) return std::nullopt;
            continue;
        }
        if (std::fseek(f->get(), length - 2, SEEK_CUR) != 0) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Result<ImageInfo> read_image_info(std::string_view path) {
    const std::string path_str(path);
    struct stat st {};
    if (::stat(path_str.c_str(), &st) != 0) {
        return image_load_failure(ImageLoadError::FileNotFound, echo_text(path));
    }
    if (::stat(path_str.c_str(), &st) != 0) {
        return image_load_failure(ImageLoadError::Metadata, os_error_text(errno));
    }
    const auto ext = path_extension_lower(path);
    const char* label = ext ? format_label(*ext) : nullptr;
    if (!label) {
        return image_load_failure(ImageLoadError::UnsupportedFormat, echo_text(ext.value_or("")));
    }

    auto reading = resolve_readable_path(path);
    if (!reading) return reading.failure();

    ImageInfo info;
    info.path = path_str;
    info.file_size_bytes = uint64_t(st.st_size);
    info.format = label;

    Resolution res = exif_resolution(*reading);
    if (!(res.x > 0 && res.y > 0)) {
        if (auto jfif = jfif_density(*reading)) {
            res.x = jfif->first;
            res.y = jfif->second;
        }
    }
    info.dpi_x = res.x;
    info.dpi_y = res.y;

    // The extension's format, unless the content announces another.
    const std::string reading_ext = path_extension_lower(*reading).value_or("");
    auto size = read_image_size(*reading, format_from_extension(reading_ext));
    if (!size) return image_load_failure(ImageLoadError::ReadImage, size.error());
    info.width = size->width;
    info.height = size->height;

    if (res.color_space) {
        info.color_space = color_space_label(*res.color_space);
        info.icc_profile_name = res.color_space;
    } else {
        info.color_space = "sRGB (assumed)";
    }

    const auto name = path_file_name(path);
    info.file_name = name && is_valid_utf8(*name) ? std::string(*name) : "unknown";

    auto order = read_order_metadata(*reading);
    if (!order) order = parse_order_file_name(info.file_name);
    if (order) {
        info.collage_maker_order = order->order;
        info.collage_maker_item = order->item;
        info.collage_maker_customer = order->customer;
        info.collage_maker_width = order->width_mm;
        info.collage_maker_height = order->height_mm;
    }
    info.bit_depth = 8;
    return info;
}

}  // namespace tvq
