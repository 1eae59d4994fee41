#include "processing/quarter_turn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "support/test_images.h"

namespace tvq {
namespace {

TEST(QuarterTurnTest, MovesEveryPixelAQuarterClockwise) {
    // Sizes around the tile edge as well as a single row and column.
    for (auto [w, h] : {std::pair{3u, 2u}, {1u, 5u}, {7u, 1u}, {130u, 67u}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const RgbImage in = testing::gradient_image(w, h);
        const RgbImage out = quarter_turn_clockwise(in);
        ASSERT_EQ(out.width, h);
        ASSERT_EQ(out.height, w);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                ASSERT_EQ(std::memcmp(out.at(h - 1 - y, x), in.at(x, y), 3), 0);
            }
        }
    }
    // The top-left corner goes to the top-right.
    RgbImage in = RgbImage::black(4, 2);
    in.at(0, 0)[0] = 9;
    EXPECT_EQ(quarter_turn_clockwise(in).at(1, 0)[0], 9);
}

}  // namespace
}  // namespace tvq
