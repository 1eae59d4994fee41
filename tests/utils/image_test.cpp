#include "utils/image.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Buffers of 50 MB and more always come fresh from the system, which gives them as zeros; a
// buffer handed on still holds what was written into it.
constexpr size_t kMB = size_t(1) << 20;

SampleBuffer filled(size_t megabytes, uint8_t value) {
    SampleBuffer b(megabytes * kMB);
    std::fill(b.begin(), b.end(), value);
    return b;
}

bool holds(const SampleBuffer& b, uint8_t value) {
    return b.front() == value && b[b.size() / 2] == value && b.back() == value;
}

TEST(SampleBufferReuse, AFreedBufferGoesToTheNextOfAboutItsSizeWhileAScopeLives) {
    struct Case {
        size_t kept_mb, asked_mb;
        bool reused;
    } cases[] = {
        {80, 80, true},
        {80, 60, true},   // up to half as large again as asked
        {80, 50, false},  // larger than that: a fresh one
        {80, 90, false},  // too small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kept_mb) + " MB kept, " + std::to_string(c.asked_mb));
        const SampleBufferReuse scope;
        { const SampleBuffer gone = filled(c.kept_mb, 0xA7); }
        const SampleBuffer next(c.asked_mb * kMB);
        EXPECT_EQ(holds(next, 0xA7), c.reused);
        if (!c.reused) {
            EXPECT_TRUE(holds(next, 0));
        }
    }
}

TEST(SampleBufferReuse, ABufferLentForLessComesBackWhole) {
    const SampleBufferReuse scope;
    { const SampleBuffer gone = filled(80, 0xA7); }
    {
        SampleBuffer smaller(60 * kMB);
        ASSERT_TRUE(holds(smaller, 0xA7));
        std::fill(smaller.begin(), smaller.end(), uint8_t(0x3C));
    }
    // Kept as the 80 MB it is, not the 60 MB it was asked as.
    const SampleBuffer whole(80 * kMB);
    EXPECT_EQ(whole.front(), 0x3C);
}

TEST(SampleBufferReuse, NothingIsKeptOnceTheLastScopeEnds) {
    {
        const SampleBufferReuse outer;
        {
            const SampleBufferReuse inner;
            { const SampleBuffer gone = filled(80, 0xA7); }
        }
        EXPECT_TRUE(holds(SampleBuffer(80 * kMB), 0xA7)) << "kept while the outer scope lives";
        { const SampleBuffer gone = filled(80, 0xA7); }
    }
    EXPECT_TRUE(holds(SampleBuffer(80 * kMB), 0));
}

TEST(SampleBufferReuse, DiscardedPagesStayWhileBuffersAreReused) {
    SampleBuffer outside = filled(80, 0xA7);
    discard_samples(outside.data(), outside.data() + outside.size());
    EXPECT_EQ(outside[outside.size() / 2], 0) << "given back: reads as zero";

    const SampleBufferReuse scope;
    SampleBuffer inside = filled(80, 0xA7);
    discard_samples(inside.data(), inside.data() + inside.size());
    EXPECT_EQ(inside[inside.size() / 2], 0xA7);
}

}  // namespace
}  // namespace tvq
