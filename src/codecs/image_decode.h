#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "utils/atomic_file.h"
#include "utils/image.h"

namespace tvq {

// The formats the image codec decodes.
enum class ImageFormat { Jpeg, Png, Tiff, WebP };

// The codec's limit on decoded samples (in the layout the decoder produces).
inline constexpr uint64_t kDecodeLimitBytes = uint64_t(512) << 20;

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// jpg/jpeg, png, tif/tiff, webp, compared without regard to ASCII case.
std::optional<ImageFormat> format_from_extension(std::string_view extension);

// The format its leading bytes announce (JPEG, PNG, TIFF or WebP signature), or none.
std::optional<ImageFormat> format_from_content(std::span<const uint8_t> leading);

// Decodes the whole source at its stored resolution. Files named .jpg/.jpeg go through
// TurboJPEG straight into one RGB 8-bit buffer; any other name, and a JPEG TurboJPEG refuses,
// goes through the codec, which picks the decoder from the extension alone and returns the
// layout it decoded, within kDecodeLimitBytes. The error text is the system's or the codec's,
// without a prefix of its own.
Result<DecodedImage> open_full_image(std::string_view path);

// A source photograph read once for every step that needs its bytes. A JPEG name is read as far
// as its header here, which serves the colour-profile search and the header's size; a file
// with restart markers (decoded in bands) or one whose header cannot be found is read whole,
// any other keeps its descriptor, and its decoder reads the rest as it goes, so the file is
// never held whole. Other formats are read by their decoders themselves (no bytes).
struct SourceFile {
    std::string path;
    std::optional<std::string> bytes;  // the whole file, or its first bytes
    bool whole = false;
    uint64_t file_size = 0;  // as the file was when opened
    FileDescriptor rest;     // where the first bytes end, when not whole

    std::optional<std::span<const uint8_t>> data() const;
    // Lets go of the bytes and the descriptor.
    void close();
};
SourceFile read_source_file(std::string_view path);

// The header's pixel size of a JPEG source read, or none (then only the decode tells).
std::optional<ImageSize> source_header_size(const SourceFile& source);

// open_full_image of a source already read: the same pixels and error texts. The TurboJPEG
// branch decodes at 1/denominator (1, 2, 4 or 8: ceil(W / d) x ceil(H / d) pixels), a source
// not read whole by the library's own decoder with TurboJPEG's settings as the rest is read;
// the codec's branch, which takes over where these refuse the file, always at full size. Reads
// the rest of the file, so it is called once per source.
Result<DecodedImage> open_source_image(SourceFile& source, int denominator = 1);

// The codec alone: the decoder picked from the path's extension (none or an unknown one fails
// with the codec's text), the limit of kDecodeLimitBytes, the file read through 8 KiB buffers.
Result<DecodedImage> decode_image_file(std::string_view path);
Result<DecodedImage> decode_image_file_as(std::string_view path, ImageFormat format);

// Decodes bytes in memory, the format recognised from their content.
Result<DecodedImage> decode_image_bytes(std::span<const uint8_t> bytes);

// Width and height from the header, without decoding pixels. The format is recognised from
// the leading bytes, falling back to `hint` when they announce none. Failures: the system's
// text when the file cannot be opened or read, the codec's when the header is unreadable.
Result<ImageSize> read_image_size(std::string_view path, std::optional<ImageFormat> hint);

// Width and height from the header of bytes in memory, the format recognised from their
// content (JPEG, PNG or WebP), without decoding pixels.
Result<ImageSize> read_image_size_bytes(std::span<const uint8_t> bytes);

}  // namespace tvq
