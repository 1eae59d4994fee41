/*
 * Supplies the collage code with its image files in three forms: a decoded picture, a JPEG
 * streamed by rows, or the size alone. Each function first resolves the given path to a readable
 * one and gives nothing when that fails. The functions capture nothing, so the opener keeps no
 * file or picture alive between calls.
 */
#include "commands/collage/collage_sources.h"

#include <algorithm>
#include <span>

#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "commands/image_load/heic.h"
#include "commands/image_load/previews.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

std::optional<CollageSource> whole(std::string_view path) {
    auto decoded = open_full_image(path);
    if (!decoded) return std::nullopt;
    CollageSource s;
    s.picture = to_rgb(std::move(decoded).value());
    s.full_width = s.picture.width;
    s.full_height = s.picture.height;
    return s;
}

// Only an unreadable file gives nothing here. Content that is not JPEG, a header that does not
// parse or a failed scaled decode all fall back to the full decode.
std::optional<CollageSource> covering(const std::string& path, uint32_t edge) {
    auto bytes = read_file(path, kMaxImageFileBytes);
    if (!bytes) return std::nullopt;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()),
                                        bytes->size());
    if (format_from_content(data) != ImageFormat::Jpeg) return whole(path);
    auto header = jpeg_load_header(data);
    if (!header) return whole(path);
    const int d = jpeg_scale_denominator(std::max(header->width, header->height), edge);
    auto decoded = jpeg_load(data, d);
    if (!decoded) return whole(path);
    CollageSource s;
    s.picture = to_rgb(std::move(decoded).value());
    // The full size comes from the header because the picture may be smaller: at denominator 4 a
    // 6000 x 4000 file gives a 1500 x 1000 picture but still reports 6000 x 4000.
    s.full_width = header->width;
    s.full_height = header->height;
    return s;
}

}  // namespace

CollageSourceOpener collage_file_sources() {
    CollageSourceOpener o;
    o.open = [](const std::string& path, uint32_t edge) -> std::optional<CollageSource> {
        auto readable = resolve_readable_path(path);
        if (!readable) return std::nullopt;
        // An edge of 0 means no reduction.
        return edge > 0 ? covering(*readable, edge) : whole(*readable);
    };
    o.stream = [](const std::string& path,
                  std::function<void(uint32_t)> on_rows) -> std::optional<StreamedJpeg> {
        auto readable = resolve_readable_path(path);
        if (!readable) return std::nullopt;
        SourceFile file = read_source_file(*readable);
        return stream_source_image(file, std::move(on_rows));
    };
    o.read_size = [](const std::string& path) -> std::optional<ImageSize> {
        auto readable = resolve_readable_path(path);
        if (!readable) return std::nullopt;
        auto size = read_image_size(*readable, std::nullopt);
        if (!size) return std::nullopt;
        return *size;
    };
    return o;
}

}  // namespace tvq
