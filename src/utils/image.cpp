/*
 * Manages the memory behind large sample buffers and converts decoded images between pixel
 * layouts. allocate_samples and free_samples split at kHugeThreshold: smaller buffers use operator
 * new and delete, while larger ones are aligned to huge pages and, as long as a SampleBufferReuse
 * lives, kept for the next fitting request. The kept list, the scope count and the lent sizes form
 * one process-wide state under one mutex. The conversions choose a template instance from the
 * layout once per image, which leaves the pixel loop free of layout checks.
 */
#include "utils/image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "utils/numbers.h"

namespace tvq {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeThreshold = size_t(8) << 20;

// A freed buffer kept for reuse, and the bytes of it still backed by memory.
struct KeptBuffer {
    void* p = nullptr;
    size_t bytes = 0;
    // Can be less than bytes, since pages never touched or given back by discard_samples take no
    // memory.
    size_t held = 0;
};

// Freed large buffers kept for reuse while a SampleBufferReuse lives.
struct ReuseState {
    std::mutex mutex;
    unsigned scopes = 0;
    std::vector<KeptBuffer> kept;            // oldest first
    // free_samples is told the size its caller asked for, so the real size of a larger reused
    // buffer has to be remembered here.
    std::unordered_map<void*, size_t> lent;  // buffers handed out larger than asked
};

ReuseState& reuse_state() {
    static ReuseState state;
    return state;
}

// The bytes of a page-aligned buffer backed by memory now; none where that cannot be told, so
// that memory given back is never counted as held.
size_t held_bytes(void* p, size_t bytes) noexcept {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    try {
        // Rounded up to whole pages: 5000 bytes on 4096-byte pages need 2 entries. mincore fills
        // one byte per page, whose lowest bit says whether the page is resident.
        std::vector<unsigned char> resident((bytes + page - 1) / page);
        if (mincore(p, bytes, resident.data()) != 0) return 0;
        size_t pages = 0;
        for (unsigned char r : resident) pages += r & 1;
        return std::min(bytes, pages * page);
    } catch (...) {
        return 0;
    }
}

// This memory comes from posix_memalign, so it is released with std::free and not with operator
// delete.
void* fresh_samples(size_t bytes) {
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);  // only advice: failure changes nothing
    return p;
}

}  // namespace

// The contents are not initialised, and a reused buffer still holds old samples. Whoever gets the
// buffer has to write a sample before reading it.
void* allocate_samples(size_t bytes) {
    if (bytes < kHugeThreshold) return ::operator new(bytes);
    ReuseState& r = reuse_state();
    // Buffers to give up are collected under the lock but freed after it, so that other threads do
    // not wait while large mappings are released.
    std::vector<void*> dropped;
    {
        std::lock_guard lock(r.mutex);
        // The closest fit no more than half as large again as asked.
        auto best = r.kept.end();
        for (auto it = r.kept.begin(); it != r.kept.end(); ++it) {
            // A request for 10 MiB accepts kept buffers from 10 to 15 MiB and takes the smallest
            // of them; one of 16 MiB is passed over.
            if (it->bytes >= bytes && it->bytes <= bytes + bytes / 2 &&
                (best == r.kept.end() || it->bytes < best->bytes)) {
                best = it;
            }
        }
        if (best != r.kept.end()) {
            void* p = best->p;
            if (best->bytes != bytes) r.lent[p] = best->bytes;
            r.kept.erase(best);
            return p;
        }
        // No fit: as many held bytes go as the new buffer takes, so that keeping never adds
        // to the memory the jobs themselves hold at most.
        size_t freed = 0;
        // Oldest first, counting held memory and not nominal size. For a new 12 MiB buffer, two
        // kept ones holding 8 MiB each both go.
        while (!r.kept.empty() && freed < bytes) {
            dropped.push_back(r.kept.front().p);
            freed += r.kept.front().held;
            r.kept.erase(r.kept.begin());
        }
    }
    for (void* p : dropped) std::free(p);
    return fresh_samples(bytes);
}

// bytes must be the size passed to allocate_samples, because it alone tells which of the two
// allocators the buffer came from.
void free_samples(void* p, size_t bytes) noexcept {
    if (bytes < kHugeThreshold) {
        ::operator delete(p);
        return;
    }
    ReuseState& r = reuse_state();
    {
        std::lock_guard lock(r.mutex);
        size_t real = bytes;
        // The entry is removed even if the buffer is freed next; otherwise a later allocation at
        // the same address would inherit a wrong size.
        if (auto it = r.lent.find(p); it != r.lent.end()) {
            real = it->second;
            r.lent.erase(it);
        }
        if (r.scopes > 0) {
            // Growing the list can throw, which must not leave a noexcept function.
            try {
                r.kept.push_back({p, real, held_bytes(p, real)});
                return;
            } catch (...) {
                // no room to note it: freed below
            }
        }
    }
    std::free(p);
}

SampleBufferReuse::SampleBufferReuse() {
    std::lock_guard lock(reuse_state().mutex);
    ++reuse_state().scopes;
}

// Scopes may overlap, and only the end of the last one empties the list. Swapping it out lets the
// buffers be freed after the lock is released.
SampleBufferReuse::~SampleBufferReuse() {
    ReuseState& r = reuse_state();
    std::vector<KeptBuffer> kept;
    {
        std::lock_guard lock(r.mutex);
        if (--r.scopes == 0) kept.swap(r.kept);
    }
    for (auto& block : kept) std::free(block.p);
}

uint64_t kept_sample_bytes() noexcept {
    ReuseState& r = reuse_state();
    std::lock_guard lock(r.mutex);
    uint64_t bytes = 0;
    for (const auto& block : r.kept) bytes += block.held;
    return bytes;
}

// Gives back the memory of the whole huge pages inside the range and returns where that part ends,
// or begin if there is none. From 1 MiB to 7 MiB, the pages from 2 to 6 MiB go and the address at
// 6 MiB is returned. Rounding inwards spares data that shares a page with either end. The samples
// given back are lost.
uint8_t* discard_samples(uint8_t* begin, uint8_t* end) noexcept {
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(kHugePage - 1);
    if (last <= first) return begin;
    // Only advice: where it fails the memory simply stays until the buffer is freed.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    return reinterpret_cast<uint8_t*>(last);
}

// Throws ImageTargetTooSmall unless the region lies within the canvas; touching the edge is
// allowed. At x = 10 on a canvas 100 wide, a width of 90 fits and 91 does not.
void require_target_fits(std::string_view step, const ImageTarget& target, uint64_t width,
                         uint64_t height) {
    if (uint64_t(target.x) + width <= target.canvas.width &&
        uint64_t(target.y) + height <= target.canvas.height) {
        return;
    }
    throw ImageTargetTooSmall(
        std::string(step) + ": a " + uint_text(width) + " x " + uint_text(height) + " region at (" +
        uint_text(target.x) + ", " + uint_text(target.y) + ") does not fit into a " +
        uint_text(target.canvas.width) + " x " + uint_text(target.canvas.height) + " image");
}

int layout_channels(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Grey8:
        case PixelLayout::Grey16:
            return 1;
        case PixelLayout::GreyAlpha8:
        case PixelLayout::GreyAlpha16:
            return 2;
        case PixelLayout::Rgb8:
        case PixelLayout::Rgb16:
        case PixelLayout::Rgb32F:
            return 3;
        case PixelLayout::Rgba8:
        case PixelLayout::Rgba16:
        case PixelLayout::Rgba32F:
            return 4;
    }
    // Reached only by a value outside the enumeration.
    return 3;
}

int layout_bytes_per_channel(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Grey8:
        case PixelLayout::GreyAlpha8:
        case PixelLayout::Rgb8:
        case PixelLayout::Rgba8:
            return 1;
        case PixelLayout::Grey16:
        case PixelLayout::GreyAlpha16:
        case PixelLayout::Rgb16:
        case PixelLayout::Rgba16:
            return 2;
        case PixelLayout::Rgb32F:
        case PixelLayout::Rgba32F:
            return 4;
    }
    return 1;
}

}  // namespace tvq

namespace tvq {
namespace {

inline uint8_t from16(uint16_t v) {
    // 65535 / 255 is 257, and adding 128 rounds to the nearest step: 128 gives 0, 129 gives 1 and
    // 65535 gives 255. The sum is made in 32 bits, as it would not fit into 16 near the top.
    return uint8_t((uint32_t(v) + 128) / 257);
}

inline uint8_t from_float(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Adding 0.5 in float before truncating rounds a product just below a half upwards.
    return round_saturate<uint8_t>(v * 255.0f);
}

// Reads channel `c` of pixel `i` as 8 bits, whatever the sample type.
template <typename Sample>
inline uint8_t to8(const Sample* s) {
    if constexpr (std::is_same_v<Sample, uint8_t>) {
        return *s;
    } else if constexpr (std::is_same_v<Sample, uint16_t>) {
        return from16(*s);
    } else {
        return from_float(*s);
    }
}

// Sample and Channels must match in.layout, because the raw bytes are reinterpreted accordingly.
// Rows are taken to follow each other without gaps. Grey is repeated into three channels; alpha is
// the last channel, dropped without blending for 3-channel output and set to 255 where the source
// has none.
template <typename Sample, int Channels, int OutChannels>
void convert_pixels(const DecodedImage& in, uint8_t* out) {
    const auto* src = reinterpret_cast<const Sample*>(in.samples.data());
    const size_t n = size_t(in.width) * in.height;
    for (size_t i = 0; i < n; ++i, src += Channels, out += OutChannels) {
        if constexpr (Channels <= 2) {
            const uint8_t g = to8(src);
            out[0] = out[1] = out[2] = g;
        } else {
            out[0] = to8(src);
            out[1] = to8(src + 1);
            out[2] = to8(src + 2);
        }
        if constexpr (OutChannels == 4) {
            if constexpr (Channels == 2 || Channels == 4) {
                out[3] = to8(src + Channels - 1);
            } else {
                out[3] = 255;
            }
        }
    }
}

template <int OutChannels>
void convert_any(const DecodedImage& in, uint8_t* out) {
    switch (in.layout) {
        case PixelLayout::Grey8:
            return convert_pixels<uint8_t, 1, OutChannels>(in, out);
        case PixelLayout::GreyAlpha8:
            return convert_pixels<uint8_t, 2, OutChannels>(in, out);
        case PixelLayout::Rgb8:
            return convert_pixels<uint8_t, 3, OutChannels>(in, out);
        case PixelLayout::Rgba8:
            return convert_pixels<uint8_t, 4, OutChannels>(in, out);
        case PixelLayout::Grey16:
            return convert_pixels<uint16_t, 1, OutChannels>(in, out);
        case PixelLayout::GreyAlpha16:
            return convert_pixels<uint16_t, 2, OutChannels>(in, out);
        case PixelLayout::Rgb16:
            return convert_pixels<uint16_t, 3, OutChannels>(in, out);
        case PixelLayout::Rgba16:
            return convert_pixels<uint16_t, 4, OutChannels>(in, out);
        case PixelLayout::Rgb32F:
            return convert_pixels<float, 3, OutChannels>(in, out);
        case PixelLayout::Rgba32F:
            return convert_pixels<float, 4, OutChannels>(in, out);
    }
}

}  // namespace

RgbImage to_rgb(const DecodedImage& image) {
    // The samples can start out uninitialised because the copy or conversion below writes them.
    RgbImage out = RgbImage::uninitialized(image.width, image.height);
    if (image.layout == PixelLayout::Rgb8) {
        std::copy(image.samples.begin(), image.samples.end(), out.samples.begin());
    } else {
        convert_any<3>(image, out.samples.data());
    }
    return out;
}

// Takes over the buffer of an Rgb8 image without copying pixels; other layouts go to the copying
// overload.
RgbImage to_rgb(DecodedImage&& image) {
    if (image.layout != PixelLayout::Rgb8) return to_rgb(static_cast<const DecodedImage&>(image));
    RgbImage out;
    out.width = image.width;
    out.height = image.height;
    out.samples = std::move(image.samples);
    // The samples have moved away, so the source must not go on claiming a size.
    image.width = image.height = 0;
    return out;
}

RgbaImage to_rgba(const DecodedImage& image) {
    RgbaImage out = RgbaImage::uninitialized(image.width, image.height);
    if (image.layout == PixelLayout::Rgba8) {
        std::copy(image.samples.begin(), image.samples.end(), out.samples.begin());
    } else {
        convert_any<4>(image, out.samples.data());
    }
    return out;
}

DecodedImage to_decoded(RgbImage image) {
    DecodedImage out;
    out.width = image.width;
    out.height = image.height;
    out.layout = PixelLayout::Rgb8;
    out.samples = std::move(image.samples);
    return out;
}

DecodedImage to_decoded(RgbaImage image) {
    DecodedImage out;
    out.width = image.width;
    out.height = image.height;
    out.layout = PixelLayout::Rgba8;
    out.samples = std::move(image.samples);
    return out;
}

// Paints columns x0 to x1 - 1 and rows y0 to y1 - 1, clipped to the image. The signed 64-bit
// corners may lie outside it: x0 = -5 with x1 = 3 paints columns 0 to 2.
void fill_rect(RgbImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Rgb colour) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, image.width);
    y1 = std::min<int64_t>(y1, image.height);
    // Also catches rectangles wholly outside the image or with swapped corners, before x0 and y0
    // are narrowed to unsigned.
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* p = image.at(uint32_t(x0), uint32_t(y));
        for (int64_t x = x0; x < x1; ++x, p += 3) {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

}  // namespace tvq
