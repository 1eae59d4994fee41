#include "utils/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>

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

// A reader gives rows back a little at a time as it passes them, each time from where the
// pages given back end: whole huge pages go, with or without buffers kept for reuse, and the
// huge page the reader is still inside stays.
TEST(SampleBufferReuse, RowsGivenBackAsAReaderPassesThemGoInWholeHugePages) {
    for (bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "buffers kept for reuse" : "no reuse");
        std::optional<SampleBufferReuse> scope;
        if (reused) scope.emplace();
        SampleBuffer b = filled(16, 0xA7);
        uint8_t* released = b.data();
        for (size_t passed = 0; passed <= 9 * kMB + kMB / 2; passed += 100 * 1024) {
            uint8_t* until = b.data() + passed;
            if (until > released) released = discard_samples(released, until);
        }
        EXPECT_EQ(released, b.data() + 8 * kMB);
        EXPECT_EQ(std::count(b.data(), b.data() + 8 * kMB, 0), std::ptrdiff_t(8 * kMB));
        EXPECT_EQ(b[8 * kMB], 0xA7) << "inside the huge page still being read";
        EXPECT_EQ(b.back(), 0xA7);
    }
}

// Pages given back are in the memory the system has available already: a kept buffer adds
// only what it still holds, or a batch would count them twice and take more than there is.
TEST(SampleBufferReuse, AKeptBufferCountsOnlyTheBytesItStillHolds) {
    const SampleBufferReuse scope;
    {
        SampleBuffer gone = filled(80, 0xA7);
        EXPECT_EQ(discard_samples(gone.data(), gone.data() + 30 * kMB), gone.data() + 30 * kMB);
        EXPECT_EQ(kept_sample_bytes(), 0u);
    }
    EXPECT_EQ(kept_sample_bytes(), 50 * kMB);
    // Taken again, it is whole: what was given back comes as zeros.
    const SampleBuffer again(80 * kMB);
    EXPECT_EQ(kept_sample_bytes(), 0u);
    EXPECT_EQ(again.front(), 0);
    EXPECT_EQ(again[40 * kMB], 0xA7);
}

}  // namespace
}  // namespace tvq
