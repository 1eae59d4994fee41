/*
 * Pins down the number helpers by exact result: doubles clamped into integer ranges, millimetres
 * turned into pixels, numbers written as text and text parsed back. The larger groups run a table
 * through one or two calls and stream the input or expected text into the failure message. The
 * tests share no variables, but the last one changes the process-wide C locale, so it has to put
 * the old one back before it ends.
 */
#include "utils/numbers.h"

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tvq {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, SaturatingConversions) {
    struct Case {
        double v;
        uint32_t truncated;
        uint32_t rounded;
    };
    // The cast drops the fraction and the rounding call takes halves away from zero, so 2.5 gives
    // 2 and 3. NaN becomes 0 and out-of-range values stop at the nearer limit. 4294967294.5 is in
    // range for both calls, yet they still differ by one.
    const Case cases[] = {
        {0.0, 0, 0},
        {2.5, 2, 3},
        {2.4999, 2, 2},
        {-0.4, 0, 0},
        {-3.5, 0, 0},
        {kNaN, 0, 0},
        {-kInf, 0, 0},
        {kInf, 4294967295u, 4294967295u},
        {4294967295.4, 4294967295u, 4294967295u},
        {4294967295.5, 4294967295u, 4294967295u},
        {4294967296.0, 4294967295u, 4294967295u},
        {1e300, 4294967295u, 4294967295u},
        {4294967294.5, 4294967294u, 4294967295u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturate_cast<uint32_t>(c.v), c.truncated) << c.v;
        EXPECT_EQ(round_saturate<uint32_t>(c.v), c.rounded) << c.v;
    }
    EXPECT_EQ(saturate_cast<uint8_t>(300.0), 255);
    EXPECT_EQ(round_saturate<uint8_t>(254.5), 255);
    EXPECT_EQ(saturate_cast<int32_t>(-1e20), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(round_saturate<int32_t>(-2.5), -3);
    EXPECT_EQ(saturate_cast<int64_t>(kNaN), 0);
    // No double equals UINT64_MAX: this literal is 2^64, one past the limit, and the next one is
    // likewise 2^63. Converting the limit to double rounds it up to that same value, so a range
    // check using only "greater than" would let both through to an undefined cast.
    EXPECT_EQ(saturate_cast<uint64_t>(1.8446744073709552e19), UINT64_MAX);
    EXPECT_EQ(saturate_cast<int64_t>(9.223372036854775807e18), INT64_MAX);
}

TEST(Numbers, MillimetresToPixels) {
    EXPECT_EQ(px(25.4, 300), 300u);
    EXPECT_EQ(px(600, 300), 7087u);  // 7086.61...
    EXPECT_EQ(px(40, 300), 472u);    // 472.44
    EXPECT_EQ(px(0.127, 100), 1u);   // 0.5 exactly: away from zero
    // The formula gives about -59.06 here, which clamps to 0 rather than wrapping round to a huge
    // unsigned count.
    EXPECT_EQ(px(-5, 300), 0u);
    EXPECT_EQ(px(kNaN, 300), 0u);
    EXPECT_EQ(px(1e12, 300), 4294967295u);
}

TEST(Numbers, FloatJsonText) {
    struct Case {
        double v;
        const char* text;
    };
    // Expected texts are the shortest digits that read back as the same double. 1234567890123456.7
    // is stored as ...456.75, hence the final 8. Plain notation runs from 0.00001 up to below 1e16
    // and keeps ".0" on whole numbers; outside that range an exponent is used. JSON has no NaN or
    // infinity, so those become null.
    const Case cases[] = {
        {600.0, "600.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.7, "1234567890123456.8"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {123456789012345680000.0, "1.2345678901234568e20"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {1.0 / 3.0, "0.3333333333333333"},
        {25.4, "25.4"},
        {kNaN, "null"},
        {kInf, "null"},
        {-kInf, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(float_json_text(c.v), c.text) << c.text;
}

TEST(Numbers, PlainAndFixedTexts) {
    EXPECT_EQ(float_plain_text(600.0), "600");
    EXPECT_EQ(float_point_text(600.0), "600.0");
    EXPECT_EQ(float_point_text(300.5), "300.5");
    EXPECT_EQ(float_point_text(1e20), "100000000000000000000.0");
    EXPECT_EQ(float_point_text(1.5e-7), "0.00000015");
    EXPECT_EQ(float_point_text(-0.0), "-0.0");
    EXPECT_EQ(float_plain_text(kNaN), "NaN");
    EXPECT_EQ(float_plain_text(-kInf), "-inf");
    EXPECT_EQ(float_fixed_text(2.345, 1), "2.3");
    // 0.25 is an exact tie and goes to the even digit, unlike round_saturate, which would move
    // away from zero.
    EXPECT_EQ(float_fixed_text(0.25, 1), "0.2");
    EXPECT_EQ(float_fixed_text(59.999, 1), "60.0");
    EXPECT_EQ(float_fixed_text(12.0, 0), "12");
    EXPECT_EQ(int_text(-42), "-42");
    EXPECT_EQ(uint_text(UINT64_MAX), "18446744073709551615");
}

TEST(Numbers, Parsing) {
    uint64_t u = 0;
    int64_t i = 0;
    double d = 0;
    // 2^32 needs more than 32 bits, so a narrower accumulator would fail here.
    EXPECT_TRUE(parse_uint("4294967296", u));
    EXPECT_EQ(u, 4294967296u);
    EXPECT_FALSE(parse_uint("12a", u));
    EXPECT_FALSE(parse_uint("", u));
    EXPECT_FALSE(parse_uint("-1", u));
    EXPECT_TRUE(parse_int("-17", i));
    EXPECT_EQ(i, -17);
    EXPECT_TRUE(parse_float("2.5", d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(parse_float("2,5", d));
}

// A German locale writes a decimal comma through printf; our texts must not change.
TEST(Numbers, TextsIgnoreTheLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied first.
    std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    EXPECT_EQ(float_json_text(0.5), "0.5");
    EXPECT_EQ(float_point_text(1234.5), "1234.5");
    EXPECT_EQ(float_fixed_text(1234.5, 2), "1234.50");
    EXPECT_EQ(uint_text(1234567), "1234567");
    double d = 0;
    EXPECT_TRUE(parse_float("0.5", d));
    // EXPECT checks carry on after a failure, so this restore is reached even when a text above is
    // wrong.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace tvq
