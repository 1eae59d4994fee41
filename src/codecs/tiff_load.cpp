/*
 * Decodes a TIFF through libtiff, or reads only its size. tiff_load takes layouts that
 * DecodedImage can hold as they are sample for sample, from tiles or scanlines, and sends the rest
 * through libtiff's RGBA reader. Both ways check the decode limit before allocating the pixels.
 * Each call has its own TiffMessages, which collects libtiff's text for the failure message and is
 * declared before the handle so that it outlives it.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/tiff_messages.h"

namespace tvq {

using namespace decode_detail;

namespace {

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
    // Given up only once the open has succeeded; until then the descriptor is still owned here.
    fd->release();  // TIFFClose closes it
    return TiffPtr(tif);
}

Failure tiff_failure(const TiffMessages& messages, const char* fallback) {
    return Failure{"TIFF decoding failed: " + messages.error_or(fallback)};
}

// Layouts read sample for sample; everything else goes through libtiff's RGBA reader.
std::optional<PixelLayout> tiff_direct_layout(uint16_t photometric, uint16_t spp, uint16_t bps,
                                              uint16_t format, uint16_t planar) {
    // Separate planes store each channel on its own, while the direct path copies whole
    // interleaved pixels.
    if (planar != PLANARCONFIG_CONTIG) return std::nullopt;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    // Greyscale where zero means white does not count as grey here, because copying its samples
    // would give a negative; the RGBA reader inverts it. The depth is left to integer_layout, and
    // a combination without a layout also goes to that reader.
    if (format == SAMPLEFORMAT_UINT && ((grey && spp <= 2) || (rgb && spp >= 3))) {
        return integer_layout(spp, bps);
    }
    // Floating-point samples are taken directly only as 32-bit RGB, with or without a fourth
    // channel.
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
        // The copy below steps through the tile by tile_row for up to th rows, so a smaller tile
        // is refused. A zero width or height would keep the loops from advancing. The upper bound
        // stops a damaged header from demanding a huge buffer.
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
                // Tiles on the right and bottom edges are stored at full size but reach past the
                // image, so only the part inside is copied. With a width of 1000 and 256-pixel
                // tiles, the last column starts at 768 and gives 232 pixels.
                const uint32_t rows = std::min(th, img.height - ty);
                const size_t copy = size_t(std::min(tw, img.width - tx)) * img.bytes_per_pixel();
                for (uint32_t r = 0; r < rows; ++r) {
                    // The target steps by image rows and the source by tile rows; the two strides
                    // differ unless the tile is as wide as the image.
                    std::memcpy(img.samples.data() + (size_t(ty) + r) * row_bytes +
                                    size_t(tx) * img.bytes_per_pixel(),
                                tile.data() + size_t(r) * tile_row, copy);
                }
            }
        }
        return ok_status();
    }
    // libtiff writes a full scanline at each call, so any other size would not match the rows of
    // the buffer.
    if (uint64_t(TIFFScanlineSize64(tif)) != row_bytes) {
        return tiff_failure(messages, "unexpected scanline size");
    }
    // Rows are read from the top down, since compressed strips can only be decoded in sequence.
    for (uint32_t y = 0; y < img.height; ++y) {
        if (TIFFReadScanline(tif, img.samples.data() + size_t(y) * row_bytes, y, 0) < 0) {
            return tiff_failure(messages, "scanline read failed");
        }
    }
    return ok_status();
}

}  // namespace

Result<DecodedImage> tiff_load(std::string_view path) {
    TiffMessages messages;
    auto opened = open_tiff(path, messages);
    if (!opened) return opened.failure();
    TIFF* tif = opened->get();
    uint32_t width = 0, height = 0;
    // These values stand when a tag is missing. That matters most for photometric, which is read
    // below without asking libtiff for a default.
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
        // Bytes per pixel: four 32-bit float channels make 4 * 4 = 16.
        const uint64_t bpp = uint64_t(layout_channels(*layout)) * layout_bytes_per_channel(*layout);
        if (auto st = check_decode_limit(width, height, bpp); !st) return st.failure();
        if (auto st = allocate(img, width, height, *layout); !st) return st.failure();
        if (auto st = tiff_read_direct(tif, img, messages); !st) return st.failure();
        return img;
    }

    // Palette, YCbCr, CMYK, bilevel, separate planes and the like: 8-bit RGBA through libtiff.
    char reason[1024] = "";
    // Asked before anything is allocated, so an unsupported file fails early and with libtiff's
    // own reason. libtiff expects room for 1024 characters there.
    if (!TIFFRGBAImageOK(tif, reason)) {
        return Failure{std::string("TIFF decoding failed: unsupported image: ") + reason};
    }
    // Only these files carry a channel beyond their colours that is worth keeping. For the others
    // libtiff fills alpha with 255, and it is dropped below.
    const bool alpha = (photometric == PHOTOMETRIC_RGB && spp >= 4) ||
                       (photometric == PHOTOMETRIC_MINISBLACK && spp >= 2);
    if (auto st = check_decode_limit(width, height, 4); !st) return st.failure();
    DecodedImage rgba;
    if (auto st = allocate(rgba, width, height, PixelLayout::Rgba8); !st) return st.failure();
    // The orientation puts the top row first, where libtiff's plain call would start at the
    // bottom. The final 0 tells libtiff to carry on past read errors instead of stopping at the
    // first.
    if (!TIFFReadRGBAImageOriented(tif, width, height,
                                   reinterpret_cast<uint32_t*>(rgba.samples.data()),
                                   ORIENTATION_TOPLEFT, 0)) {
        return tiff_failure(messages, "image read failed");
    }
    // The raster holds ABGR words; on this little-endian platform their bytes are R, G, B, A.
    if (alpha) return rgba;
    // The RGBA buffer lives until the return, so this branch holds 4 + 3 = 7 bytes per pixel at
    // its peak.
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

// Reports the two size tags as stored. Neither the layout nor the decode limit is checked, so
// success here does not mean that tiff_load will accept the file.
Result<ImageSize> tiff_load_size(std::string_view path) {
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

}  // namespace tvq
