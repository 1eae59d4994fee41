#pragma once

// The pixel image types and the rule every image step follows.
//
// An image step (a wrap, a resample, a paste) comes in one or both of two forms:
//   - `step(image, ...)` returns a new image of the size the step gives;
//   - `step_into(target, image, ...)` writes the same pixels into the region of a larger image
//     that starts at the target's corner, and nothing outside that region, so that a pipeline
//     composes straight into the sheet it already holds instead of making a full-size copy.
// Where both exist the returning form is the `_into` form run on a new image of exactly the
// region's size, so the two never differ. A target that cannot hold the whole region is the
// caller's mistake, never a property of the user's data: the step throws ImageTargetTooSmall
// before it writes anything; it never clips and never quietly does nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tvq {

// Sample memory: large buffers are aligned to and advised for huge pages, so that touching a
// 100-MB canvas costs a few dozen page faults instead of tens of thousands.
void* allocate_samples(size_t bytes);
void free_samples(void* p, size_t bytes) noexcept;

// While one lives, large sample buffers that are freed are kept and handed to the next
// allocation of about their size: many exports in a row then reuse the memory of the ones
// before instead of having the kernel zero fresh pages for each (with a dozen at once, a fifth
// of their processor time). Kept memory never exceeds what the exports held at most; it goes
// back to the system when the last scope ends.
class SampleBufferReuse {
  public:
    SampleBufferReuse();
    ~SampleBufferReuse();
    SampleBufferReuse(const SampleBufferReuse&) = delete;
    SampleBufferReuse& operator=(const SampleBufferReuse&) = delete;
};
// The bytes the freed buffers kept now still hold (pages given back by discard_samples are not
// counted): memory the process holds that is free to be had.
uint64_t kept_sample_bytes() noexcept;

// Leaves new elements uninitialised on resize, for buffers a step overwrites completely.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocate_samples(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { free_samples(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using SampleBuffer = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

// 8-bit pixels row by row without padding; `Channels` bytes per pixel.
template <int Channels>
struct PixelImage {
    static constexpr int kChannels = Channels;
    uint32_t width = 0;
    uint32_t height = 0;
    SampleBuffer samples;

    size_t stride() const { return size_t(width) * Channels; }
    uint8_t* row(uint32_t y) { return samples.data() + size_t(y) * stride(); }
    const uint8_t* row(uint32_t y) const { return samples.data() + size_t(y) * stride(); }
    uint8_t* at(uint32_t x, uint32_t y) { return row(y) + size_t(x) * Channels; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return row(y) + size_t(x) * Channels; }

    // A black (all zero) image. Sizes must have been checked by the caller.
    static PixelImage black(uint32_t w, uint32_t h) {
        PixelImage img = uninitialized(w, h);
        std::fill(img.samples.begin(), img.samples.end(), uint8_t{0});
        return img;
    }
    // Contents undefined: only for steps that write every sample. A sample count beyond what
    // can be addressed is an allocation failure, never a smaller buffer behind a large size.
    static PixelImage uninitialized(uint32_t w, uint32_t h) {
        if (h != 0 && w > SIZE_MAX / Channels / h) throw std::bad_alloc();
        PixelImage img;
        img.width = w;
        img.height = h;
        img.samples.resize(size_t(w) * h * Channels);
        return img;
    }
};

using RgbImage = PixelImage<3>;

// Pixels held by someone else, read through: `height` rows of `width` pixels, `pitch` bytes
// from one row to the next (a whole image, or a region of a larger one). stride(), row() and
// at() read as an image's do.
template <int Channels>
struct PixelView {
    const uint8_t* data = nullptr;
    size_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    PixelView() = default;
    PixelView(const uint8_t* first, size_t row_pitch, uint32_t w, uint32_t h)
        : data(first), pitch(row_pitch), width(w), height(h) {}
    // Implicit: an image is a view of the whole of itself.
    PixelView(const PixelImage<Channels>& image)
        : data(image.samples.data()),
          pitch(image.stride()),
          width(image.width),
          height(image.height) {}

    size_t stride() const { return size_t(width) * Channels; }
    const uint8_t* row(uint32_t y) const { return data + size_t(y) * pitch; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return row(y) + size_t(x) * Channels; }
};
using RgbView = PixelView<3>;

// The width x height region of `image` at (x, y); the caller keeps it inside the image.
inline RgbView region_view(const RgbImage& image, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height) {
    return RgbView(image.samples.data() + size_t(y) * image.stride() + size_t(x) * 3,
                   image.stride(), width, height);
}

// Gives the whole huge pages (2 MiB) inside [begin, end) back to the system, for samples a step
// has read for the last time before the buffer itself is freed: the memory the process holds
// shrinks at once, the next buffers to be written (the sheet the step writes, other jobs') take
// those pages instead of fresh ones, and the bytes read as zero afterwards. Whole huge pages
// only, since giving back part of one splits it. Returns where the pages given back end (`begin`
// when none were): a step that gives rows back as it passes them calls it again from there.
uint8_t* discard_samples(uint8_t* begin, uint8_t* end) noexcept;
// One colour as red, green, blue bytes.
struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using RgbaImage = PixelImage<4>;

// Where an `_into` step writes: the region of `canvas` whose top-left corner is (x, y).
struct ImageTarget {
    RgbImage& canvas;
    uint32_t x = 0;
    uint32_t y = 0;
};

// An `_into` step was given a target too small for what it writes.
struct ImageTargetTooSmall : std::logic_error {
    using std::logic_error::logic_error;
};

// The precondition of every `_into` step: a width x height region at the target's corner lies
// inside its canvas. Otherwise throws ImageTargetTooSmall, e.g. "mirror_wrap_into: a 14 x 13
// region at (3, 2) does not fit into a 16 x 14 image".
void require_target_fits(std::string_view step, const ImageTarget& target, uint64_t width,
                         uint64_t height);

// Sets every pixel of columns [x0, x1) and rows [y0, y1) that lies on the image.
void fill_rect(RgbImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Rgb colour);

// The sample layouts a decoder can produce.
enum class PixelLayout {
    Grey8,
    GreyAlpha8,
    Rgb8,
    Rgba8,
    Grey16,
    GreyAlpha16,
    Rgb16,
    Rgba16,
    Rgb32F,
    Rgba32F,
};

int layout_channels(PixelLayout layout);
int layout_bytes_per_channel(PixelLayout layout);

// An image as its decoder produced it, row by row without padding. 16-bit samples are
// uint16_t and float samples float, both in native byte order.
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelLayout layout = PixelLayout::Rgb8;
    SampleBuffer samples;

    size_t bytes_per_pixel() const {
        return size_t(layout_channels(layout)) * size_t(layout_bytes_per_channel(layout));
    }
};

// Conversions of a decoded image, pixel by pixel at the same size: grey is copied into red,
// green and blue; alpha is dropped without compositing (a transparent pixel keeps the colour
// stored under it) or, where missing, is opaque; 16-bit samples become v / 257 rounded; float
// samples are clamped to 0..1, times 255, rounded. An RGB 8-bit image converts unchanged (the
// rvalue form moves its samples instead of copying them).
RgbImage to_rgb(const DecodedImage& image);
RgbImage to_rgb(DecodedImage&& image);
RgbaImage to_rgba(const DecodedImage& image);

// The 8-bit buffers as decoded images (RGB 8-bit, RGBA 8-bit), samples moved.
DecodedImage to_decoded(RgbImage image);
DecodedImage to_decoded(RgbaImage image);

}  // namespace tvq
