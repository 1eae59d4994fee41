/*
 * Decodes image files into reduced pictures and encodes them as JPEG data URLs, and decodes the
 * previews that come back. The file paths resolve the name first, then choose by extension: JPEG
 * names get a scaled TurboJPEG decode with the full codec as fallback, others go straight to the
 * codec. downscale_to_long_edge then brings the result to its final size and jpeg_data_url encodes
 * it. Errors travel as Result values, with decoder texts wrapped in the message of the step that
 * failed.
 */
#include "commands/image_load/previews.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "codecs/jpeg_save.h"
#include "commands/image_load/heic.h"
#include "commands/image_load/image_load_error.h"
#include "processing/resize.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"
#include "utils/exif.h"
#include "utils/numbers.h"
#include "utils/paths.h"

namespace tvq {
namespace {

constexpr int kDataUrlQuality = 75;
constexpr size_t kDataUrlCapacity = 128 * 1024;
// Caps the buffer that is allocated from a length the file itself states.
constexpr uint64_t kMaxEmbeddedThumbnail = 1'000'000;

Failure read_failure(std::string_view text) {
    return image_load_failure(ImageLoadError::ReadImage, text);
}

// Goes by the name alone. A file of another format named .jpg fails the TurboJPEG header read and
// reaches the codec through the fallback.
bool is_jpeg_name(std::string_view path) {
    const auto ext = path_extension_lower(path);
    return ext && (*ext == "jpg" || *ext == "jpeg");
}

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

Result<DecodedImage> decode_with_codec(std::string_view path) {
    auto image = decode_image_file(path);
    if (!image) return read_failure(image.error());
    return image;
}

// The whole file and its TurboJPEG header, decoded at the scale that covers `edge`. What
// TurboJPEG refuses (CMYK, data it warns about) goes to the full codec branch, as the export
// does, so a preview shows whatever will print.
Result<DecodedImage> decode_jpeg_for_edge(std::string_view path, uint32_t edge) {
    auto bytes = read_file(std::string(path), kMaxImageFileBytes);
    if (!bytes) return read_failure(bytes.error());
    if (auto header = jpeg_load_header(bytes_of(*bytes))) {
        // For a 6000 x 4000 file, an edge of 1000 gives denominator 4 and a 1500 px decode, while
        // an edge of 200 gives 8 and 750 px. Both still cover the edge, so the later resize only
        // shrinks.
        const int d = jpeg_scale_denominator(std::max(header->width, header->height), edge);
        if (auto scaled = decode_jpeg_scaled(bytes_of(*bytes), 1, d)) return scaled;
    }
    // Lets go of the file's bytes before the codec reads the path itself, so they are not held
    // through the second decode.
    bytes = std::string();
    return decode_with_codec(path);
}

// A TIFF's embedded JPEG thumbnail (offset and length in its second directory), decoded.
std::optional<DecodedImage> embedded_tiff_thumbnail(std::string_view path) {
    const auto exif = read_exif_file(path);
    if (!exif) return std::nullopt;
    const ExifField* offset_field =
        exif->find(exif_tag::kJpegInterchangeFormat, ExifDir::Thumbnail);
    const ExifField* length_field =
        exif->find(exif_tag::kJpegInterchangeFormatLength, ExifDir::Thumbnail);
    if (!offset_field || !length_field) return std::nullopt;
    const std::optional<uint32_t> offset_value = offset_field->first_unsigned();
    if (!offset_value) return std::nullopt;
    // Widened to 64 bits so that offset + length below cannot wrap, even for an offset near the
    // 32-bit limit.
    const uint64_t offset = *offset_value;
    // A length without a number becomes 0, which the range check turns away before anything is
    // allocated.
    const uint64_t length = length_field->first_unsigned().value_or(0);
    if (length < 1 || length > kMaxEmbeddedThumbnail) return std::nullopt;
    // Only the thumbnail's bytes are read, after checking the file holds them.
    auto fd = open_regular_file(std::string(path), kMaxImageFileBytes);
    if (!fd) return std::nullopt;
    struct stat st {};
    std::vector<uint8_t> bytes(length);
    // The size check and the read use the same descriptor, so both concern the same file even if
    // the path is replaced meanwhile. A short read counts as failure, and the filmstrip then
    // decodes the full image.
    const bool ok =
        ::fstat(fd->get(), &st) == 0 && uint64_t(st.st_size) >= offset + length &&
        ::pread(fd->get(), bytes.data(), bytes.size(), off_t(offset)) == ssize_t(length);
    if (!ok) return std::nullopt;
    auto decoded = decode_image_bytes(bytes);
    if (!decoded) return std::nullopt;
    return std::move(decoded.value());
}

}  // namespace

// The added 7, 3 and 1 express rounding up without a division. With a target of 1000, an edge of
// 7993 gives 8000 >= 8000 and so 8, whereas 7992 falls short and gets 4. The 64-bit copies keep
// the products from overflowing.
int jpeg_scale_denominator(uint32_t long_edge, uint32_t target) {
    const uint64_t l = long_edge, t = target;
    if (l + 7 >= 8 * t) return 8;
    if (l + 3 >= 4 * t) return 4;
    if (l + 1 >= 2 * t) return 2;
    return 1;
}

Result<DecodedImage> decode_jpeg_scaled(std::span<const uint8_t> jpeg, int numerator,
                                        int denominator) {
    // jpeg_load takes only a denominator, so no other numerator can be honoured.
    if (numerator != 1) return read_failure("Unsupported scaling factor");
    auto image = jpeg_load(jpeg, denominator);
    if (!image) return read_failure(image.error());
    return image;
}

Result<std::string> jpeg_data_url(const DecodedImage& image) {
    // The codec's encoder in bands of 128 rows: the page sends a source preview back with every
    // print-preview request, and its restart markers let that decode run in bands too.
    JpegSettings settings;
    settings.quality = kDataUrlQuality;
    auto jpeg = jpeg_encode_bands(to_rgb(image), settings, kJpegBandRowUnit);
    // Encoding failures carry the thumbnail message even when the picture is a source preview.
    if (!jpeg) return image_load_failure(ImageLoadError::Thumbnail, jpeg.error());
    return "data:image/jpeg;base64," + base64_encode(jpeg->joined());
}

// Expects a path that is already resolved; load_preview_image does that before calling.
Result<DecodedImage> load_jpeg_preview(std::string_view path) {
    auto image = decode_jpeg_for_edge(path, kSourcePreviewEdge);
    if (!image) return image.failure();
    return downscale_to_long_edge(*image, kSourcePreviewEdge);
}

Result<DecodedImage> load_preview_image(std::string_view path) {
    auto reading = resolve_readable_path(path);
    if (!reading) return reading.failure();
    // The test uses the resolved path, so a HEIC file read through its JPEG copy also gets the
    // scaled decode.
    if (is_jpeg_name(*reading)) return load_jpeg_preview(*reading);
    auto image = decode_with_codec(*reading);
    if (!image) return image.failure();
    return downscale_to_long_edge(*image, kSourcePreviewEdge);
}

Result<DecodedImage> decode_source_preview(std::string_view text) {
    // At most one prefix is removed, and its type is then ignored: a PNG labelled as JPEG is
    // decoded by its content.
    for (const std::string_view prefix : {"data:image/jpeg;base64,", "data:image/png;base64,"}) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            break;
        }
    }
    auto bytes = base64_decode(text);
    if (!bytes) return Failure{"Base64 decode failed: " + bytes.error()};
    if (auto size = read_image_size_bytes(bytes.value());
        size && uint64_t(size->width) * size->height > kSourcePreviewMaxPixels) {
        return Failure{"Image decode failed: a preview of " + uint_text(size->width) + " x " +
                       uint_text(size->height) + " pixels is larger than " +
                       uint_text(kSourcePreviewMaxPixels) + " pixels"};
    }
    // A JPEG through TurboJPEG (in bands where it has restart markers), the codec where
    // TurboJPEG refuses it: the same pixels either way.
    if (format_from_content(bytes.value()) == ImageFormat::Jpeg) {
        // A refusal is not reported; control falls through to the codec, whose error is the one
        // returned.
        if (auto fast = jpeg_load(bytes.value(), 1)) return fast;
    }
    auto decoded = decode_image_bytes(bytes.value());
    if (!decoded) return Failure{"Image decode failed: " + decoded.error()};
    return decoded;
}

Result<std::string> make_source_preview(std::string_view path) {
    auto image = load_preview_image(path);
    if (!image) return image.failure();
    return jpeg_data_url(*image);
}

Result<std::pair<std::string, std::string>> make_thumbnail_and_preview(std::string_view path) {
    auto reading = resolve_readable_path(path);
    if (!reading) return reading.failure();
    // The source is decoded once for both pictures, at a scale that covers the larger one.
    auto image = is_jpeg_name(*reading) ? decode_jpeg_for_edge(*reading, kSourcePreviewEdge)
                                        : decode_with_codec(*reading);
    if (!image) return image.failure();
    const DecodedImage preview = downscale_to_long_edge(*image, kSourcePreviewEdge);
    const DecodedImage thumbnail = downscale_to_long_edge(preview, kThumbnailEdge);
    auto preview_url = jpeg_data_url(preview);
    if (!preview_url) return preview_url.failure();
    auto thumbnail_url = jpeg_data_url(thumbnail);
    if (!thumbnail_url) return thumbnail_url.failure();
    // The pair holds the thumbnail first, although the preview is encoded first.
    return std::pair(std::move(thumbnail_url.value()), std::move(preview_url.value()));
}

Result<std::string> make_filmstrip_thumbnail(std::string_view path) {
    auto reading = resolve_readable_path(path);
    if (!reading) return reading.failure();
    if (is_jpeg_name(*reading)) {
        // Asking for the 200 px edge allows a smaller decode than the preview commands can use.
        auto image = decode_jpeg_for_edge(*reading, kThumbnailEdge);
        if (!image) return image.failure();
        return jpeg_data_url(downscale_to_long_edge(*image, kThumbnailEdge));
    }
    const auto ext = path_extension_lower(*reading);
    if (ext && (*ext == "tif" || *ext == "tiff")) {
        // Without a usable embedded picture, control goes on to the full decode below.
        if (auto embedded = embedded_tiff_thumbnail(*reading)) {
            return jpeg_data_url(downscale_to_long_edge(*embedded, kThumbnailEdge));
        }
    }
    auto image = decode_with_codec(*reading);
    if (!image) return image.failure();
    return jpeg_data_url(downscale_to_long_edge(*image, kThumbnailEdge));
}

}  // namespace tvq
