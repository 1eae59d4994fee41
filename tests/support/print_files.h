#pragma once

// Readers of written print files, independent of the writers: libtiff for TIFF, TurboJPEG and
// the raw JFIF header for JPEG.

#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "support/image_files.h"
#include "support/test_images.h"
#include "utils/image.h"

namespace tvq::testing {

struct TiffPrint {
    RgbImage image;
    float x_resolution = 0;
    float y_resolution = 0;
    bool has_icc = false;
};

// Strip TIFFs of 8-bit RGB, as the print writer makes them.
inline std::optional<TiffPrint> read_tiff_print(const std::filesystem::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return std::nullopt;
    TiffPrint out;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &out.x_resolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &out.y_resolution);
    uint32_t icc_size = 0;
    void* icc = nullptr;
    out.has_icc = TIFFGetField(tif, TIFFTAG_ICCPROFILE, &icc_size, &icc) == 1 && icc_size > 0;
    out.image = RgbImage::uninitialized(w, h);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) ok = TIFFReadScanline(tif, out.image.row(y), y) == 1;
    TIFFClose(tif);
    if (!ok) return std::nullopt;
    return out;
}

// The JFIF segment's density in dots per inch (units byte 1), or none.
inline std::optional<uint32_t> jfif_dpi(const std::vector<uint8_t>& jpeg) {
    for (size_t pos = 2; pos + 16 <= jpeg.size() && jpeg[pos] == 0xFF;) {
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (jpeg[pos + 1] == 0xE0 &&
            std::equal(jpeg.begin() + pos + 4, jpeg.begin() + pos + 9, "JFIF")) {
            if (jpeg[pos + 11] != 1) return std::nullopt;
            return uint32_t(jpeg[pos + 12]) << 8 | jpeg[pos + 13];
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

// Whether the JPEG carries an ICC_PROFILE APP2 segment.
inline bool has_icc_segment(const std::vector<uint8_t>& jpeg) {
    for (size_t pos = 2; pos + 16 <= jpeg.size() && jpeg[pos] == 0xFF;) {
        if (jpeg[pos + 1] == 0xDA) return false;
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (jpeg[pos + 1] == 0xE2 &&
            std::equal(jpeg.begin() + pos + 4, jpeg.begin() + pos + 15, "ICC_PROFILE")) {
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

}  // namespace tvq::testing
