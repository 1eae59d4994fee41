#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>

#include "codecs/jpeg.h"
#include "codecs/jpeg_bands.h"
#include "codecs/jpeg_layout.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

// About a megapixel a band: enough work to dwarf a band's set-up, small enough that a canvas
// of tens of megapixels keeps every thread busy to the end.
constexpr uint64_t kBandPixels = uint64_t(1) << 20;

uint32_t automatic_band_rows(uint32_t width) {
    const uint64_t unit_pixels = uint64_t(std::max(width, 1u)) * kJpegBandRowUnit;
    const uint64_t units = std::max<uint64_t>(1, (kBandPixels + unit_pixels / 2) / unit_pixels);
    return uint32_t(std::min<uint64_t>(units * kJpegBandRowUnit, 1u << 16));
}

}  // namespace

size_t BandedJpeg::size() const {
    size_t total = header.size();
    for (const Band& b : bands) total += b.piece().size();
    return total;
}

void BandedJpeg::copy_to(uint8_t* out) const {
    std::memcpy(out, header.data(), header.size());
    std::vector<size_t> offsets(bands.size());
    size_t at = header.size();
    for (size_t k = 0; k < bands.size(); ++k) {
        offsets[k] = at;
        at += bands[k].piece().size();
    }
    tbb::parallel_for(size_t(0), bands.size(), [&](size_t k) {
        const auto piece = bands[k].piece();
        std::memcpy(out + offsets[k], piece.data(), piece.size());
    });
}

std::vector<uint8_t> BandedJpeg::joined() const {
    std::vector<uint8_t> out(size());
    copy_to(out.data());
    return out;
}

Result<BandedJpeg> encode_jpeg_in_bands(const RgbImage& image, const JpegSettings& settings,
                                        uint32_t band_rows) {
    if (image.samples.size() != size_t(image.width) * image.height * 3) {
        return Failure{"Image buffer does not match its size"};
    }
    if (band_rows % kJpegBandRowUnit != 0) {
        return Failure{"JPEG bands must be a multiple of 128 rows"};
    }
    const uint32_t rows = band_rows ? band_rows : automatic_band_rows(image.width);
    const uint32_t count = std::max<uint32_t>(1, (image.height + rows - 1) / rows);

    JpegSettings band_settings = settings;
    band_settings.restart_rows = count > 1 ? 1 : 0;
    std::vector<std::optional<Result<std::vector<uint8_t>>>> encoded(count);
    tbb::parallel_for(
        tbb::blocked_range<uint32_t>(0, count, 1),
        [&](const tbb::blocked_range<uint32_t>& range) {
            for (uint32_t k = range.begin(); k < range.end(); ++k) {
                const uint32_t first = k * rows;
                const uint32_t height = std::min(rows, image.height - first);
                // A photograph at high quality takes about half a byte a pixel.
                const size_t capacity = size_t(image.width) * height / 2 + 4096;
                encoded[k] = encode_jpeg_rows(region_view(image, 0, first, image.width, height),
                                              band_settings, capacity);
            }
        },
        tbb::simple_partitioner());

    BandedJpeg out;
    out.bands.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        Result<std::vector<uint8_t>>& band = *encoded[k];
        if (!band) return band.failure();
        std::vector<uint8_t>& bytes = band.value();
        const auto layout = read_jpeg_layout(bytes);
        const size_t n = bytes.size();
        if (!layout || n < layout->scan_begin + 2 || bytes[n - 2] != 0xFF || bytes[n - 1] != 0xD9) {
            return Failure{"JPEG band encoder wrote an unexpected stream"};
        }
        if (k == 0) {
            out.header.assign(bytes.begin(), bytes.begin() + ptrdiff_t(layout->scan_begin));
            // The first band's frame header names the whole image's height.
            out.header[layout->height_at()] = uint8_t(image.height >> 8);
            out.header[layout->height_at() + 1] = uint8_t(image.height);
        }
        // Between bands the restart marker that a serial encoder would write there: the next
        // band starts at a multiple of eight MCU rows, after RST7.
        if (k + 1 < count) bytes[n - 1] = 0xD7;
        out.bands[k].begin = layout->scan_begin;
        out.bands[k].bytes = std::move(bytes);
    }
    return out;
}

Result<BandedJpeg> encode_print_jpeg(const RgbImage& image, uint8_t quality, uint32_t dpi,
                                     std::optional<std::span<const uint8_t>> icc) {
    if (auto checked = check_jpeg_quality(quality); !checked) return checked.failure();
    auto banded = encode_jpeg_in_bands(image, turbojpeg_settings(quality));
    if (!banded) return Failure{"turbojpeg compress failed: " + banded.error()};
    set_jfif_density(banded->header, dpi);
    if (icc) banded->header = embed_icc_profile(banded->header, *icc);
    return banded;
}

Status write_banded_jpeg(const std::filesystem::path& path, const BandedJpeg& jpeg) {
    auto file = AtomicFile::create(path);
    if (!file) return file.failure();
    if (auto w = file->write(jpeg.header.data(), jpeg.header.size()); !w) return w;
    for (const auto& band : jpeg.bands) {
        const auto piece = band.piece();
        if (auto w = file->write(piece.data(), piece.size()); !w) return w;
    }
    return file->commit();
}

}  // namespace tvq
