#include "codecs/image_decode.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/jpeg_bands.h"
#include "codecs/libjpeg_errors.h"
#include "codecs/tiff_messages.h"
#include "utils/atomic_file.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

// Progressive JPEGs with more scans than this are hostile (each scan re-reads the image).
constexpr int kMaxJpegScans = 500;

// The budget check every decoder makes once the header is read and before it allocates.
Status check_decode_limit(uint32_t width, uint32_t height, uint64_t bytes_per_pixel) {
    const uint64_t bytes = uint64_t(width) * height * bytes_per_pixel;  // at most 2^64 / 2
    if (bytes <= kDecodeLimitBytes) return ok_status();
    return Failure{"The image is too large to decode: " + uint_text(width) + " x " +
                   uint_text(height) + " pixels need " + uint_text(bytes) +
                   " bytes, above the limit of " + uint_text(kDecodeLimitBytes) + " bytes"};
}

Status check_nonempty(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return Failure{"The image has no pixels (zero width or height)"};
    return ok_status();
}

// Allocates the samples of a decoded image; a failed allocation is reported, never thrown.
Status allocate(DecodedImage& img, uint32_t width, uint32_t height, PixelLayout layout) {
    img.width = width;
    img.height = height;
    img.layout = layout;
    try {
        img.samples.resize(size_t(width) * height * img.bytes_per_pixel());
    } catch (const std::bad_alloc&) {
        img.samples = SampleBuffer();
        return Failure{"Out of memory for a " + uint_text(width) + " x " + uint_text(height) +
                       " image"};
    }
    return ok_status();
}

// The layout of `channels` interleaved unsigned samples of `bits` bits: 1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA, each of 8 or 16 bits.
std::optional<PixelLayout> integer_layout(int channels, int bits) {
    if (bits != 8 && bits != 16) return std::nullopt;
    const bool wide = bits == 16;
    switch (channels) {
        case 1:
            return wide ? PixelLayout::Grey16 : PixelLayout::Grey8;
        case 2:
            return wide ? PixelLayout::GreyAlpha16 : PixelLayout::GreyAlpha8;
        case 3:
            return wide ? PixelLayout::Rgb16 : PixelLayout::Rgb8;
        case 4:
            return wide ? PixelLayout::Rgba16 : PixelLayout::Rgba8;
        default:
            return std::nullopt;
    }
}

// Opens a source for reading through a buffer: a regular file within kMaxImageFileBytes, the
// failure the system's text or the file check's.
Result<FilePtr> open_buffered(std::string_view path) {
    return open_regular_stream(std::string(path), kMaxImageFileBytes);
}

// ---------------------------------------------------------------------------------------
// PNG (libpng)

struct PngState {
    std::jmp_buf jump;
    std::string message;
    png_structp png = nullptr;
    png_infop info = nullptr;
    DecodedImage image;
    std::vector<png_bytep> rows;
    Status status = ok_status();

    ~PngState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

[[noreturn]] void png_on_error(png_structp png, png_const_charp msg) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->message = msg ? msg : "unknown error";
    std::longjmp(state->jump, 1);
}

void png_on_warning(png_structp, png_const_charp) {}

// Reads the header and sets up the transforms; answers whether the header was usable. Holds
// no object with a destructor, since libpng leaves it by longjmp.
bool png_read_header(PngState& s, FILE* f, bool pixels) {
    if (setjmp(s.jump)) return false;
    png_init_io(s.png, f);
    // The codec's own limits are on memory, not on the pixel counts.
    png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);
    png_read_info(s.png, s.info);
    if (!pixels) return true;
    const int color_type = png_get_color_type(s.png, s.info);
    const int bit_depth = png_get_bit_depth(s.png, s.info);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (bit_depth == 16) png_set_swap(s.png);  // native order on this little-endian platform
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    return true;
}

bool png_read_pixels(PngState& s) {
    if (setjmp(s.jump)) return false;
    png_read_image(s.png, s.rows.data());
    return true;
}

Result<DecodedImage> decode_png(FILE* f) {
    PngState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, png_on_error, png_on_warning);
    if (!s.png) return Failure{"PNG decoder could not be created"};
    s.info = png_create_info_struct(s.png);
    if (!s.info) return Failure{"PNG decoder could not be created"};
    if (!png_read_header(s, f, true)) return Failure{"PNG decoding failed: " + s.message};

    const uint32_t width = png_get_image_width(s.png, s.info);
    const uint32_t height = png_get_image_height(s.png, s.info);
    const int channels = png_get_channels(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    const auto layout = integer_layout(channels, depth);
    if (!layout) return Failure{"PNG decoding failed: unsupported sample layout"};
    if (auto st = check_nonempty(width, height); !st) return st.failure();
    const uint64_t bpp = uint64_t(channels) * (depth / 8);
    if (auto st = check_decode_limit(width, height, bpp); !st) return st.failure();
    if (png_get_rowbytes(s.png, s.info) != width * bpp) {
        return Failure{"PNG decoding failed: unexpected row size"};
    }
    if (auto st = allocate(s.image, width, height, *layout); !st) return st.failure();
    s.rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) {
        s.rows[y] = s.image.samples.data() + size_t(y) * width * bpp;
    }
    if (!png_read_pixels(s)) return Failure{"PNG decoding failed: " + s.message};
    return std::move(s.image);
}

Result<ImageSize> png_size(FILE* f) {
    PngState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, png_on_error, png_on_warning);
    if (!s.png) return Failure{"PNG decoder could not be created"};
    s.info = png_create_info_struct(s.png);
    if (!s.info) return Failure{"PNG decoder could not be created"};
    if (!png_read_header(s, f, false)) return Failure{"PNG decoding failed: " + s.message};
    return ImageSize{png_get_image_width(s.png, s.info), png_get_image_height(s.png, s.info)};
}

// ---------------------------------------------------------------------------------------
// JPEG through the libjpeg API (the codec's own decoder)

struct ScanLimit {
    jpeg_progress_mgr pub;
};

void jpeg_on_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxJpegScans) {
        ERREXIT1(cinfo, JERR_UNKNOWN_MARKER, 0);  // replaced by the text below
    }
}

struct JpegState {
    jpeg_decompress_struct cinfo{};
    LibjpegErrors err{};
    ScanLimit progress{};
    bool created = false;
    DecodedImage image;
    std::vector<uint8_t> row;  // CMYK rows before conversion

    ~JpegState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    std::string error() const {
        if (cinfo.input_scan_number > kMaxJpegScans) return "JPEG decoding failed: too many scans";
        return std::string("JPEG decoding failed: ") + err.message;
    }
};

bool jpeg_start(JpegState& s, FILE* f) {
    s.cinfo.err = install_libjpeg_errors(s.err);
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.progress.pub.progress_monitor = jpeg_on_progress;
    s.cinfo.progress = &s.progress.pub;
    jpeg_stdio_src(&s.cinfo, f);
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

bool jpeg_choose_output(JpegState& s) {
    if (setjmp(s.err.jump)) return false;
    switch (s.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            s.cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            s.cinfo.out_color_space = JCS_CMYK;
            break;
        default:
            s.cinfo.out_color_space = JCS_RGB;
            break;
    }
    jpeg_calc_output_dimensions(&s.cinfo);
    return true;
}

bool jpeg_decode_rows(JpegState& s) {
    if (setjmp(s.err.jump)) return false;
    jpeg_start_decompress(&s.cinfo);
    const bool cmyk = s.cinfo.out_color_space == JCS_CMYK;
    // Adobe writes CMYK inverted; the inversion is undone together with the conversion.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    const size_t out_stride = size_t(s.image.width) * s.image.bytes_per_pixel();
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        uint8_t* out = s.image.samples.data() + size_t(s.cinfo.output_scanline) * out_stride;
        JSAMPROW row = cmyk ? s.row.data() : out;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
        if (cmyk) {
            const uint8_t* in = s.row.data();
            for (uint32_t x = 0; x < s.image.width; ++x, in += 4, out += 3) {
                uint32_t c = in[0], m = in[1], yy = in[2], k = in[3];
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                out[0] = uint8_t((c * k + 127) / 255);
                out[1] = uint8_t((m * k + 127) / 255);
                out[2] = uint8_t((yy * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

Result<DecodedImage> decode_jpeg_codec(FILE* f) {
    JpegState s;
    if (!jpeg_start(s, f) || !jpeg_choose_output(s)) return Failure{s.error()};
    const uint32_t width = s.cinfo.output_width;
    const uint32_t height = s.cinfo.output_height;
    const bool grey = s.cinfo.out_color_space == JCS_GRAYSCALE;
    if (auto st = check_nonempty(width, height); !st) return st.failure();
    if (auto st = check_decode_limit(width, height, grey ? 1 : 3); !st) return st.failure();
    if (auto st = allocate(s.image, width, height, grey ? PixelLayout::Grey8 : PixelLayout::Rgb8);
        !st) {
        return st.failure();
    }
    if (s.cinfo.out_color_space == JCS_CMYK) s.row.resize(size_t(width) * 4);
    if (!jpeg_decode_rows(s)) return Failure{s.error()};
    return std::move(s.image);
}

Result<ImageSize> jpeg_size(FILE* f) {
    JpegState s;
    if (!jpeg_start(s, f)) return Failure{s.error()};
    return ImageSize{s.cinfo.image_width, s.cinfo.image_height};
}

// ---------------------------------------------------------------------------------------
// TIFF (libtiff, with per-file error handlers)

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

Result<TiffPtr> open_tiff(std::string_view path, TiffMessages& messages) {
    // Opened and checked here, so a missing file gives the system's text and anything but a
    // regular file is refused before libtiff sees it.
    auto fd = open_regular_file(std::string(path), kMaxImageFileBytes);
    if (!fd) return fd.failure();
    // "m": read through buffers, not a mapping, so a file truncated by another program while
    // it is decoded gives an error instead of SIGBUS.
    TIFF* tif = TIFFFdOpenExt(fd->get(), std::string(path).c_str(), "rm", messages.options());
    if (!tif) return Failure{"TIFF decoding failed: " + messages.error_or("not a TIFF file")};
    fd->release();  // TIFFClose closes it
    return TiffPtr(tif);
}

Failure tiff_failure(const TiffMessages& messages, const char* fallback) {
    return Failure{"TIFF decoding failed: " + messages.error_or(fallback)};
}

// Layouts read sample for sample; everything else goes through libtiff's RGBA reader.
std::optional<PixelLayout> tiff_direct_layout(uint16_t photometric, uint16_t spp, uint16_t bps,
                                              uint16_t format, uint16_t planar) {
    if (planar != PLANARCONFIG_CONTIG) return std::nullopt;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    if (format == SAMPLEFORMAT_UINT && ((grey && spp <= 2) || (rgb && spp >= 3))) {
        return integer_layout(spp, bps);
    }
    if (format == SAMPLEFORMAT_IEEEFP && bps == 32 && rgb) {
        if (spp == 3) return PixelLayout::Rgb32F;
        if (spp == 4) return PixelLayout::Rgba32F;
    }
    return std::nullopt;
}

Status tiff_read_direct(TIFF* tif, DecodedImage& img, const TiffMessages& messages) {
    const size_t row_bytes = size_t(img.width) * img.bytes_per_pixel();
    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tile_size = TIFFTileSize(tif);
        const uint64_t tile_row = uint64_t(tw) * img.bytes_per_pixel();
        if (tw == 0 || th == 0 || tile_size <= 0 || uint64_t(tile_size) < tile_row * th ||
            uint64_t(tile_size) > kDecodeLimitBytes) {
            return tiff_failure(messages, "invalid tile size");
        }
        std::vector<uint8_t> tile(static_cast<size_t>(tile_size));
        for (uint32_t ty = 0; ty < img.height; ty += th) {
            for (uint32_t tx = 0; tx < img.width; tx += tw) {
                if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) {
                    return tiff_failure(messages, "tile read failed");
                }
                const uint32_t rows = std::min(th, img.height - ty);
                const size_t copy = size_t(std::min(tw, img.width - tx)) * img.bytes_per_pixel();
                for (uint32_t r = 0; r < rows; ++r) {
                    std::memcpy(img.samples.data() + (size_t(ty) + r) * row_bytes +
                                    size_t(tx) * img.bytes_per_pixel(),
                                tile.data() + size_t(r) * tile_row, copy);
                }
            }
        }
        return ok_status();
    }
    if (uint64_t(TIFFScanlineSize64(tif)) != row_bytes) {
        return tiff_failure(messages, "unexpected scanline size");
    }
    for (uint32_t y = 0; y < img.height; ++y) {
        if (TIFFReadScanline(tif, img.samples.data() + size_t(y) * row_bytes, y, 0) < 0) {
            return tiff_failure(messages, "scanline read failed");
        }
    }
    return ok_status();
}

Result<DecodedImage> decode_tiff(std::string_view path) {
    TiffMessages messages;
    auto opened = open_tiff(path, messages);
    if (!opened) return opened.failure();
    TIFF* tif = opened->get();
    uint32_t width = 0, height = 0;
    uint16_t spp = 1, bps = 1, format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK,
             planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
        return tiff_failure(messages, "missing image size");
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (auto st = check_nonempty(width, height); !st) return st.failure();

    DecodedImage img;
    if (auto layout = tiff_direct_layout(photometric, spp, bps, format, planar)) {
        const uint64_t bpp = uint64_t(layout_channels(*layout)) * layout_bytes_per_channel(*layout);
        if (auto st = check_decode_limit(width, height, bpp); !st) return st.failure();
        if (auto st = allocate(img, width, height, *layout); !st) return st.failure();
        if (auto st = tiff_read_direct(tif, img, messages); !st) return st.failure();
        return img;
    }

    // Palette, YCbCr, CMYK, bilevel, separate planes and the like: 8-bit RGBA through libtiff.
    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tif, reason)) {
        return Failure{std::string("TIFF decoding failed: unsupported image: ") + reason};
    }
    const bool alpha = (photometric == PHOTOMETRIC_RGB && spp >= 4) ||
                       (photometric == PHOTOMETRIC_MINISBLACK && spp >= 2);
    if (auto st = check_decode_limit(width, height, 4); !st) return st.failure();
    DecodedImage rgba;
    if (auto st = allocate(rgba, width, height, PixelLayout::Rgba8); !st) return st.failure();
    if (!TIFFReadRGBAImageOriented(tif, width, height,
                                   reinterpret_cast<uint32_t*>(rgba.samples.data()),
                                   ORIENTATION_TOPLEFT, 0)) {
        return tiff_failure(messages, "image read failed");
    }
    // The raster holds ABGR words; on this little-endian platform their bytes are R, G, B, A.
    if (alpha) return rgba;
    if (auto st = allocate(img, width, height, PixelLayout::Rgb8); !st) return st.failure();
    const uint8_t* in = rgba.samples.data();
    uint8_t* out = img.samples.data();
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
    return img;
}

Result<ImageSize> tiff_size(std::string_view path) {
    TiffMessages messages;
    auto opened = open_tiff(path, messages);
    if (!opened) return opened.failure();
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(opened->get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(opened->get(), TIFFTAG_IMAGELENGTH, &height)) {
        return tiff_failure(messages, "missing image size");
    }
    return ImageSize{width, height};
}

// ---------------------------------------------------------------------------------------
// WebP (libwebp; an animation gives its first frame)

Result<DecodedImage> decode_webp_bytes(std::span<const uint8_t> data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        return Failure{"WebP decoding failed: invalid or truncated data"};
    }
    const uint32_t width = uint32_t(features.width);
    const uint32_t height = uint32_t(features.height);
    if (auto st = check_nonempty(width, height); !st) return st.failure();
    const bool alpha = features.has_alpha || features.has_animation;
    if (auto st = check_decode_limit(width, height, alpha ? 4 : 3); !st) return st.failure();
    DecodedImage img;
    if (auto st = allocate(img, width, height, alpha ? PixelLayout::Rgba8 : PixelLayout::Rgb8);
        !st) {
        return st.failure();
    }
    if (features.has_animation) {
        WebPData webp{data.data(), data.size()};
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return Failure{"WebP decoding failed"};
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> dec(
            WebPAnimDecoderNew(&webp, &options), &WebPAnimDecoderDelete);
        uint8_t* frame = nullptr;
        int timestamp = 0;
        WebPAnimInfo info;
        if (!dec || !WebPAnimDecoderGetInfo(dec.get(), &info) || info.canvas_width != width ||
            info.canvas_height != height ||
            !WebPAnimDecoderGetNext(dec.get(), &frame, &timestamp)) {
            return Failure{"WebP decoding failed: invalid animation"};
        }
        std::memcpy(img.samples.data(), frame, img.samples.size());
        return img;
    }
    const int stride = int(width * (alpha ? 4 : 3));
    const uint8_t* ok = alpha ? WebPDecodeRGBAInto(data.data(), data.size(), img.samples.data(),
                                                   img.samples.size(), stride)
                              : WebPDecodeRGBInto(data.data(), data.size(), img.samples.data(),
                                                  img.samples.size(), stride);
    if (!ok) return Failure{"WebP decoding failed: invalid or truncated data"};
    return img;
}

Result<DecodedImage> decode_webp_file(std::string_view path) {
    auto bytes = read_file(std::string(path), kMaxImageFileBytes);
    if (!bytes) return bytes.failure();
    return decode_webp_bytes({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

Result<ImageSize> webp_size(FILE* f) {
    std::array<uint8_t, 64 * 1024> head;
    const size_t n = std::fread(head.data(), 1, head.size(), f);
    int w = 0, h = 0;
    if (!WebPGetInfo(head.data(), n, &w, &h)) {
        return Failure{"WebP decoding failed: invalid or truncated header"};
    }
    return ImageSize{uint32_t(w), uint32_t(h)};
}

// ---------------------------------------------------------------------------------------

Failure unknown_format_failure(const std::optional<std::string>& ext) {
    if (!ext) return Failure{"The image format could not be determined"};
    return Failure{"The file extension ." + echo_text(*ext) +
                   " was not recognized as an image format"};
}

// Decoders that read from memory through a FILE, for bytes already loaded.
Result<DecodedImage> decode_from_memory(std::span<const uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::WebP) return decode_webp_bytes(bytes);
    if (format == ImageFormat::Tiff) {
        // libtiff reads by path or descriptor; an in-memory stream serves both uses here.
        return Failure{"TIFF decoding from memory is not supported"};
    }
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f) return Failure{os_error_text(errno)};
    FilePtr file(f);
    return format == ImageFormat::Png ? decode_png(f) : decode_jpeg_codec(f);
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
    auto starts = [&](std::initializer_list<uint8_t> sig, size_t at = 0) {
        if (b.size() < at + sig.size()) return false;
        return std::equal(sig.begin(), sig.end(), b.begin() + at);
    };
    if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ImageFormat::Png;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return ImageFormat::Tiff;
    if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return ImageFormat::WebP;
    return std::nullopt;
}

Result<DecodedImage> decode_image_file_as(std::string_view path, ImageFormat format) {
    if (format == ImageFormat::Tiff) return decode_tiff(path);
    if (format == ImageFormat::WebP) return decode_webp_file(path);
    auto f = open_buffered(path);
    if (!f) return f.failure();
    return format == ImageFormat::Png ? decode_png(f->get()) : decode_jpeg_codec(f->get());
}

Result<DecodedImage> decode_image_file(std::string_view path) {
    const auto ext = path_extension_lower(path);
    const auto format = ext ? format_from_extension(*ext) : std::nullopt;
    if (!format) return unknown_format_failure(ext);
    return decode_image_file_as(path, *format);
}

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
            return jpeg_size(f);
        case ImageFormat::Png:
            return png_size(f);
        case ImageFormat::WebP:
            return webp_size(f);
        case ImageFormat::Tiff:
            break;
    }
    return Failure{"TIFF decoding from memory is not supported"};
}

}  // namespace

Result<ImageSize> read_image_size(std::string_view path, std::optional<ImageFormat> hint) {
    auto f = open_buffered(path);
    if (!f) return f.failure();
    std::array<uint8_t, 16> head{};
    const size_t n = std::fread(head.data(), 1, head.size(), f->get());
    if (std::ferror(f->get())) return Failure{os_error_text(EIO)};
    auto format = format_from_content({head.data(), n});
    if (!format) format = hint;
    if (!format) return Failure{"The image format could not be determined"};
    if (*format == ImageFormat::Tiff) return tiff_size(path);
    std::rewind(f->get());
    return stream_image_size(f->get(), *format);
}

Result<ImageSize> read_image_size_bytes(std::span<const uint8_t> bytes) {
    const auto format = format_from_content(bytes);
    if (!format) return Failure{"The image format could not be determined"};
    if (*format == ImageFormat::Tiff) return stream_image_size(nullptr, *format);
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f) return Failure{os_error_text(errno)};
    FilePtr file(f);
    return stream_image_size(f, *format);
}

// ---------------------------------------------------------------------------------------
// TurboJPEG

namespace {

struct TjHandle {
    tjhandle handle = tjInitDecompress();
    ~TjHandle() {
        if (handle) tjDestroy(handle);
    }
    std::string error() const { return tjGetErrorStr2(handle); }
};

}  // namespace

Result<ImageSize> read_jpeg_header(std::span<const uint8_t> jpeg) {
    TjHandle tj;
    if (!tj.handle) return Failure{tjGetErrorStr2(nullptr)};
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                            &subsampling, &colorspace) != 0) {
        return Failure{tj.error()};
    }
    return ImageSize{uint32_t(w), uint32_t(h)};
}

Result<DecodedImage> decode_jpeg_turbo(std::span<const uint8_t> jpeg, int denominator) {
    TjHandle tj;
    if (!tj.handle) return Failure{tjGetErrorStr2(nullptr)};
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                            &subsampling, &colorspace) != 0) {
        return Failure{tj.error()};
    }
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) {
        return Failure{"Unsupported scaling factor"};
    }
    const uint32_t sw = uint32_t((uint64_t(w) + denominator - 1) / denominator);
    const uint32_t sh = uint32_t((uint64_t(h) + denominator - 1) / denominator);
    const uint64_t bytes = uint64_t(sw) * sh * 3;
    if (!fits_available_memory(bytes)) {
        return Failure{"Not enough memory to decode a " + uint_text(uint32_t(w)) + " x " +
                       uint_text(uint32_t(h)) + " JPEG (" + uint_text(bytes) + " bytes)"};
    }
    DecodedImage img;
    if (auto st = allocate(img, sw, sh, PixelLayout::Rgb8); !st) return st.failure();
    // A file with restart markers at MCU-row starts decodes in bands on the pool.
    if (decode_jpeg_in_bands(jpeg, denominator, img.samples.data(), sw, sh)) return img;
    // A warning (truncated or corrupt data) fails the decode anyway; stop at the first one
    // instead of decoding the rest. Hostile progressive files are cut off at 500 scans.
    if (tjDecompress2(tj.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                      img.samples.data(), int(sw), int(sw * 3), int(sh), TJPF_RGB,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return Failure{tj.error()};
    }
    return img;
}

Result<DecodedImage> open_full_image(std::string_view path) {
    const auto ext = path_extension_lower(path);
    if (ext && (*ext == "jpg" || *ext == "jpeg")) {
        if (auto bytes = read_file(std::string(path), kMaxImageFileBytes)) {
            auto img = decode_jpeg_turbo(
                {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, 1);
            if (img) return img;
        }
    }
    return decode_image_file(path);
}

}  // namespace tvq
