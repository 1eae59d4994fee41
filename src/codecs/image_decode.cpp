/*
 * Picks a decoder for an image and hands it a path, a stream or bytes. Files are decoded by the
 * format their extension names, while bytes in memory and size queries go by the leading
 * signature. JPEG names take a separate way: read_source_file loads the header or the whole file
 * into a SourceFile, and open_source_image or stream_source_image then uses it up. A descriptor
 * kept in a SourceFile stands just after the loaded bytes, so it can be read through once only; a
 * later attempt starts again from the path.
 */
#include "codecs/image_decode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "codecs/decoders.h"
#include "codecs/jpeg_layout.h"
#include "codecs/jpeg_load.h"
#include "utils/atomic_file.h"
#include "utils/memory_budget.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {

using namespace decode_detail;

namespace {

Failure unknown_format_failure(const std::optional<std::string>& ext) {
    if (!ext) return Failure{"The image format could not be determined"};
    return Failure{"The file extension ." + echo_text(*ext) +
                   " was not recognized as an image format"};
}

// Decoders that read from memory through a FILE, for bytes already loaded.
Result<DecodedImage> decode_from_memory(std::span<const uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::WebP) return webp_load(bytes);
    if (format == ImageFormat::Tiff) {
        // libtiff reads by path or descriptor; an in-memory stream serves both uses here.
        return Failure{"TIFF decoding from memory is not supported"};
    }
    // The stream is opened for reading only, so the const_cast never leads to a write. It reads
    // the caller's bytes in place, which must stay valid until the decode returns.
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f) return Failure{os_error_text(errno)};
    // Closes the stream on return, after the decoder has finished with it.
    FilePtr file(f);
    return format == ImageFormat::Png ? png_load(f) : jpeg_load_codec(f);
}

}  // namespace

std::optional<ImageFormat> format_from_extension(std::string_view extension) {
    const std::string ext = ascii_lower(extension);
    if (ext == "jpg" || ext == "jpeg") return ImageFormat::Jpeg;
    if (ext == "png") return ImageFormat::Png;
    if (ext == "tif" || ext == "tiff") return ImageFormat::Tiff;
    if (ext == "webp") return ImageFormat::WebP;
    return std::nullopt;
}

std::optional<ImageFormat> format_from_content(std::span<const uint8_t> b) {
    // The length is checked before comparing, so short or empty input matches nothing instead of
    // being read past its end.
    auto starts = [&](std::initializer_list<uint8_t> sig, size_t at = 0) {
        if (b.size() < at + sig.size()) return false;
        return std::equal(sig.begin(), sig.end(), b.begin() + at);
    };
    if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ImageFormat::Png;
    // The number 42 as two bytes in either byte order: II is little-endian, MM big-endian.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return ImageFormat::Tiff;
    // Bytes 4 to 7 hold the RIFF size, which varies and is not compared, so a match needs at least
    // 12 bytes.
    if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return ImageFormat::WebP;
    return std::nullopt;
}

Result<DecodedImage> decode_image_file_as(std::string_view path, ImageFormat format) {
    if (format == ImageFormat::Tiff) return tiff_load(path);
    if (format == ImageFormat::WebP) return webp_load_file(path);
    auto f = open_buffered(path);
    if (!f) return f.failure();
    return format == ImageFormat::Png ? png_load(f->get()) : jpeg_load_codec(f->get());
}

// The content is not consulted: a PNG file named .jpg goes to the JPEG decoder and gets that
// decoder's failure.
Result<DecodedImage> decode_image_file(std::string_view path) {
    const auto ext = path_extension_lower(path);
    const auto format = ext ? format_from_extension(*ext) : std::nullopt;
    if (!format) return unknown_format_failure(ext);
    return decode_image_file_as(path, *format);
}

// TIFF bytes are recognised here but refused by decode_from_memory, so their error differs from
// that of an unknown format.
Result<DecodedImage> decode_image_bytes(std::span<const uint8_t> bytes) {
    const auto format = format_from_content(bytes);
    if (!format) return Failure{"The image format could not be determined"};
    return decode_from_memory(bytes, *format);
}

namespace {

// The header's size from a stream of a format other than TIFF (which libtiff reads by path).
Result<ImageSize> stream_image_size(FILE* f, ImageFormat format) {
    switch (format) {
        case ImageFormat::Jpeg:
            return jpeg_load_size(f);
        case ImageFormat::Png:
            return png_load_size(f);
        case ImageFormat::WebP:
            return webp_load_size(f);
        case ImageFormat::Tiff:
            break;
    }
    return Failure{"TIFF decoding from memory is not supported"};
}

}  // namespace

Result<ImageSize> read_image_size(std::string_view path, std::optional<ImageFormat> hint) {
    auto f = open_buffered(path);
    if (!f) return f.failure();
    // The longest signature ends at byte 12, so 16 bytes are enough. A shorter file is no error:
    // only the n bytes read are compared.
    std::array<uint8_t, 16> head{};
    const size_t n = std::fread(head.data(), 1, head.size(), f->get());
    if (std::ferror(f->get())) return Failure{os_error_text(EIO)};
    auto format = format_from_content({head.data(), n});
    // The content wins over the hint, so a misnamed file still gives its size.
    if (!format) format = hint;
    if (!format) return Failure{"The image format could not be determined"};
    if (*format == ImageFormat::Tiff) return tiff_load_size(path);
    // The signature bytes have been consumed, and the header reader needs the stream from its
    // first byte.
    std::rewind(f->get());
    return stream_image_size(f->get(), *format);
}

Result<ImageSize> read_image_size_bytes(std::span<const uint8_t> bytes) {
    const auto format = format_from_content(bytes);
    if (!format) return Failure{"The image format could not be determined"};
    // The null stream is never touched, since the TIFF case goes straight to its failure text.
    if (*format == ImageFormat::Tiff) return stream_image_size(nullptr, *format);
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f) return Failure{os_error_text(errno)};
    FilePtr file(f);
    return stream_image_size(f, *format);
}

// A view into the held bytes, valid only until close() or another change to them. Loaded but empty
// bytes give an empty span, not none.
std::optional<std::span<const uint8_t>> SourceFile::data() const {
    if (!bytes) return std::nullopt;
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

// The path stays, so the file can still be decoded anew after this.
void SourceFile::close() {
    bytes.reset();
    rest = FileDescriptor();
}

namespace {

// Appends up to `count` bytes from the descriptor; false on a read error.
bool read_more(int fd, std::string& out, size_t count) {
    const size_t at = out.size();
    out.resize(at + count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, out.data() + at + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += size_t(n);
    }
    out.resize(at + got);
    return true;
}

}  // namespace

SourceFile read_source_file(std::string_view path) {
    SourceFile source;
    source.path = std::string(path);
    const auto ext = path_extension_lower(path);
    // A source returned without bytes is not an error: open_source_image then decodes from the
    // path.
    if (!ext || (*ext != "jpg" && *ext != "jpeg")) return source;
    // A file that cannot be opened or read is left to the codec's branch, which names the cause.
    auto fd = open_regular_file(source.path, kMaxImageFileBytes);
    if (!fd) return source;
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0) return source;
    source.file_size = uint64_t(st.st_size);
    std::string head;
    constexpr size_t kChunk = 64 * 1024;
    std::optional<JpegLayout> layout;
    // Each round adds up to 64 KiB and parses again from the first byte, so a header split between
    // chunks is found once its end is in. A 200 KiB file without a header is tried at 64, 128, 192
    // and 200 KiB, and the next read adds nothing and ends the loop.
    while (!layout) {
        const size_t before = head.size();
        if (!read_more(fd->get(), head, kChunk)) return source;
        layout = read_jpeg_layout(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(head.data()), head.size()));
        if (head.size() == before) break;  // the end of the file
    }
    // Only a file with bytes still unread is left partial; a small one that came in completely
    // with its header falls through and is marked whole.
    if (layout && layout->restart_interval == 0 && head.size() < source.file_size) {
        source.bytes = std::move(head);
        // The descriptor's offset is exactly where the loaded bytes end, which is what the
        // streaming decoders continue from.
        source.rest = std::move(fd).value();
        return source;
    }
    // Restart markers (decoded in bands, which need the whole file) or no header found.
    if (head.size() < source.file_size) {
        // Asked before the string grows to the file's full size. On a refusal the bytes read so
        // far are dropped with it.
        if (!fits_available_memory(source.file_size)) return source;
        if (!read_more(fd->get(), head, size_t(source.file_size - head.size()))) return source;
        // Grown since it was opened: read on to its end.
        while (true) {
            const size_t before = head.size();
            if (!read_more(fd->get(), head, kChunk)) return source;
            if (head.size() == before) break;
            // The size was limited when the file was opened, but growth since then could pass that
            // limit.
            if (head.size() > kMaxImageFileBytes) return source;
        }
    }
    source.bytes = std::move(head);
    source.whole = true;
    return source;
}

std::optional<ImageSize> source_header_size(const SourceFile& source) {
    const auto data = source.data();
    if (!data) return std::nullopt;
    auto size = jpeg_load_header(*data);
    if (!size) return std::nullopt;
    return *size;
}

// Tries the fast decoder first and falls back to the codec, which ignores the denominator: callers
// asking for a reduced size must take the dimensions from the result.
Result<DecodedImage> open_source_image(SourceFile& source, int denominator) {
    if (const auto data = source.data()) {
        if (!source.whole) {
            auto img = jpeg_load_streaming(*data, source.rest.get(), denominator);
            // The descriptor has been read from, so the source cannot serve a second attempt. This
            // also ends the life of the span in data, and the fallback below therefore goes by the
            // path.
            source.close();
            if (img) return img;
            return decode_image_file(source.path);
        }
        auto img = jpeg_load(*data, denominator);
        if (img) return img;
        // The codec's branch reads the same bytes, by the name's format.
        const auto ext = path_extension_lower(source.path);
        const auto format = ext ? format_from_extension(*ext) : std::nullopt;
        if (format) return decode_from_memory(*data, *format);
    }
    return decode_image_file(source.path);
}

// Gives none for a source without bytes or one read whole, leaving it untouched. If the start
// fails, the source is closed but keeps its path. In both cases open_source_image can still take
// it.
std::optional<StreamedJpeg> stream_source_image(SourceFile& source,
                                                std::function<void(uint32_t)> on_rows) {
    const auto data = source.data();
    if (!data || source.whole) return std::nullopt;
    auto started = JpegRowStream::start(*data, source.rest.get(), std::move(on_rows));
    if (!started) {
        // Its rest is read from where the header ended: the whole decode reads it anew.
        source.close();
        return std::nullopt;
    }
    StreamedJpeg s;
    // The bytes the decode reads from move with their buffer, the descriptor with its number.
    s.file = std::make_unique<SourceFile>(std::move(source));
    s.rows = std::move(started).value();
    return s;
}

// The default denominator of 1 keeps the stored resolution.
Result<DecodedImage> open_full_image(std::string_view path) {
    SourceFile source = read_source_file(path);
    return open_source_image(source);
}

}  // namespace tvq
