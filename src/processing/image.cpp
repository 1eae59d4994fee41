/*
 * Maps a pixel layout to its number of channels and to the bytes each channel takes; the product
 * of the two is the size of a pixel.
 */
#include "processing/image.h"

namespace tvq {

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
    // A layout that no case names counts as three channels here and as one byte below, so a new
    // one has to be added to both switches.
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
