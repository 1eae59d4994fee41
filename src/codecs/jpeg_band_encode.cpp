#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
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

namespace {

// How an image is cut: `count` bands of `rows` rows (the last one shorter), each encoded with
// `settings` and a restart marker per MCU row when there is more than one.
struct BandPlan {
    uint32_t rows = 0;
    uint32_t count = 0;
    JpegSettings settings;
};

Result<BandPlan> plan_bands(const RgbImage& image, const JpegSettings& settings,
                            uint32_t band_rows) {
    if (image.samples.size() != size_t(image.width) * image.height * 3) {
        return Failure{"Image buffer does not match its size"};
    }
    if (band_rows % kJpegBandRowUnit != 0) {
        return Failure{"JPEG bands must be a multiple of 128 rows"};
    }
    BandPlan plan;
    plan.rows = band_rows ? band_rows : automatic_band_rows(image.width);
    plan.count = std::max<uint32_t>(1, (image.height + plan.rows - 1) / plan.rows);
    plan.settings = settings;
    plan.settings.restart_rows = plan.count > 1 ? 1 : 0;
    return plan;
}

// Band k as a piece of the joined file: its entropy-coded data and the marker after it (RST7
// before the next band, which starts at a multiple of eight MCU rows, as a serial encoder
// writes there; the end of image after the last). `header`, for band 0, gets the file's header
// with the whole image's height.
Result<BandedJpeg::Band> encode_band(const RgbImage& image, const BandPlan& plan, uint32_t k,
                                     std::vector<uint8_t>* header) {
    const uint32_t first = k * plan.rows;
    const uint32_t height = std::min(plan.rows, image.height - first);
    // A photograph at high quality takes about half a byte a pixel.
    const size_t capacity = size_t(image.width) * height / 2 + 4096;
    auto encoded = encode_jpeg_rows(region_view(image, 0, first, image.width, height),
                                    plan.settings, capacity);
    if (!encoded) return encoded.failure();
    std::vector<uint8_t>& bytes = encoded.value();
    const auto layout = read_jpeg_layout(bytes);
    const size_t n = bytes.size();
    if (!layout || n < layout->scan_begin + 2 || bytes[n - 2] != 0xFF || bytes[n - 1] != 0xD9) {
        return Failure{"JPEG band encoder wrote an unexpected stream"};
    }
    if (header) {
        header->assign(bytes.begin(), bytes.begin() + ptrdiff_t(layout->scan_begin));
        (*header)[layout->height_at()] = uint8_t(image.height >> 8);
        (*header)[layout->height_at() + 1] = uint8_t(image.height);
    }
    if (k + 1 < plan.count) bytes[n - 1] = 0xD7;
    BandedJpeg::Band band;
    band.begin = layout->scan_begin;
    band.bytes = std::move(bytes);
    return band;
}

// Runs encode(k) for every band on the pool, the bands taken from the top down.
template <typename Encode>
void for_each_band(uint32_t count, Encode&& encode) {
    std::atomic<uint32_t> next{0};
    tbb::parallel_for(
        tbb::blocked_range<uint32_t>(0, count, 1),
        [&](const tbb::blocked_range<uint32_t>& range) {
            for (uint32_t i = range.begin(); i < range.end(); ++i) encode(next++);
        },
        tbb::simple_partitioner());
}

}  // namespace

Result<BandedJpeg> encode_jpeg_in_bands(const RgbImage& image, const JpegSettings& settings,
                                        uint32_t band_rows) {
    auto planned = plan_bands(image, settings, band_rows);
    if (!planned) return planned.failure();
    const BandPlan& plan = *planned;
    BandedJpeg out;
    std::vector<std::optional<Result<BandedJpeg::Band>>> encoded(plan.count);
    for_each_band(plan.count, [&](uint32_t k) {
        encoded[k] = encode_band(image, plan, k, k == 0 ? &out.header : nullptr);
    });
    out.bands.reserve(plan.count);
    for (auto& band : encoded) {
        if (!*band) return band->failure();
        out.bands.push_back(std::move(band->value()));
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

Status write_print_jpeg(const std::filesystem::path& path, const RgbImage& image, uint8_t quality,
                        uint32_t dpi, std::optional<std::span<const uint8_t>> icc) {
    if (auto checked = check_jpeg_quality(quality); !checked) return checked.failure();
    auto planned = plan_bands(image, turbojpeg_settings(quality), 0);
    if (!planned) return Failure{"turbojpeg compress failed: " + planned.error()};
    const BandPlan& plan = *planned;
    auto file = AtomicFile::create(path);
    if (!file) return file.failure();

    // Bands are written in order as soon as they and all before them are encoded, and handed
    // to the disk at once, so the final flush finds little left to do; a written band's memory
    // goes.
    std::mutex mutex;
    std::vector<std::optional<BandedJpeg::Band>> ready(plan.count);
    std::vector<uint8_t> header;
    uint32_t next = 0;
    uint64_t written = 0;
    std::optional<Failure> failure;
    std::atomic<bool> failed{false};
    auto write = [&](std::span<const uint8_t> bytes) {
        if (auto w = file->write(bytes.data(), bytes.size()); !w) {
            failure = w.failure();
            failed = true;
            return;
        }
        ::sync_file_range(file->fd(), off64_t(written), off64_t(bytes.size()),
                          SYNC_FILE_RANGE_WRITE);
        written += bytes.size();
    };
    for_each_band(plan.count, [&](uint32_t k) {
        if (failed) return;
        std::vector<uint8_t> band_header;
        auto band = encode_band(image, plan, k, k == 0 ? &band_header : nullptr);
        std::lock_guard lock(mutex);
        if (!band) {
            if (!failure) failure = Failure{"turbojpeg compress failed: " + band.error()};
            failed = true;
            return;
        }
        if (k == 0) {
            set_jfif_density(band_header, dpi);
            if (icc) band_header = embed_icc_profile(band_header, *icc);
            header = std::move(band_header);
        }
        ready[k] = std::move(band.value());
        while (next < plan.count && ready[next] && !failed) {
            if (next == 0) write(header);
            if (!failed) write(ready[next]->piece());
            ready[next].reset();
            ++next;
        }
    });
    if (failure) return *failure;
    return file->commit();
}

}  // namespace tvq
