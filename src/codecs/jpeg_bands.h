#pragma once

// Baseline JPEG in bands of whole MCU rows, coded on the data-parallel pool. Restart markers
// cut a JPEG's entropy-coded data into pieces that start afresh (no bits carried over, DC
// predictions reset), so bands of rows can be encoded separately and joined under one header,
// and a file whose markers fall at MCU-row starts can be decoded band by band. Both give
// exactly the pixels of a serial encode or decode.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "codecs/libjpeg.h"
#include "core/result.h"
#include "utils/image.h"

namespace tvq {

// Encoded bands hold a multiple of this many rows (eight MCU rows of 4:2:0): a band that starts
// at a multiple of eight MCU rows numbers its restart markers as the whole file does, so the
// bands join as they are, with one RST7 between them.
inline constexpr uint32_t kJpegBandRowUnit = 128;

// A JPEG as its bands left it: the header (start of image to start of scan, the whole image's
// height), then each band's entropy-coded data with the marker that ends it (RST7 between
// bands, the end-of-image marker after the last). Joined, they are one file.
struct BandedJpeg {
    struct Band {
        std::vector<uint8_t> bytes;
        size_t begin = 0;  // the band's piece is bytes[begin, bytes.size())
        std::span<const uint8_t> piece() const {
            return std::span<const uint8_t>(bytes).subspan(begin);
        }
    };
    std::vector<uint8_t> header;
    std::vector<Band> bands;

    size_t size() const;
    // Writes the whole file into `out`, which holds size() bytes; bands in parallel.
    void copy_to(uint8_t* out) const;
    std::vector<uint8_t> joined() const;
};

// Encodes `image` as a baseline 4:2:0 JPEG (restart_rows of `settings` is not used). An image of
// several bands has a restart marker before every MCU row, and its bytes are then exactly those
// of the serial encode_jpeg_rows with restart_rows 1; an image of one band has none, and its
// bytes are the serial encoder's with no markers. The bands depend only on the image size (and
// `band_rows`, a multiple of kJpegBandRowUnit; 0 chooses about a megapixel each), never on the
// threads at hand, so one image always gives one file.
Result<BandedJpeg> encode_jpeg_in_bands(const RgbImage& image, const JpegSettings& settings,
                                        uint32_t band_rows = 0);

// The JPEG print file: `image` encoded in bands with TurboJPEG's settings at `quality` (pixel
// for pixel what encode_jpeg gives), `dpi` recorded in the JFIF segment and the colour profile,
// when there is one, embedded ahead of it; only the header is edited, the bands stay as they
// were written. Failures as encode_jpeg's.
Result<BandedJpeg> encode_print_jpeg(const RgbImage& image, uint8_t quality, uint32_t dpi,
                                     std::optional<std::span<const uint8_t>> icc);

// encode_print_jpeg straight into a file in place of `path`, atomically: each band is written
// (and handed to the disk) as soon as it and the bands before it are encoded, while the later
// ones still are, and its memory goes then. Failures: encode_print_jpeg's, or the atomic
// writer's; nothing replaces the target then.
Status write_print_jpeg(const std::filesystem::path& path, const RgbImage& image, uint8_t quality,
                        uint32_t dpi, std::optional<std::span<const uint8_t>> icc);

// Writes the file in place of `path`, atomically: the header and then each band straight from
// where it was encoded, with no joined copy. Failures are the atomic writer's.
Status write_banded_jpeg(const std::filesystem::path& path, const BandedJpeg& jpeg);

// Decodes the JPEG at 1/denominator scale (1, 2, 4 or 8) into `out`, `width` x `height` RGB
// pixels without row padding (the scaled size of the frame, rounded up), band by band on the
// pool: the same pixels TurboJPEG's full decode gives. Only a single-scan sequential Huffman
// file of 8-bit samples, with one or three components, whose restart markers fall at MCU-row
// starts and are all present qualifies; for any other, for one too small to gain, and for a
// damaged band (an error or a warning), the answer is false and `out` must be decoded serially
// instead. `band_mcu_rows` (0: about two megapixels a band) sets the bands' height.
bool decode_jpeg_in_bands(std::span<const uint8_t> jpeg, int denominator, uint8_t* out,
                          uint32_t width, uint32_t height, uint32_t band_mcu_rows = 0);

}  // namespace tvq
