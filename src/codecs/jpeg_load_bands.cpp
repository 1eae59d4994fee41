#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <numeric>
#include <vector>

#include "codecs/jpeg_layout.h"
#include "codecs/jpeg_load.h"
#include "codecs/libjpeg_errors.h"

// jerror.h needs jpeglib.h, which libjpeg_errors.h brings with the <cstdio> it needs.
#include <jerror.h>

namespace tvq {
namespace {

// Up to two megapixels of the source a band, and for a smaller picture an eighth of it, down to
// a quarter megapixel; a file with fewer than two bands is decoded serially.
uint64_t band_pixels(uint64_t total) {
    return std::clamp<uint64_t>(total / 8, uint64_t(1) << 18, uint64_t(2) << 20);
}

// Where the restart intervals of the first scan lie: interval i is data[begin[i], end[i]).
struct Intervals {
    std::vector<size_t> begin;
    std::vector<size_t> end;
};

// Finds every restart marker of the scan; false when one is out of sequence, or when the scan
// ends in anything but the end of image (another scan, a DNL marker) or runs past the data.
bool find_intervals(std::span<const uint8_t> jpeg, size_t scan_begin, Intervals& out) {
    const uint8_t* d = jpeg.data();
    const size_t n = jpeg.size();
    out.begin.push_back(scan_begin);
    size_t pos = scan_begin;
    while (pos < n) {
        const void* ff = std::memchr(d + pos, 0xFF, n - pos);
        if (!ff) return false;
        size_t at = size_t(static_cast<const uint8_t*>(ff) - d);
        size_t next = at + 1;
        while (next < n && d[next] == 0xFF) ++next;  // fill bytes
        if (next >= n) return false;
        const uint8_t marker = d[next];
        if (marker == 0x00) {  // a stuffed data byte
            pos = next + 1;
            continue;
        }
        at = next - 1;  // the marker's own FF
        if (marker >= 0xD0 && marker <= 0xD7) {
            // Out of sequence: damaged, and left to the serial decoder's own recovery.
            if (marker != 0xD0 + out.end.size() % 8) return false;
            out.end.push_back(at);
            out.begin.push_back(next + 1);
            pos = next + 1;
            continue;
        }
        if (marker != 0xD9) return false;
        out.end.push_back(at);
        return true;
    }
    return false;
}

// The pieces of one band's own small JPEG: the file's header with the band's height in its
// frame header, the band's intervals, an end-of-image marker.
struct PieceSource {
    jpeg_source_mgr pub;
    std::array<std::span<const uint8_t>, 5> pieces;
    size_t next = 0;
};

constexpr JOCTET kEndOfImage[2] = {0xFF, 0xD9};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<PieceSource*>(cinfo->src);
    while (src->next < src->pieces.size()) {
        const auto piece = src->pieces[src->next++];
        if (piece.empty()) continue;
        src->pub.next_input_byte = piece.data();
        src->pub.bytes_in_buffer = piece.size();
        return TRUE;
    }
    // Past the end: cannot happen for a complete band, which ends in its own marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

// A band that starts inside the file meets restart markers numbered from where it starts,
// not from RST0: every restart marker is taken as the one expected.
boolean resync_to_restart(j_decompress_ptr cinfo, int desired) {
    if (cinfo->unread_marker >= JPEG_RST0 && cinfo->unread_marker <= JPEG_RST0 + 7) {
        cinfo->unread_marker = 0;
        return TRUE;
    }
    return jpeg_resync_to_restart(cinfo, desired);
}

struct BandJob {
    std::span<const uint8_t> header_before_height;
    std::array<uint8_t, 2> height;
    std::span<const uint8_t> header_after_height;
    std::span<const uint8_t> data;
    int denominator = 1;
    uint32_t first_row = 0;   // output row of the band's first decoded row
    uint32_t keep_begin = 0;  // output rows kept: [keep_begin, keep_end)
    uint32_t keep_end = 0;
    uint8_t* out = nullptr;
    uint32_t width = 0;
};

struct Decoder {
    jpeg_decompress_struct cinfo{};
    LibjpegErrors err{};
    PieceSource src{};
    std::vector<uint8_t> scratch;  // rows decoded only as context for the kept ones
    bool created = false;

    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// No C++ object with a destructor is created between setjmp and the last libjpeg call.
bool run_band(Decoder& dec, const BandJob& job) {
    dec.cinfo.err = install_libjpeg_errors(dec.err);
    if (setjmp(dec.err.jump)) return false;
    jpeg_create_decompress(&dec.cinfo);
    dec.created = true;
    dec.src.pub.init_source = init_source;
    dec.src.pub.fill_input_buffer = fill_input_buffer;
    dec.src.pub.skip_input_data = skip_input_by_filling;
    dec.src.pub.resync_to_restart = resync_to_restart;
    dec.src.pub.term_source = term_source;
    dec.src.pieces = {job.header_before_height, std::span<const uint8_t>(job.height),
                      job.header_after_height, job.data, std::span<const uint8_t>(kEndOfImage, 2)};
    dec.cinfo.src = &dec.src.pub;
    jpeg_read_header(&dec.cinfo, TRUE);
    // TurboJPEG's decode: accurate DCT, smooth chroma upsampling, RGB out.
    dec.cinfo.out_color_space = JCS_RGB;
    dec.cinfo.scale_num = 1;
    dec.cinfo.scale_denom = unsigned(job.denominator);
    dec.cinfo.dct_method = JDCT_ISLOW;
    dec.cinfo.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&dec.cinfo);
    if (dec.cinfo.output_width != job.width || dec.cinfo.output_components != 3) return false;
    const size_t stride = size_t(job.width) * 3;
    while (dec.cinfo.output_scanline < dec.cinfo.output_height) {
        const uint32_t y = job.first_row + dec.cinfo.output_scanline;
        JSAMPROW row = y >= job.keep_begin && y < job.keep_end ? job.out + size_t(y) * stride
                                                               : dec.scratch.data();
        jpeg_read_scanlines(&dec.cinfo, &row, 1);
    }
    return dec.err.warnings == 0;
}

bool decode_band(const BandJob& job) {
    Decoder dec;
    dec.scratch.resize(size_t(job.width) * 3);
    return run_band(dec, job);
}

}  // namespace

bool jpeg_load_in_bands(std::span<const uint8_t> jpeg, int denominator, uint8_t* out,
                        uint32_t width, uint32_t height, uint32_t band_mcu_rows) {
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) return false;
    const auto layout = read_jpeg_layout(jpeg);
    if (!layout || (layout->frame_marker != 0xC0 && layout->frame_marker != 0xC1) ||
        layout->precision != 8 || layout->restart_interval == 0 || layout->width == 0 ||
        layout->height == 0 || !layout->full_spectral_scan ||
        layout->scan_components != layout->components.size()) {
        return false;
    }
    const size_t count = layout->components.size();
    if (count != 1 && count != 3) return false;
    uint32_t h_max = 1, v_max = 1;
    for (const auto& c : layout->components) {
        if (c.h_samp < 1 || c.h_samp > 4 || c.v_samp < 1 || c.v_samp > 4) return false;
        h_max = std::max<uint32_t>(h_max, c.h_samp);
        v_max = std::max<uint32_t>(v_max, c.v_samp);
    }
    // A scan of one component codes its blocks one by one, whatever its sampling.
    if (count == 1) h_max = v_max = 1;
    const uint32_t mcu_w = 8 * h_max, mcu_h = 8 * v_max;
    const uint64_t per_row = (uint64_t(layout->width) + mcu_w - 1) / mcu_w;
    const uint64_t mcu_rows = (uint64_t(layout->height) + mcu_h - 1) / mcu_h;
    const uint64_t interval = layout->restart_interval;
    const uint64_t out_w = (uint64_t(layout->width) + denominator - 1) / denominator;
    const uint64_t out_h = (uint64_t(layout->height) + denominator - 1) / denominator;
    if (out_w != width || out_h != height) return false;

    // MCU rows where an interval starts: every `step`-th.
    const uint64_t step = interval / std::gcd(interval, per_row);
    const uint64_t row_pixels = std::max<uint64_t>(1, uint64_t(layout->width) * mcu_h);
    const uint64_t rows_for_pixels =
        std::max<uint64_t>(1, band_pixels(row_pixels * mcu_rows) / row_pixels);
    // Bands at least four steps high, so the context rows below cost at most half again.
    uint64_t band = band_mcu_rows ? band_mcu_rows : std::max(rows_for_pixels, 4 * step);
    band = (band + step - 1) / step * step;
    const uint64_t bands = (mcu_rows + band - 1) / band;
    if (bands < 2) return false;

    Intervals intervals;
    if (!find_intervals(jpeg, layout->scan_begin, intervals)) return false;
    const uint64_t expected = (per_row * mcu_rows + interval - 1) / interval;
    if (intervals.begin.size() != expected) return false;

    // Smooth chroma upsampling reads one chroma row on each side of a row: a band is decoded
    // from one interval step above to one below, and keeps only its own rows.
    const uint64_t context = v_max > 1 ? step : 0;
    const uint64_t out_rows_per_mcu_row = mcu_h / uint32_t(denominator);
    std::vector<BandJob> jobs(bands);
    for (uint64_t k = 0; k < bands; ++k) {
        const uint64_t begin = k * band, end = std::min(mcu_rows, begin + band);
        const uint64_t from = begin >= context ? begin - context : 0;
        const uint64_t to = std::min(mcu_rows, end + context);
        const uint64_t first_interval = from * per_row / interval;
        const uint64_t last_interval =
            to == mcu_rows ? intervals.end.size() : to * per_row / interval;
        const uint32_t rows =
            uint32_t(std::min<uint64_t>(layout->height, to * mcu_h) - from * mcu_h);
        BandJob& job = jobs[k];
        job.header_before_height = jpeg.subspan(0, layout->height_at());
        job.height = {uint8_t(rows >> 8), uint8_t(rows)};
        job.header_after_height =
            jpeg.subspan(layout->height_at() + 2, layout->scan_begin - layout->height_at() - 2);
        job.data = jpeg.subspan(intervals.begin[first_interval],
                                intervals.end[last_interval - 1] - intervals.begin[first_interval]);
        job.denominator = denominator;
        job.first_row = uint32_t(from * out_rows_per_mcu_row);
        job.keep_begin = uint32_t(begin * out_rows_per_mcu_row);
        job.keep_end = uint32_t(std::min(out_h, end * out_rows_per_mcu_row));
        job.out = out;
        job.width = width;
    }
    std::atomic<bool> failed{false};
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, jobs.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
            for (size_t k = range.begin(); k < range.end() && !failed.load(); ++k) {
                if (!decode_band(jobs[k])) failed = true;
            }
        },
        tbb::simple_partitioner());
    return !failed;
}

}  // namespace tvq
