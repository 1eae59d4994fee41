#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

// The one place where floating-point values become integers, and where numbers become
// machine text. Never use printf, iostreams or the locale for numbers: the desktop sets the
// user's locale, and a German locale writes a decimal comma.
namespace tvq {

// Float to integer, truncating toward zero: NaN and values below the target's minimum give
// that minimum (0 for unsigned targets and for NaN), values above its maximum give the maximum.
template <typename Int>
Int saturate_cast(double v) {
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(v)) return Int{0};
    constexpr Int lo = std::numeric_limits<Int>::min();
    constexpr Int hi = std::numeric_limits<Int>::max();
    // Compare in double: hi may not be representable, so test against the first value past it.
    constexpr double past_hi = static_cast<double>(hi) + 1.0;
    if (v >= past_hi) return hi;
    if (v <= static_cast<double>(lo)) return lo;
    return static_cast<Int>(v);
}

// Float to integer, rounding halves away from zero, saturating like saturate_cast.
template <typename Int>
Int round_saturate(double v) {
    return saturate_cast<Int>(std::round(v));
}

// Millimetres to pixels at a resolution: round(mm / 25.4 * dpi), halves away from zero,
// NaN and negative results 0, results past the u32 range limited to it. Each use applies
// its own minimum.
inline uint32_t px(double mm, double dpi) {
    return round_saturate<uint32_t>(mm / 25.4 * dpi);
}

// Integer text in plain decimal.
std::string int_text(int64_t v);
std::string uint_text(uint64_t v);
void append_int(std::string& out, int64_t v);
void append_uint(std::string& out, uint64_t v);

// A float as JSON writes it: the shortest text that reads back as the same value, integral
// values with ".0" (600.0), decimal notation for magnitudes from 1e-5 below 1e16 (0.00001,
// 1234.5), exponent notation outside (1e16, 1e-6, 1.5e-7). Non-finite values give "null".
std::string float_json_text(double v);
void append_float_json(std::string& out, double v);

// A float in plain decimal notation, never with an exponent, shortest round-trip digits
// (600, 0.1, 1e20 as "100000000000000000000"). "NaN", "inf", "-inf" for non-finite values.
std::string float_plain_text(double v);

// As float_plain_text, with ".0" appended when the text has no decimal point ("600.0").
std::string float_point_text(double v);

// A float with a fixed number of decimals, rounded to nearest from its exact binary value
// (ties to even), e.g. float_fixed_text(2.345, 1) == "2.3".
std::string float_fixed_text(double v, int decimals);

// Locale-free parsing of a whole text; nothing else may follow the number.
bool parse_uint(std::string_view text, uint64_t& out);
bool parse_int(std::string_view text, int64_t& out);
bool parse_float(std::string_view text, double& out);

}  // namespace tvq
