#include "utils/image.h"

#include <gtest/gtest.h>

#include <new>

namespace tvq {
namespace {

// Sides whose sample count passes 64 bits must not wrap around into a short buffer that the
// image's rows then run past.
TEST(PixelImage, SidesWhoseSamplesCannotBeCountedAreRefused) {
    // 4293443238 x 1432163965 x 3 bytes wraps around to 4,394 bytes; 2^31 x 2^31 x 4 to none.
    EXPECT_THROW(RgbImage::uninitialized(4293443238u, 1432163965u), std::bad_alloc);
    EXPECT_THROW(RgbaImage::uninitialized(2147483648u, 2147483648u), std::bad_alloc);
    EXPECT_THROW(RgbImage::black(4294967295u, 4294967295u), std::bad_alloc);

    // Sizes that can be counted are made as asked, an empty side included.
    const RgbImage small = RgbImage::uninitialized(7, 5);
    EXPECT_EQ(small.samples.size(), 7u * 5 * 3);
    EXPECT_TRUE(RgbImage::uninitialized(4294967295u, 0).samples.empty());
    EXPECT_TRUE(RgbaImage::uninitialized(0, 4294967295u).samples.empty());
}

}  // namespace
}  // namespace tvq
