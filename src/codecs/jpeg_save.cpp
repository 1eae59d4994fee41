/*
 * Encodes an image as JPEG in bands of rows on the thread pool and puts the pieces together as one
 * file, in memory or straight on disk. A plan fixes the band height and count, each band is
 * encoded as a small JPEG of its own, and its header is dropped and its end marker replaced where
 * another band follows. The first band's header, given the full height, serves the whole file;
 * density and colour profile are edited into that header alone. The in-memory path collects all
 * bands before returning, while the direct path writes each one once its predecessors are written.
 */
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "codecs/jpeg_layout.h"
#include "codecs/jpeg_save.h"
#include "utils/atomic_file.h"
#include "utils/file_set.h"

namespace tvq {
namespace {

constexpr size_t kIccChunkData = 65519;  // 65,535 − 2 (length) − 12 ("ICC_PROFILE\0") − 2
constexpr uint8_t kIccSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};

Failure compress_failure(const std::string& cause) {
    return Failure{"turbojpeg compress failed: " + cause};
}

// About a megapixel a band: enough work to dwarf a band's set-up, small enough that a canvas
// of tens of megapixels keeps every thread busy to the end.
constexpr uint64_t kBandPixels = uint64_t(1) << 20;

// Rounds a megapixel to the nearest whole number of 128-row units, at least one. At width 4000 a
// unit is 512,000 pixels, so (1,048,576 + 256,000) / 512,000 gives 2 units, or 256 rows. The cap
// of 65,536 rows, reached by very narrow images, is itself a multiple of 128, so the result always
// passes the check in plan_bands.
uint32_t automatic_band_rows(uint32_t width) {
    const uint64_t unit_pixels = uint64_t(std::max(width, 1u)) * kJpegBandRowUnit;
    const uint64_t units = std::max<uint64_t>(1, (kBandPixels + unit_pixels / 2) / unit_pixels);
    return uint32_t(std::min<uint64_t>(units * kJpegBandRowUnit, 1u << 16));
}

}  // namespace

Status check_jpeg_quality(uint8_t quality) {
    // TurboJPEG 2.1 clamps an out-of-range quality silently; the format allows only 1..100.
    if (quality < 1 || quality > 100) return compress_failure("Quality must be between 1 and 100");
    return ok_status();
}

// Walks the header segments to the JFIF one and overwrites its density in place, so the length and
// all offsets stay as they were. Bytes with no JFIF segment before the first scan are left
// unchanged.
void set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi) {
    const size_t n = jpeg.size();
    if (n < 20 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
    size_t pos = 2;
    while (pos + 4 <= n && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xDA || marker == 0xD9) return;
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        // A length of 16 guarantees that the density bytes, up to pos + 15, lie in the segment.
        // The comparison takes in the zero that ends the JFIF tag.
        if (marker == 0xE0 && length >= 16 && pos + 2 + length <= n &&
            std::memcmp(&jpeg[pos + 4], "JFIF", 5) == 0) {
            // Density is stored as two bytes, high one first, the same for both axes: 300 becomes
            // 0x01, 0x2C.
            const uint8_t hi = uint8_t(dpi >> 8), lo = uint8_t(dpi);
            jpeg[pos + 11] = 1;  // dots per inch
            jpeg[pos + 12] = hi;
            jpeg[pos + 13] = lo;
            jpeg[pos + 14] = hi;
            jpeg[pos + 15] = lo;
            return;
        }
        pos += 2 + length;
    }
}

// Puts the profile right after the start-of-image marker, ahead of the existing segments, split
// into as many APP2 segments as it needs. An empty or oversized profile, or a JPEG of under two
// bytes, gives a plain copy of the input.
std::vector<uint8_t> embed_icc_profile(std::span<const uint8_t> jpeg,
                                       std::span<const uint8_t> profile) {
    if (profile.empty() || profile.size() > kMaxJpegIccProfileSize || jpeg.size() < 2) {
        return std::vector<uint8_t>(jpeg.begin(), jpeg.end());
    }
    // A profile of 70,000 bytes makes two chunks, of 65,519 and 4,481 bytes. Each costs 18 bytes
    // on top of its data: marker 2, length 2, signature 12, chunk number and count 2.
    const size_t chunks = (profile.size() + kIccChunkData - 1) / kIccChunkData;
    std::vector<uint8_t> out;
    out.reserve(jpeg.size() + profile.size() + chunks * 18);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
    for (size_t k = 0; k < chunks; ++k) {
        const size_t first = k * kIccChunkData;
        const size_t size = std::min(kIccChunkData, profile.size() - first);
        // The length field covers everything but the marker, so a full chunk gives 65,519 + 16 =
        // 65,535, the largest value two bytes can hold.
        const size_t length = size + 16;
        out.push_back(0xFF);
        out.push_back(0xE2);
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(length));
        out.insert(out.end(), std::begin(kIccSignature), std::end(kIccSignature));
        // Chunks are numbered from 1, and number and count have one byte each, so a profile can
        // have at most 255 chunks.
        out.push_back(uint8_t(k + 1));
        out.push_back(uint8_t(chunks));
        out.insert(out.end(), profile.begin() + first, profile.begin() + first + size);
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

size_t BandedJpeg::size() const {
    size_t total = header.size();
    for (const Band& b : bands) total += b.piece().size();
    return total;
}

// Offsets are summed serially first because each depends on the sizes before it; the parallel
// copies then write ranges that do not overlap.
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

// Checks the input and fixes the cut before any encoding starts. With 1000 rows and bands of 256,
// (1000 + 255) / 256 gives 4 bands, the last of 232 rows. A band_rows of 0 passes the multiple
// check and selects the automatic height.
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
    // Replaces whatever the caller set: joined bands need a marker at every MCU row, while a
    // single band needs none.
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
    auto encoded = jpeg_encode_rows(region_view(image, 0, first, image.width, height),
                                    plan.settings, capacity);
    if (!encoded) return encoded.failure();
    std::vector<uint8_t>& bytes = encoded.value();
    // The band is a complete JPEG, so its layout tells where its header ends. The end marker is
    // checked as well, because its last byte may be overwritten below.
    const auto layout = read_jpeg_layout(bytes);
    const size_t n = bytes.size();
    if (!layout || n < layout->scan_begin + 2 || bytes[n - 2] != 0xFF || bytes[n - 1] != 0xD9) {
        return Failure{"JPEG band encoder wrote an unexpected stream"};
    }
    if (header) {
        // Copied before the bytes are moved out below. The encoder wrote this band's own height,
        // so the two height bytes are replaced by the full image's, high byte first.
        header->assign(bytes.begin(), bytes.begin() + ptrdiff_t(layout->scan_begin));
        (*header)[layout->height_at()] = uint8_t(image.height >> 8);
        (*header)[layout->height_at() + 1] = uint8_t(image.height);
    }
    // Turns the end-of-image marker FF D9 into RST7. A band of 128 rows has eight MCU rows with
    // RST0 to RST6 between them, so RST7 comes next and the following band's own markers start
    // again at RST0.
    if (k + 1 < plan.count) bytes[n - 1] = 0xD7;
    BandedJpeg::Band band;
    // The band's own header stays in the buffer and is skipped through begin, which saves moving
    // the data.
    band.begin = layout->scan_begin;
    band.bytes = std::move(bytes);
    return band;
}

// Runs encode(k) for every band on the pool, the bands taken from the top down.
template <typename Encode>
void for_each_band(uint32_t count, Encode&& encode) {
    // The pool's range only sets how many calls are made; the shared counter hands out the
    // indices. Bands therefore start in ascending order whichever thread runs first, which keeps
    // few finished bands waiting in jpeg_save for an earlier one.
    std::atomic<uint32_t> next{0};
    tbb::parallel_for(
        tbb::blocked_range<uint32_t>(0, count, 1),
        [&](const tbb::blocked_range<uint32_t>& range) {
            for (uint32_t i = range.begin(); i < range.end(); ++i) encode(next++);
        },
        tbb::simple_partitioner());
}

}  // namespace

Result<BandedJpeg> jpeg_encode_bands(const RgbImage& image, const JpegSettings& settings,
                                     uint32_t band_rows) {
    auto planned = plan_bands(image, settings, band_rows);
    if (!planned) return planned.failure();
    const BandPlan& plan = *planned;
    BandedJpeg out;
    // One slot per band, each written by a single task, and the header only by band 0's, so no
    // lock is needed. Results are read after the pool is done, and when several bands fail the
    // topmost one's failure is returned.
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

Result<BandedJpeg> jpeg_save_buffer(const RgbImage& image, uint8_t quality, uint32_t dpi,
                                    std::optional<std::span<const uint8_t>> icc) {
    if (auto checked = check_jpeg_quality(quality); !checked) return checked.failure();
    auto banded = jpeg_encode_bands(image, turbojpeg_settings(quality));
    // jpeg_encode_bands returns the bare cause, so the compress prefix is added here; jpeg_save
    // does the same for its own planning and encoding errors.
    if (!banded) return compress_failure(banded.error());
    set_jfif_density(banded->header, dpi);
    if (icc) banded->header = embed_icc_profile(banded->header, *icc);
    return banded;
}

Status jpeg_save_bands(const std::filesystem::path& path, const BandedJpeg& jpeg) {
    auto file = AtomicFile::create(path);
    if (!file) return file.failure();
    if (auto w = file->write(jpeg.header.data(), jpeg.header.size()); !w) return w;
    for (const auto& band : jpeg.bands) {
        const auto piece = band.piece();
        if (auto w = file->write(piece.data(), piece.size()); !w) return w;
    }
    return file->commit();
}

Status jpeg_save(const std::filesystem::path& path, const RgbImage& image, uint8_t quality,
                 uint32_t dpi, std::optional<std::span<const uint8_t>> icc, FileSet* set) {
    // Quality and plan are checked before the output file is created, so bad arguments fail
    // without touching the disk.
    if (auto checked = check_jpeg_quality(quality); !checked) return checked.failure();
    auto planned = plan_bands(image, turbojpeg_settings(quality), 0);
    if (!planned) return compress_failure(planned.error());
    const BandPlan& plan = *planned;
    auto file = AtomicFile::create(path);
    if (!file) return file.failure();

    // Bands are written in order as soon as they and all before them are encoded, and handed
    // to the disk at once, so the final flush finds little left to do; a written band's memory
    // goes.
    std::mutex mutex;
    // From here to failure, the state is changed only under the mutex while bands run. failed is
    // atomic because tasks also read it before taking the lock, to skip encoding once the save is
    // lost.
    std::vector<std::optional<BandedJpeg::Band>> ready(plan.count);
    std::vector<uint8_t> header;
    uint32_t next = 0;
    uint64_t written = 0;
    std::optional<Failure> failure;
    std::atomic<bool> failed{false};
    // Called with the mutex held, so writes follow file order and written is the offset of the
    // next one. The range call starts write-out of just these bytes and does not wait for it to
    // finish.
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
        // Encoding runs outside the lock, so threads wait for each other only while a band is
        // stored or written.
        std::lock_guard lock(mutex);
        if (!band) {
            // The first failure is kept; later ones follow from a save that is already lost.
            if (!failure) failure = compress_failure(band.error());
            failed = true;
            return;
        }
        if (k == 0) {
            set_jfif_density(band_header, dpi);
            if (icc) band_header = embed_icc_profile(band_header, *icc);
            header = std::move(band_header);
        }
        ready[k] = std::move(band.value());
        // Whichever task fills the gap writes the whole run that is ready. If bands 1 and 2 finish
        // first they wait in their slots, and the task of band 0 then writes the header and bands
        // 0, 1 and 2. The header is in place by then, because band 0 stores it before filling its
        // slot.
        while (next < plan.count && ready[next] && !failed) {
            if (next == 0) write(header);
            // Checked again because writing the header may have just failed, and that failure must
            // be neither followed by more data nor replaced.
            if (!failed) write(ready[next]->piece());
            ready[next].reset();
            ++next;
        }
    });
    // All tasks have ended, so no lock is needed. Without a failure every band has been written,
    // and only then is the file passed on to be committed or held.
    if (failure) return *failure;
    return commit_or_hold(*file, set);
}

}  // namespace tvq
