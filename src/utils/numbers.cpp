/*
 * Turns numbers into text and back through to_chars and from_chars, so the locale plays no part.
 * Floats are first reduced to their shortest round-trip digits and a decimal point position; the
 * JSON and plain writers then differ only in how they lay those out. Fixed-decimal output bypasses
 * that step for finite values.
 */
#include "utils/numbers.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace tvq {

void append_int(std::string& out, int64_t v) {
    // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run
    // out of room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void append_uint(std::string& out, uint64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

std::string int_text(int64_t v) {
    std::string s;
    append_int(s, v);
    return s;
}

std::string uint_text(uint64_t v) {
    std::string s;
    append_uint(s, v);
    return s;
}

namespace {

// The shortest round-trip digits of a finite, non-zero magnitude: v = 0.d1d2...dn × 10^point,
// i.e. the decimal point stands `point` digits after the start of `digits`.
struct Shortest {
    std::string digits;
    int point = 0;
};

// Splits the scientific form: 1234.5 prints as "1.2345e+03", giving digits "12345" and point 4;
// 0.001 gives "1" and point -2.
Shortest shortest_digits(double magnitude) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    std::string_view text(buf, size_t(res.ptr - buf));
    size_t e = text.find('e');
    Shortest s;
    for (char c : text.substr(0, e))
        if (c != '.') s.digits.push_back(c);
    int exp10 = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exp10);
    s.point = exp10 + 1;
    return s;
}

// Never uses an exponent, so 1e300 comes out as 301 digits. Negative zero keeps its sign ("-0");
// NaN has none.
void append_plain(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::signbit(v)) out.push_back('-');
    double m = std::fabs(v);
    if (std::isinf(m)) {
        out += "inf";
        return;
    }
    if (m == 0) {
        out.push_back('0');
        return;
    }
    Shortest s = shortest_digits(m);
    int n = int(s.digits.size());
    // Digits "1" with point -2 become "0." + "00" + "1".
    if (s.point <= 0) {
        out += "0.";
        out.append(size_t(-s.point), '0');
        out += s.digits;
    } else if (s.point >= n) {
        out += s.digits;
        out.append(size_t(s.point - n), '0');
    } else {
        out.append(s.digits, 0, size_t(s.point));
        out.push_back('.');
        out.append(s.digits, size_t(s.point), std::string::npos);
    }
}

}  // namespace

// Non-finite values become null, as JSON has no notation for them. Finite ones always carry a
// point or an exponent, so they still read as floats.
void append_float_json(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (std::signbit(v)) out.push_back('-');
    double m = std::fabs(v);
    if (m == 0) {
        out += "0.0";
        return;
    }
    Shortest s = shortest_digits(m);
    int length = int(s.digits.size());
    int kk = s.point;  // 10^(kk-1) <= m < 10^kk
    int k = kk - length;
    // A whole number below 10^16: 1e15 has kk 16 and is written out in full, while 1e16 has kk 17
    // and falls through to "1e16".
    if (k >= 0 && kk <= 16) {
        out += s.digits;
        out.append(size_t(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out.append(s.digits, 0, size_t(kk));
        out.push_back('.');
        // Small values stay positional down to 0.00001 (kk -4); 0.000001 (kk -5) becomes "1e-6".
        out.append(s.digits, size_t(kk), std::string::npos);
    } else if (kk > -5 && kk <= 0) {
        out += "0.";
        out.append(size_t(-kk), '0');
        out += s.digits;
    } else {
        out.push_back(s.digits[0]);
        if (length > 1) {
            out.push_back('.');
            out.append(s.digits, 1, std::string::npos);
        }
        out.push_back('e');
        append_int(out, kk - 1);
    }
}

std::string float_json_text(double v) {
    std::string s;
    append_float_json(s, v);
    return s;
}

std::string float_plain_text(double v) {
    std::string s;
    append_plain(s, v);
    return s;
}

// Plain text that still shows a float: 2 gives "2.0". NaN and inf are left without a suffix.
std::string float_point_text(double v) {
    std::string s;
    append_plain(s, v);
    if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
    return s;
}

// A negative `decimals` counts as 0. The largest doubles have 309 integer digits, so sign, point
// and 100 decimals make 411 characters.
std::string float_fixed_text(double v, int decimals) {
    if (!std::isfinite(v)) return float_plain_text(v);
    // 1e308 with 100 decimals still fits.
    std::string buf(420, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed,
                             decimals < 0 ? 0 : decimals);
    buf.resize(size_t(res.ptr - buf.data()));
    return buf;
}

// The whole text must be consumed: "12x", " 12" and "+12" are refused. `out` may already be
// overwritten when this returns false, as "12x" stores 12 first.
bool parse_uint(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool parse_int(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// Exponents such as "1e5" are accepted, and so are "inf" and "nan", so a true result does not mean
// a finite value.
bool parse_float(std::string_view text, double& out) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace tvq
