// The one resampler: separable fixed-point convolution, one kernel per pass, compiled for
// every CPU target Highway knows and dispatched at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "processing/resize.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifndef TVQ_RESIZE_TYPES
#define TVQ_RESIZE_TYPES
namespace tvq::resize_detail {

// Weights are Q14 (16384 is one); the intermediate between the passes is Q6.
inline constexpr int kWeightBits = 14;
inline constexpr int kMidBits = 6;
inline constexpr int kHorizontalToMidShift = kWeightBits - kMidBits;  // 8
inline constexpr int kVerticalFromMidShift = kWeightBits + kMidBits;  // 20

}  // namespace tvq::resize_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace tvq::resize_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One output row of the horizontal pass. `src` holds the source row with at least 32 bytes
// of padding; `out` gets out_width pixels of `channels` samples plus one spare sample. Each
// output pixel sums `pairs` pairs of source pixels: the two pixels' samples are interleaved
// into 16-bit lanes and multiplied with the pair of weights in one widening multiply-add,
// giving the pixel's channels in four 32-bit lanes (an RGB pixel's fourth lane is zero).
template <typename Out, int Shift>
void horizontal_row(const uint8_t* src, int channels, uint32_t out_width, const uint32_t* start,
                    const int32_t* pair_weights, uint32_t pairs, Out* out) {
#if HWY_TARGET == HWY_SCALAR
    for (uint32_t x = 0; x < out_width; ++x) {
        const uint8_t* p = src + size_t(start[x]) * channels;
        const int32_t* w = pair_weights + size_t(x) * pairs;
        for (int c = 0; c < channels; ++c) {
            int32_t acc = 1 << (Shift - 1);
            for (uint32_t k = 0; k < pairs; ++k) {
                acc += int16_t(uint32_t(w[k]) & 0xFFFF) * p[2 * k * channels + c] +
                       int16_t(uint32_t(w[k]) >> 16) * p[(2 * k + 1) * channels + c];
            }
            acc >>= Shift;
            if constexpr (sizeof(Out) == 1) acc = std::clamp(acc, 0, 255);
            out[size_t(x) * channels + c] = Out(acc);
        }
    }
#else
    const hn::FixedTag<int32_t, 4> d32;
    const hn::FixedTag<int16_t, 8> d16;
    const hn::FixedTag<uint8_t, 16> d8;
    const hn::Rebind<Out, decltype(d32)> dout;
    // Byte k of pixel 0 and of pixel 1 into the low halves of 16-bit lanes 2k and 2k + 1.
    alignas(16) static constexpr uint8_t kRgb[16] = {0, 0x80, 3, 0x80, 1,    0x80, 4,    0x80,
                                                     2, 0x80, 5, 0x80, 0x80, 0x80, 0x80, 0x80};
    alignas(16) static constexpr uint8_t kRgba[16] = {0, 0x80, 4, 0x80, 1, 0x80, 5, 0x80,
                                                      2, 0x80, 6, 0x80, 3, 0x80, 7, 0x80};
    const auto interleave = hn::Load(d8, channels == 4 ? kRgba : kRgb);
    const auto round = hn::Set(d32, 1 << (Shift - 1));
    const size_t step = size_t(channels) * 2;
    for (uint32_t x = 0; x < out_width; ++x) {
        const uint8_t* p = src + size_t(start[x]) * channels;
        const int32_t* w = pair_weights + size_t(x) * pairs;
        auto acc0 = round;
        auto acc1 = hn::Zero(d32);
        for (uint32_t k = 0; k < pairs; ++k, p += step) {
            const auto two =
                hn::BitCast(d16, hn::TableLookupBytesOr0(hn::LoadU(d8, p), interleave));
            const auto wk = hn::BitCast(d16, hn::Set(d32, w[k]));
            acc0 = hn::ReorderWidenMulAccumulate(d32, two, wk, acc0, acc1);
        }
        const auto sum = hn::RearrangeToOddPlusEven(acc0, acc1);
        hn::StoreU(hn::DemoteTo(dout, hn::ShiftRight<Shift>(sum)), dout,
                   out + size_t(x) * channels);
    }
#endif
}

// One output row of the vertical pass: out[i] = sum over k of w[k] * rows[k][i], rounded,
// shifted and clamped to 0..255.
template <typename In, int Shift>
void vertical_row(const In* const* rows, const int32_t* w, uint32_t taps, size_t n, uint8_t* out) {
    size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<int32_t> d32;
    const hn::Rebind<In, decltype(d32)> din;
    const hn::Rebind<uint8_t, decltype(d32)> d8;
    const size_t lanes = hn::Lanes(d32);
    const auto round = hn::Set(d32, 1 << (Shift - 1));
    for (; i + lanes <= n; i += lanes) {
        auto acc = round;
        for (uint32_t k = 0; k < taps; ++k) {
            const auto v = hn::PromoteTo(d32, hn::LoadU(din, rows[k] + i));
            acc = hn::Add(acc, hn::Mul(v, hn::Set(d32, w[k])));
        }
        hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<Shift>(acc)), d8, out + i);
    }
#endif
    for (; i < n; ++i) {
        int32_t acc = 1 << (Shift - 1);
        for (uint32_t k = 0; k < taps; ++k) acc += w[k] * int32_t(rows[k][i]);
        out[i] = uint8_t(std::clamp(acc >> Shift, 0, 255));
    }
}

void HorizontalToMid(const uint8_t* src, int channels, uint32_t out_width, const uint32_t* start,
                     const int32_t* weights, uint32_t taps, int16_t* out) {
    horizontal_row<int16_t, kHorizontalToMidShift>(src, channels, out_width, start, weights, taps,
                                                   out);
}
void HorizontalTo8(const uint8_t* src, int channels, uint32_t out_width, const uint32_t* start,
                   const int32_t* weights, uint32_t taps, uint8_t* out) {
    horizontal_row<uint8_t, kWeightBits>(src, channels, out_width, start, weights, taps, out);
}
void VerticalFromMid(const int16_t* const* rows, const int32_t* w, uint32_t taps, size_t n,
                     uint8_t* out) {
    vertical_row<int16_t, kVerticalFromMidShift>(rows, w, taps, n, out);
}
void VerticalFrom8(const uint8_t* const* rows, const int32_t* w, uint32_t taps, size_t n,
                   uint8_t* out) {
    vertical_row<uint8_t, kWeightBits>(rows, w, taps, n, out);
}

}  // namespace tvq::resize_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <numbers>
#include <vector>

#include "processing/resize.h"

namespace tvq {
namespace resize_detail {

HWY_EXPORT(HorizontalToMid);
HWY_EXPORT(HorizontalTo8);
HWY_EXPORT(VerticalFromMid);
HWY_EXPORT(VerticalFrom8);

namespace {

constexpr size_t kRowPadding = 32;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) {
    return std::abs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}
double triangle(double x) {
    return std::max(0.0, 1.0 - std::abs(x));
}

// The weights of one axis: for each output position the first source index and `taps`
// Q14 weights (zero-padded), summing exactly to 16384.
struct AxisWeights {
    uint32_t taps = 0;
    std::vector<uint32_t> start;
    std::vector<int32_t> weights;
    // The same weights two by two, as 16-bit pairs in one word (low half first), for the
    // horizontal pass; an odd count ends with a zero weight.
    uint32_t pairs = 0;
    std::vector<int32_t> pair_weights;
};

// One axis of a source region: `size` source pixels from `begin` (both in source pixels, the
// begin possibly fractional) of an axis `extent` pixels long.
struct AxisRegion {
    double begin = 0;
    double size = 0;
    uint32_t extent = 0;
};

// The pixels whose centres lie inside the region, as [first, first + count).
struct Window {
    uint32_t first = 0;
    uint32_t count = 0;
};

Window window_of(const AxisRegion& r) {
    // Positions count from the whole pixel at the region's start, so that a region of whole
    // pixels computes exactly as the same pixels cut out would.
    const double base = std::floor(r.begin);
    const double f = r.begin - base;
    const double lo = std::max(0.0, std::ceil(f - 0.5));
    const double hi = std::min(double(r.extent) - base, std::floor(f + r.size - 0.5) + 1.0);
    Window w;
    if (hi > lo) {
        w.first = uint32_t(base + lo);
        w.count = uint32_t(hi - lo);
    } else {
        // Narrower than a pixel and between two centres: the pixel under its middle.
        const double middle = std::floor(r.begin + r.size / 2);
        w.first = uint32_t(std::clamp(middle, 0.0, double(std::max(r.extent, 1u) - 1)));
        w.count = 1;
    }
    return w;
}

AxisWeights axis_weights(const AxisRegion& region, uint32_t out, ResampleFilter filter) {
    const Window window = window_of(region);
    const uint32_t in = window.count;
    // The window's first pixel is index 0 below; `f` is where the region starts relative to it.
    const double f = region.begin - double(window.first);
    const double scale = region.size / double(out);
    const double widen = std::max(scale, 1.0);
    const double radius = filter == ResampleFilter::Lanczos3   ? 3.0
                          : filter == ResampleFilter::Triangle ? 1.0
                                                               : 0.5;
    const double support = radius * widen;

    struct Span {
        uint32_t first;
        std::vector<double> w;
    };
    std::vector<Span> spans(out);
    uint32_t taps = 1;
    for (uint32_t o = 0; o < out; ++o) {
        const double center = f + (o + 0.5) * scale;
        const int64_t lo = std::max<int64_t>(0, int64_t(std::floor(center - support)));
        const int64_t hi = std::min<int64_t>(in, int64_t(std::ceil(center + support)) + 1);
        Span& span = spans[o];
        span.first = uint32_t(lo);
        double sum = 0.0;
        for (int64_t i = lo; i < hi; ++i) {
            double w;
            if (filter == ResampleFilter::AreaAverage) {
                // The part of the output pixel [o * scale, (o + 1) * scale) that pixel i covers.
                w = std::max(0.0, std::min<double>(i + 1 - f, (o + 1) * scale) -
                                      std::max<double>(i - f, o * scale));
            } else {
                const double t = (double(i) + 0.5 - center) / widen;
                w = filter == ResampleFilter::Lanczos3 ? lanczos3(t) : triangle(t);
            }
            span.w.push_back(w);
            sum += w;
        }
        // Trim the zero weights at both ends so the window is as narrow as the kernel.
        size_t a = 0, b = span.w.size();
        while (a < b && span.w[a] == 0.0) ++a;
        while (b > a && span.w[b - 1] == 0.0) --b;
        if (a == b || sum == 0.0) {
            // No source pixel under the kernel (cannot happen for sane sizes): take the nearest.
            span.first = uint32_t(std::clamp<int64_t>(int64_t(center), 0, int64_t(in) - 1));
            span.w.assign(1, 1.0);
            sum = 1.0;
        } else {
            span.first += uint32_t(a);
            span.w = std::vector<double>(span.w.begin() + a, span.w.begin() + b);
        }
        for (double& w : span.w) w /= sum;
        taps = std::max<uint32_t>(taps, uint32_t(span.w.size()));
    }
    taps = std::min(taps, in);

    AxisWeights axis;
    axis.taps = taps;
    axis.start.resize(out);
    axis.weights.assign(size_t(out) * taps, 0);
    for (uint32_t o = 0; o < out; ++o) {
        const Span& span = spans[o];
        // Keep the fixed-size window inside the source; the weights move along with it.
        const uint32_t first = std::min(span.first, in - taps);
        const uint32_t offset = span.first - first;
        axis.start[o] = window.first + first;
        int32_t* w = axis.weights.data() + size_t(o) * taps;
        // Each weight is the step of the rounded running sum, so rounding errors do not pile
        // up across a wide kernel: a strong reduction has thousands of weights near one unit,
        // and rounding each alone would shift the whole pixel by several levels.
        int32_t total = 0;
        double exact = 0.0;
        size_t largest = offset;
        for (size_t k = 0; k < span.w.size(); ++k) {
            exact += span.w[k] * (1 << kWeightBits);
            const int32_t rounded = int32_t(std::lround(exact));
            w[offset + k] = rounded - total;
            total = rounded;
            if (w[offset + k] > w[largest]) largest = offset + k;
        }
        // The sum can still be a unit off one; the largest weight takes the rest.
        w[largest] += (1 << kWeightBits) - total;
    }
    axis.pairs = (taps + 1) / 2;
    axis.pair_weights.assign(size_t(out) * axis.pairs, 0);
    for (uint32_t o = 0; o < out; ++o) {
        const int32_t* w = axis.weights.data() + size_t(o) * taps;
        for (uint32_t j = 0; j < axis.pairs; ++j) {
            const uint32_t lo = uint16_t(int16_t(w[2 * j]));
            const uint32_t hi = 2 * j + 1 < taps ? uint16_t(int16_t(w[2 * j + 1])) : 0;
            axis.pair_weights[size_t(o) * axis.pairs + j] = int32_t(lo | hi << 16);
        }
    }
    return axis;
}

// Whether an axis of the region maps whole source pixels one to one onto the output.
bool is_copy(const AxisRegion& r, uint32_t out) {
    return r.begin == std::floor(r.begin) && r.size == double(out) &&
           r.begin + r.size <= double(r.extent);
}

// Splits `rows` output rows into bands, a few per thread so that the last ones finish
// together; small images stay on one thread.
size_t band_count(uint32_t rows, uint64_t work, unsigned max_threads) {
    const unsigned threads =
        max_threads ? max_threads : unsigned(tbb::this_task_arena::max_concurrency());
    const uint64_t by_work = std::max<uint64_t>(1, work / (1u << 18));
    return size_t(std::min<uint64_t>({rows, uint64_t(threads) * 4, by_work}));
}

// Runs body(y0, y1) over bands of output rows, taken strictly from the top down, so that the
// source rows above the first unfinished band are never needed again: after each band,
// `finished_above(y)` is told the first output row of the first band still to finish (under a
// lock, with y growing).
template <typename BandBody>
void run_bands(uint32_t rows, uint64_t work, unsigned max_threads, BandBody&& band_body,
               const std::function<void(uint32_t)>& finished_above,
               const std::function<void(uint32_t)>& before_band = {}) {
    auto body = [&](uint32_t a, uint32_t b) {
        if (before_band) before_band(b);
        band_body(a, b);
    };
    const size_t bands = band_count(rows, work, max_threads);
    auto first_row = [&](size_t b) { return uint32_t(uint64_t(rows) * b / bands); };
    if (bands <= 1) {
        body(0u, rows);
        if (finished_above) finished_above(rows);
        return;
    }
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<char> done(bands, 0);
    size_t lowest = 0;
    auto run = [&] {
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, bands, 1),
            [&](const tbb::blocked_range<size_t>& r) {
                for (size_t k = r.begin(); k < r.end(); ++k) {
                    const size_t b = next++;
                    body(first_row(b), first_row(b + 1));
                    if (!finished_above) continue;
                    std::lock_guard lock(mutex);
                    done[b] = 1;
                    const size_t before = lowest;
                    while (lowest < bands && done[lowest]) ++lowest;
                    if (lowest != before) finished_above(first_row(lowest));
                }
            },
            tbb::simple_partitioner());
    };
    if (max_threads) {
        tbb::task_arena arena{static_cast<int>(max_threads)};
        arena.execute(run);
    } else {
        run();
    }
}

// Where the resampled rows go: `height` rows of `width` pixels, `pitch` bytes apart.
struct Destination {
    uint8_t* data;
    size_t pitch;
    uint8_t* row(uint32_t y) const { return data + size_t(y) * pitch; }
};

template <int C>
void resample_rows(const PixelView<C>& src, const AxisRegion& rx, const AxisRegion& ry,
                   Destination dst, uint32_t out_w, uint32_t out_h, ResampleFilter filter,
                   unsigned max_threads, const std::function<void(uint32_t)>& release_above,
                   const std::function<void(uint32_t)>& wait_rows = {}) {
    const bool h_pass = !is_copy(rx, out_w);
    const bool v_pass = !is_copy(ry, out_h);
    const size_t out_stride = size_t(out_w) * C;
    const AxisWeights hx = h_pass ? axis_weights(rx, out_w, filter) : AxisWeights{};
    const AxisWeights vy = v_pass ? axis_weights(ry, out_h, filter) : AxisWeights{};
    const uint32_t x0 = uint32_t(rx.begin), y0 = uint32_t(ry.begin);
    const uint64_t work = uint64_t(out_w) * out_h * C * (hx.taps + vy.taps + 1);
    // The first source row that output row y still reads.
    auto first_source_row = [&](uint32_t y) {
        if (y >= out_h) return src.height;
        return v_pass ? vy.start[y] : y0 + y;
    };
    std::function<void(uint32_t)> finished_above;
    if (release_above) {
        finished_above = [&](uint32_t y) { release_above(first_source_row(y)); };
    }
    // Before the output rows up to `end` are made: the source rows they read are there.
    std::function<void(uint32_t)> before_band;
    if (wait_rows) {
        before_band = [&](uint32_t end) {
            wait_rows(v_pass ? vy.start[end - 1] + vy.taps : y0 + end);
        };
    }

    // A source row copied with padding for the 16-byte loads (one pixel past the window).
    auto padded_source = [&](std::vector<uint8_t>& buf, uint32_t y) {
        std::memcpy(buf.data(), src.row(y), src.stride());
        return buf.data();
    };

    if (!h_pass && !v_pass) {
        run_bands(
            out_h, work, max_threads,
            [&](uint32_t a, uint32_t b) {
                for (uint32_t y = a; y < b; ++y) {
                    std::memcpy(dst.row(y), src.at(x0, y0 + y), out_stride);
                }
            },
            finished_above, before_band);
        return;
    }

    if (!v_pass) {
        run_bands(
            out_h, work, max_threads,
            [&](uint32_t a, uint32_t b) {
                std::vector<uint8_t> in(src.stride() + kRowPadding, 0), out(out_stride + 8);
                for (uint32_t y = a; y < b; ++y) {
                    HWY_DYNAMIC_DISPATCH(HorizontalTo8)
                    (padded_source(in, y0 + y), C, out_w, hx.start.data(), hx.pair_weights.data(),
                     hx.pairs, out.data());
                    std::memcpy(dst.row(y), out.data(), out_stride);
                }
            },
            finished_above, before_band);
        return;
    }

    if (!h_pass) {
        run_bands(
            out_h, work, max_threads,
            [&](uint32_t a, uint32_t b) {
                std::vector<const uint8_t*> rows(vy.taps);
                for (uint32_t y = a; y < b; ++y) {
                    for (uint32_t k = 0; k < vy.taps; ++k) rows[k] = src.at(x0, vy.start[y] + k);
                    HWY_DYNAMIC_DISPATCH(VerticalFrom8)
                    (rows.data(), vy.weights.data() + size_t(y) * vy.taps, vy.taps, out_stride,
                     dst.row(y));
                }
            },
            finished_above, before_band);
        return;
    }

    // Both passes: each band keeps a ring of horizontally filtered source rows, so every
    // source row is filtered once per band however many output rows use it.
    run_bands(
        out_h, work, max_threads,
        [&](uint32_t a, uint32_t b) {
            const size_t ring_size = vy.taps;
            const size_t mid_stride = out_stride + 8;
            std::vector<int16_t> ring(ring_size * mid_stride);
            std::vector<uint8_t> in(src.stride() + kRowPadding, 0);
            std::vector<const int16_t*> rows(vy.taps);
            uint32_t next = vy.start[a];  // the next source row not yet in the ring
            for (uint32_t y = a; y < b; ++y) {
                const uint32_t first = vy.start[y];
                const uint32_t end = first + vy.taps;
                for (uint32_t r = std::max(next, first); r < end; ++r) {
                    HWY_DYNAMIC_DISPATCH(HorizontalToMid)
                    (padded_source(in, r), C, out_w, hx.start.data(), hx.pair_weights.data(),
                     hx.pairs, ring.data() + (r % ring_size) * mid_stride);
                }
                next = std::max(next, end);
                for (uint32_t k = 0; k < vy.taps; ++k) {
                    rows[k] = ring.data() + ((first + k) % ring_size) * mid_stride;
                }
                HWY_DYNAMIC_DISPATCH(VerticalFromMid)
                (rows.data(), vy.weights.data() + size_t(y) * vy.taps, vy.taps, out_stride,
                 dst.row(y));
            }
        },
        finished_above, before_band);
}

template <int C>
PixelImage<C> resample_impl(const PixelImage<C>& src, uint32_t out_w, uint32_t out_h,
                            ResampleFilter filter, unsigned max_threads) {
    PixelImage<C> dst = PixelImage<C>::uninitialized(out_w, out_h);
    resample_rows(PixelView<C>(src), AxisRegion{0, double(src.width), src.width},
                  AxisRegion{0, double(src.height), src.height},
                  Destination{dst.samples.data(), dst.stride()}, out_w, out_h, filter, max_threads,
                  nullptr);
    return dst;
}

void resample_region_into(const ImageTarget& target, const RgbView& image, SourceRegion region,
                          uint32_t width, uint32_t height, ResampleFilter filter,
                          const std::function<void(uint32_t)>& release_above,
                          const std::function<void(uint32_t)>& wait_rows = {}) {
    require_target_fits("resample_into", target, width, height);
    if (width == 0 || height == 0) return;
    resample_rows(image, AxisRegion{region.x, region.width, image.width},
                  AxisRegion{region.y, region.height, image.height},
                  Destination{target.canvas.at(target.x, target.y), target.canvas.stride()}, width,
                  height, filter, 0, release_above, wait_rows);
}

uint32_t scaled_side(uint32_t side, double s) {
    const double v = std::round(double(side) * s);
    if (!(v >= 1.0)) return 1;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

}  // namespace
}  // namespace resize_detail

RgbImage resample(const RgbImage& image, uint32_t width, uint32_t height, ResampleFilter filter,
                  unsigned max_threads) {
    return resize_detail::resample_impl<3>(image, std::max(width, 1u), std::max(height, 1u), filter,
                                           max_threads);
}

RgbaImage resample(const RgbaImage& image, uint32_t width, uint32_t height, ResampleFilter filter,
                   unsigned max_threads) {
    return resize_detail::resample_impl<4>(image, std::max(width, 1u), std::max(height, 1u), filter,
                                           max_threads);
}

void resample_into(const ImageTarget& target, const RgbView& image, SourceRegion region,
                   uint32_t width, uint32_t height, ResampleFilter filter) {
    resize_detail::resample_region_into(target, image, region, width, height, filter, nullptr);
}

void resample_into(const ImageTarget& target, const RgbView& image, SourceRegion region,
                   uint32_t width, uint32_t height, ResampleFilter filter,
                   const SourceRowHooks& rows) {
    resize_detail::resample_region_into(target, image, region, width, height, filter, rows.passed,
                                        rows.wait_rows);
}

void resample_into_releasing(const ImageTarget& target, RgbImage& image, SourceRegion region,
                             uint32_t width, uint32_t height, ResampleFilter filter,
                             const std::function<void(uint32_t)>& wait_rows) {
    uint8_t* released = image.samples.data();
    resize_detail::resample_region_into(
        target, image, region, width, height, filter,
        [&](uint32_t first_needed) {
            uint8_t* until = image.row(std::min(first_needed, image.height));
            if (until > released) released = discard_samples(released, until);
        },
        wait_rows);
    // Rows below the region may still be being written.
    if (wait_rows) wait_rows(image.height);
    image = RgbImage{};
}

RgbImage resize_exact(const RgbImage& image, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || image.width == 0 || image.height == 0) {
        return RgbImage::black(std::max(width, 1u), std::max(height, 1u));
    }
    return resample(image, width, height, ResampleFilter::Lanczos3);
}

DecodedImage downscale_to_long_edge(const DecodedImage& image, uint32_t max_edge) {
    if (image.width <= max_edge && image.height <= max_edge) return image;
    const double s = double(max_edge) / double(std::max(image.width, image.height));
    const uint32_t w = resize_detail::scaled_side(image.width, s);
    const uint32_t h = resize_detail::scaled_side(image.height, s);
    return to_decoded(resample(to_rgb(image), w, h, ResampleFilter::Triangle));
}

}  // namespace tvq

#endif  // HWY_ONCE
