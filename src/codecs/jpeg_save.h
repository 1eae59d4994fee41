#pragma once

// JPEG out: baseline 4:2:0 through the codec's own encoder, serially (thumbnails, previews, the
// picture inside PDF files) or in bands of whole MCU rows on the data-parallel pool (print
// files). Restart markers cut a JPEG's entropy-coded data into pieces that start afresh (no
// bits carried over, DC predictions reset), so bands of rows can be encoded separately and
// joined under one header; the bytes are exactly a serial encode's with the same markers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "utils/image.h"

namespace tvq {

class FileSet;

// Baseline JPEG through the libjpeg API with its default settings (4:2:0 chroma, standard
// Huffman tables, JFIF segment): the encoder behind thumbnails, previews and the image inside
// PDF files. `quality` is 1..100; `initial_capacity` sizes the output buffer up front (it grows
// as needed). The error text is the encoder's own message.
Result<std::vector<uint8_t>> jpeg_encode_baseline(const RgbImage& image, int quality,
                                                  size_t initial_capacity = 0);

// The choices a baseline 4:2:0 encode leaves open.
struct JpegSettings {
    int quality = 95;  // 1..100
    // The fast integer DCT, which TurboJPEG takes below quality 96, instead of the accurate one.
    bool fast_dct = false;
    // A restart marker before every this many MCU rows; 0 for none.
    unsigned restart_rows = 0;
};

// Exactly what TurboJPEG's tjCompress2 does at `quality` with 4:2:0 chroma and no flags.
JpegSettings turbojpeg_settings(int quality);

// Encodes the pixels as one baseline JPEG with `settings`. With the settings of
// turbojpeg_settings the bytes are tjCompress2's; with the defaults, jpeg_encode_baseline's.
Result<std::vector<uint8_t>> jpeg_encode_rows(const RgbView& rows, const JpegSettings& settings,
                                              size_t initial_capacity = 0);

// The quality range every print JPEG is held to: "turbojpeg compress failed: Quality must be
// between 1 and 100" outside 1..100 (TurboJPEG 2.1 would clamp it silently).
Status check_jpeg_quality(uint8_t quality);

// Records `dpi` (its low 16 bits) as dots per inch in the JFIF APP0 segment, in place. A buffer
// that is not a JPEG or has no JFIF segment is left unchanged; no segment is added.
void set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi);

// The most profile bytes one JPEG can carry: 255 APP2 chunks of 65,519 bytes.
inline constexpr size_t kMaxJpegIccProfileSize = 255 * 65519;

// A copy of `jpeg` with the profile inserted as ICC_PROFILE APP2 segments directly after the
// start-of-image marker (the first two bytes). An empty profile, one too large to number (over
// kMaxJpegIccProfileSize) and a buffer shorter than two bytes give an unchanged copy.
std::vector<uint8_t> embed_icc_profile(std::span<const uint8_t> jpeg,
                                       std::span<const uint8_t> profile);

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
// of the serial jpeg_encode_rows with restart_rows 1; an image of one band has none, and its
// bytes are the serial encoder's with no markers. The bands depend only on the image size (and
// `band_rows`, a multiple of kJpegBandRowUnit; 0 chooses about a megapixel each), never on the
// threads at hand, so one image always gives one file.
Result<BandedJpeg> jpeg_encode_bands(const RgbImage& image, const JpegSettings& settings,
                                     uint32_t band_rows = 0);

// The JPEG print file in memory: `image` encoded in bands with TurboJPEG's settings at
// `quality` (pixel for pixel what tjCompress2 gives), `dpi` recorded in the JFIF segment and the
// colour profile, when there is one, embedded ahead of it; only the header is edited, the bands
// stay as they were written. Failures: check_jpeg_quality's, or "turbojpeg compress failed: "
// and the encoder's text.
Result<BandedJpeg> jpeg_save_buffer(const RgbImage& image, uint8_t quality, uint32_t dpi,
                                    std::optional<std::span<const uint8_t>> icc);

// jpeg_save_buffer straight into a file in place of `path`, atomically: each band is written
// (and handed to the disk) as soon as it and the bands before it are encoded, while the later
// ones still are, and its memory goes then. Failures: jpeg_save_buffer's, or the atomic
// writer's; nothing replaces the target then. Given a set, the written file joins it instead
// of going in place.
Status jpeg_save(const std::filesystem::path& path, const RgbImage& image, uint8_t quality,
                 uint32_t dpi, std::optional<std::span<const uint8_t>> icc, FileSet* set = nullptr);

// Writes an encoded file in place of `path`, atomically: the header and then each band straight
// from where it was encoded, with no joined copy. Failures are the atomic writer's.
Status jpeg_save_bands(const std::filesystem::path& path, const BandedJpeg& jpeg);

}  // namespace tvq
