#pragma once

#include <cstdint>
#include <functional>

#include "utils/image.h"

namespace tvq {

// The kernels of the one resampler. Lanczos3 and triangle are widened by the scale factor
// where the image shrinks; area averaging weighs each source pixel by the part of the output
// pixel it covers.
enum class ResampleFilter { Lanczos3, Triangle, AreaAverage };

// Separable convolution resampling to exactly `width` x `height` (both at least 1): 16-bit
// fixed-point weights per output position, normalised to sum exactly to one (a one-colour
// image keeps its colour, an axis of unchanged size keeps its samples), a 16-bit
// intermediate between the horizontal and vertical passes, vectorised, output rows split
// across the data-parallel pool (`max_threads` 0: as many as it has).
RgbImage resample(const RgbImage& image, uint32_t width, uint32_t height, ResampleFilter filter,
                  unsigned max_threads = 0);
RgbaImage resample(const RgbaImage& image, uint32_t width, uint32_t height, ResampleFilter filter,
                   unsigned max_threads = 0);

// A rectangle of a source, in its pixels: whole pixels for a crop, fractional where a decode at
// a reduced scale stands in for the full-size source (the full image's crop divided by the
// scale), so that the result keeps the full-size geometry.
struct SourceRegion {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Resamples `region` of `image` to width x height, written straight into the target (at most a
// copy of the rows when the region is whole pixels of the output's own size): the weights of
// resample, positioned on the region and reading only source pixels whose centres lie inside
// it. A region of whole pixels gives exactly the pixels resample gives on the same pixels cut
// out. Throws ImageTargetTooSmall when the target cannot hold width x height.
void resample_into(const ImageTarget& target, const RgbView& image, SourceRegion region,
                   uint32_t width, uint32_t height, ResampleFilter filter);

// How resample_into reads a source whose rows are still arriving and which other readers share:
// before output rows read source rows, wait_rows(n) must return once the first n are there;
// passed(row) is told, with growing values, that no output row still to be made reads a source
// row above `row` (the source's height once the last is made).
struct SourceRowHooks {
    std::function<void(uint32_t rows)> wait_rows;
    std::function<void(uint32_t row)> passed;
};
void resample_into(const ImageTarget& target, const RgbView& image, SourceRegion region,
                   uint32_t width, uint32_t height, ResampleFilter filter,
                   const SourceRowHooks& rows);

// The same, consuming `image`: output rows are made from the top down, and the source rows that
// no row still to be made needs are given back to the system on the way, so the source and the
// target are never held whole at the same time. `image` is left empty.
// With `wait_rows` the source's rows may still be arriving (a decode running beside): before
// output rows read source rows, wait_rows(n) is called and must return once the first n are
// there; it is called with the whole height before `image` is let go.
void resample_into_releasing(const ImageTarget& target, RgbImage& image, SourceRegion region,
                             uint32_t width, uint32_t height, ResampleFilter filter,
                             const std::function<void(uint32_t rows)>& wait_rows = {});

// Lanczos3 to exactly width x height. A zero side gives a black image of
// max(width, 1) x max(height, 1) without reading the source.
RgbImage resize_exact(const RgbImage& image, uint32_t width, uint32_t height);

// Reduces an image whose long edge exceeds `max_edge` so that it becomes exactly `max_edge`
// (the other side round(side x max_edge / long edge), halves away from zero, at least 1),
// with the triangle kernel, as RGB 8-bit. An image that already fits is returned unchanged,
// in its own layout.
DecodedImage downscale_to_long_edge(const DecodedImage& image, uint32_t max_edge);

}  // namespace tvq
