/*
 * Builds image files and byte streams for tests to feed to decoders, calling libpng, libtiff,
 * libwebp and TurboJPEG directly. patterned makes source pixels, and the writers take them as
 * tightly packed rows, with a stride of width times bytes per pixel. Writers report failure by
 * returning false, encoders by returning an empty vector. write_tiff_header and jpeg_header_only
 * make streams whose headers can promise far more pixels than the data holds.
 */
#include "support/image_files.h"

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tvq::testing {

bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

DecodedImage patterned(uint32_t w, uint32_t h, PixelLayout layout) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.layout = layout;
    img.samples.resize(size_t(w) * h * img.bytes_per_pixel());
    const size_t n = size_t(w) * h * size_t(layout_channels(layout));
    const int bpc = layout_bytes_per_channel(layout);
    for (size_t i = 0; i < n; ++i) {
        if (bpc == 1) {
            // 37 is odd, so the byte runs through all 256 values before repeating: index 0 gives
            // 11, 1 gives 48 and 7 gives 270, which wraps to 14.
            img.samples[i] = uint8_t(i * 37 + 11);
        } else if (bpc == 2) {
            // Adding 4099 changes both bytes from one sample to the next, so swapped or dropped
            // halves show up: index 1 gives 4106, or 0x100A.
            const uint16_t v = uint16_t(i * 4099 + 7);
            std::memcpy(img.samples.data() + i * 2, &v, 2);
        } else {
            // Stays within 0 to 1, both ends included: index 9 gives 333 % 301 = 32, so 32 / 300,
            // about 0.107.
            const float v = float((i * 37) % 301) / 300.0f;
            std::memcpy(img.samples.data() + i * 4, &v, 4);
        }
    }
    return img;
}

bool write_png(const std::filesystem::path& path, const DecodedImage& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The values used for clean-up are set before
    // setjmp and not reassigned after it, so they are still valid.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    int type = PNG_COLOR_TYPE_RGB;
    switch (layout_channels(image.layout)) {
        case 1:
            type = PNG_COLOR_TYPE_GRAY;
            break;
        case 2:
            type = PNG_COLOR_TYPE_GRAY_ALPHA;
            break;
        case 3:
            type = PNG_COLOR_TYPE_RGB;
            break;
        default:
            type = PNG_COLOR_TYPE_RGB_ALPHA;
            break;
    }
    // A float layout gives 32 bits, which PNG does not have; libpng rejects it and the function
    // returns false through the jump above.
    const int depth = layout_bytes_per_channel(image.layout) * 8;
    png_set_IHDR(png, info, image.width, image.height, depth, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first, so little-endian samples are swapped on the way
    // out. The call has to follow png_write_info to affect the rows.
    if (depth == 16) png_set_swap(png);
    const size_t stride = size_t(image.width) * image.bytes_per_pixel();
    for (uint32_t y = 0; y < image.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(image.samples.data() + y * stride));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool write_tiff_header(const std::filesystem::path& path, uint32_t width, uint32_t height,
                       uint16_t samples, uint16_t bits, uint16_t photometric) {
    // The 8 asks for BigTIFF, whose 64-bit offsets leave room for very large claimed sizes.
    TIFF* tif = TIFFOpen(path.c_str(), "w8");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Caps a strip at 1048576 rows, so a height of 3000000 announces three strips, of which only
    // the first is written.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::min(height, 1u << 20));
    std::vector<uint8_t> strip(4096, 7);
    const bool written = TIFFWriteRawStrip(tif, 0, strip.data(), tmsize_t(strip.size())) >= 0;
    TIFFClose(tif);
    return written;
}

bool write_tiff(const std::filesystem::path& path, const DecodedImage& image, bool tiled) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    const int channels = layout_channels(image.layout);
    const int bpc = layout_bytes_per_channel(image.layout);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bpc * 8);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, bpc == 4 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Marks the last channel as alpha that is not premultiplied; without the tag a reader finds
    // one sample more than the photometric explains.
    if (channels == 2 || channels == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const size_t bpp = image.bytes_per_pixel();
    const size_t stride = size_t(image.width) * bpp;
    bool ok = true;
    if (tiled) {
        const uint32_t t = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, t);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, t);
        std::vector<uint8_t> tile(size_t(t) * t * bpp);
        for (uint32_t ty = 0; ty < image.height; ty += t) {
            for (uint32_t tx = 0; tx < image.width; tx += t) {
                // Edge tiles may be only partly covered, so clearing stops pixels of the previous
                // tile from showing up in the padding. In an image 20 pixels wide, the tile at tx
                // 16 copies 4 columns.
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = ty; y < std::min(ty + t, image.height); ++y) {
                    const uint32_t cols = std::min(t, image.width - tx);
                    std::memcpy(tile.data() + (y - ty) * t * bpp,
                                image.samples.data() + y * stride + tx * bpp, cols * bpp);
                }
                ok &= TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        // Four rows per strip makes even small images span several strips: 10 rows give strips of
        // 4, 4 and 2.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
        for (uint32_t y = 0; y < image.height; ++y) {
            ok &= TIFFWriteScanline(tif, const_cast<uint8_t*>(image.samples.data() + y * stride), y,
                                    0) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

bool write_webp(const std::filesystem::path& path, const DecodedImage& image) {
    uint8_t* out = nullptr;
    size_t size = 0;
    if (image.layout == PixelLayout::Rgba8) {
        size = WebPEncodeLosslessRGBA(image.samples.data(), int(image.width), int(image.height),
                                      int(image.width * 4), &out);
    } else {
        // Any layout but Rgba8 is read as three bytes per pixel, so callers must pass only 8-bit
        // RGB here.
        size = WebPEncodeLosslessRGB(image.samples.data(), int(image.width), int(image.height),
                                     int(image.width * 3), &out);
    }
    if (!size) return false;
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return write_bytes(path, bytes);
}

std::vector<uint8_t> encode_jpeg(const RgbImage& image, int quality, bool subsample) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> bytes;
    if (tjCompress2(tj, image.samples.data(), int(image.width), int(image.width * 3),
                    int(image.height), TJPF_RGB, &out, &size, subsample ? TJSAMP_420 : TJSAMP_444,
                    quality, 0) == 0) {
        bytes.assign(out, out + size);
    }
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::vector<uint8_t> encode_cmyk_jpeg(uint32_t w, uint32_t h, const uint8_t (&cmyk)[4]) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = cmyk[i % 4];
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, pixels.data(), int(w), int(w) * 4, int(h), TJPF_CMYK, &out,
                               &size, TJSAMP_444, 95, 0);
    std::vector<uint8_t> bytes;
    if (rc == 0) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::vector<uint8_t> jpeg_header_only(uint16_t width, uint16_t height) {
    tjhandle tj = tjInitCompress();
    // A real 16 x 16 stream supplies valid tables and headers, of which only the announced size is
    // then changed.
    std::vector<uint8_t> grey(16 * 16, 128);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, grey.data(), 16, 16, 16, TJPF_GRAY, &out, &size, TJSAMP_GRAY, 90, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    // Patch the frame header's size, then cut the stream a few bytes into the scan.
    for (size_t i = 2; i + 9 < bytes.size();) {
        const uint8_t marker = bytes[i + 1];
        // The length is big-endian and counts its own two bytes but not the marker, so the next
        // segment starts at i + 2 + len. A segment of length 16 at offset 2 leads to 20.
        const size_t len = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (marker == 0xC0) {
            // The frame header holds length, precision, then height before width, high byte first:
            // a height of 300 is stored as 1 and 44.
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
        }
        if (marker == 0xDA) {
            // Keeps the scan header and up to four bytes after it. The walk must end here because
            // entropy data carries no lengths to step by.
            bytes.resize(std::min(bytes.size(), i + 2 + len + 4));
            break;
        }
        i += 2 + len;
    }
    return bytes;
}

}  // namespace tvq::testing
