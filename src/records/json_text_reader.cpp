/*
 * Parses JSON text by moving one cursor, index_, forward over text_; peek_byte skips the
 * whitespace before a token. Callers ask peek for the kind of the next value and then take it with
 * the matching call, or give callbacks to read_object and read_array, which hand this same reader
 * back for the values inside. A callback that leaves the cursor where it was has its value skipped
 * for it. Failures are returned, not thrown, and the cursor is not rewound after one. Nesting is
 * counted in depth_ and limited by kMaxDepth.
 */
#include "records/json_engine.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "records/json_engine_detail.h"
#include "utils/numbers.h"
#include "utils/utf8.h"

namespace tvq::json {

using namespace detail;

// ---- TextReader ----

namespace {

// The four whitespace bytes that JSON allows; std::isspace would also accept vertical tab and form
// feed.
bool is_ws(int c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}
// Takes an int so that the -1 used for end of text can be passed in and is simply not a digit.
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Failure TextReader::error_at(size_t index, std::string message) {
    // Lines and columns as the text reader reports them: the column is the number of bytes
    // of the line before `index`.
    size_t start_of_line = 0;
    size_t line = 1;
    for (size_t i = 0; i < index && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++line;
            start_of_line = i + 1;
        }
    }
    message += " at line ";
    append_uint(message, line);
    message += " column ";
    append_uint(message, index - start_of_line);
    return Failure{std::move(message)};
}

Failure TextReader::fail(std::string message) {
    return error_here(std::move(message));
}

// Reports at key_end_, which read_object sets after each key. Nested objects share that field, so
// it holds the last key read at whatever depth.
Failure TextReader::fail_at_key(std::string message) {
    return error_at(key_end_, std::move(message));
}

// Moves index_ past whitespace but not past the byte it returns, so repeated calls give the same
// answer. The cast to unsigned char keeps a byte such as 0xFF from turning into -1, the mark for
// end of text.
int TextReader::peek_byte() {
    while (index_ < text_.size() && is_ws(static_cast<unsigned char>(text_[index_]))) ++index_;
    if (index_ >= text_.size()) return -1;
    return static_cast<unsigned char>(text_[index_]);
}

Status TextReader::enter() {
    // Tested before the increment, so a refused container leaves depth_ as it was; kMaxDepth
    // itself is still an allowed depth.
    if (depth_ + 1 > kMaxDepth) return error_peek(std::string(kRecursion));
    ++depth_;
    return ok_status();
}

// Decides from the first byte alone. A Bool or Null answer does not yet mean that the word is
// spelled correctly; parse_ident checks that when the value is taken.
Result<Kind> TextReader::peek() {
    int c = peek_byte();
    switch (c) {
        case -1:
            return error_peek("EOF while parsing a value");
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Bool;
        case '"':
            return Kind::String;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        default:
            if (c == '-' || is_digit(c)) return Kind::Number;
            return error_peek("expected value");
    }
}

// Matches the remaining letters of null, true or false, the first having been passed by the
// caller. A mismatching byte is consumed before the error is made. What follows the word is not
// looked at here; the enclosing container or finish refuses leftovers.
Status TextReader::parse_ident(std::string_view rest) {
    for (char want : rest) {
        if (index_ >= text_.size()) return error_here("EOF while parsing a value");
        char got = text_[index_++];
        if (got != want) return error_here("expected ident");
    }
    return ok_status();
}

// Meant to follow a peek that returned Null: the first byte is stepped over without being
// compared, and only "ull" is checked.
Status TextReader::take_null() {
    auto k = peek();
    if (!k) return k.failure();
    ++index_;
    return parse_ident("ull");
}

Result<bool> TextReader::take_bool() {
    auto k = peek();
    if (!k) return k.failure();
    // The first byte alone picks the word to match, so this relies on peek having reported Bool;
    // anything but 't' is matched against "alse".
    bool v = text_[index_++] == 't';
    Status st = parse_ident(v ? "rue" : "alse");
    if (!st) return st.failure();
    return v;
}

// Walks the JSON number grammar first and converts afterwards, because std::from_chars alone would
// accept forms JSON forbids, such as "1." or "01". Integers that fit become Unsigned or Negative;
// the rest become Float.
Result<Number> TextReader::take_number() {
    if (peek_byte() < 0) return error_peek("EOF while parsing a value");
    size_t start = index_;
    bool negative = false;
    if (text_[index_] == '-') {
        negative = true;
        ++index_;
    }
    // Reading past the end yields -1, which matches no digit, dot or exponent letter, so the
    // scanning loops stop without bounds checks of their own.
    auto at = [&](size_t i) -> int {
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1;
    };
    if (index_ >= text_.size()) return error_here("EOF while parsing a value");
    int first = at(index_);
    if (first == '0') {
        ++index_;
        // A leading zero must be the whole integer part: "0" and "0.5" pass, "05" is refused.
        if (is_digit(at(index_))) return error_peek("invalid number");
    } else if (is_digit(first)) {
        while (is_digit(at(index_))) ++index_;
    } else {
        ++index_;
        return error_here("invalid number");
    }
    size_t int_end = index_;
    bool is_float = false;
    if (at(index_) == '.') {
        is_float = true;
        ++index_;
        if (!is_digit(at(index_))) {
            if (index_ >= text_.size()) return error_peek("EOF while parsing a value");
            return error_peek("invalid number");
        }
        while (is_digit(at(index_))) ++index_;
    }
    int64_t exponent = 0;
    if (at(index_) == 'e' || at(index_) == 'E') {
        is_float = true;
        ++index_;
        bool exp_negative = false;
        if (at(index_) == '+' || at(index_) == '-') {
            exp_negative = at(index_) == '-';
            ++index_;
        }
        if (index_ >= text_.size()) return error_here("EOF while parsing a value");
        if (!is_digit(at(index_))) {
            ++index_;
            return error_here("invalid number");
        }
        while (is_digit(at(index_))) {
            // Further digits are consumed but no longer added once the value reaches 100000, so it
            // stays at or below 999999 and cannot overflow. It is used only to tell overflow from
            // underflow below; the conversion reads the token itself.
            if (exponent < 100000) exponent = exponent * 10 + (at(index_) - '0');
            ++index_;
        }
        if (exp_negative) exponent = -exponent;
    }
    std::string_view token = text_.substr(start, index_ - start);
    Number n;
    if (!is_float) {
        std::string_view digits =
            text_.substr(start + (negative ? 1 : 0), int_end - start - (negative ? 1 : 0));
        uint64_t magnitude = 0;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        // An integer too large for uint64_t fails here and falls through to the float conversion:
        // 18446744073709551616 becomes a Float of about 1.8e19.
        if (res.ec == std::errc()) {
            if (!negative) {
                n.form = Number::Form::Unsigned;
                n.u = magnitude;
                return n;
            }
            // -0 and magnitudes past the signed range are floats.
            if (magnitude != 0 && magnitude <= uint64_t(INT64_MAX) + 1) {
                n.form = Number::Form::Negative;
                // The magnitude 9223372036854775808 has no positive int64_t, so negating it after
                // a cast would not work; it is mapped to INT64_MIN directly.
                n.i = magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
                return n;
            }
        }
    }
    n.form = Number::Form::Float;
    // Converts the whole token, sign and exponent included. When the result is out of range,
    // from_chars leaves n.f untouched and does not say which end was passed, so the code below
    // works that out.
    auto res = std::from_chars(token.data(), token.data() + token.size(), n.f);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow is refused; underflow reads as zero.
        size_t lead = start + (negative ? 1 : 0);
        while (lead < int_end && text_[lead] == '0') ++lead;
        // Estimates the power of ten from the first nonzero digit. For 1e400 it is 1 + 400 = 401,
        // for 1e-400 it is 1 - 400 = -399. Out-of-range doubles lie so far from 1 that the sign is
        // enough to tell the two cases apart.
        int64_t magnitude = int64_t(int_end - lead) + exponent;
        if (lead == int_end) {
            // Integer part zero: count leading zeros of the fraction.
            size_t frac = int_end + 1;
            int64_t zeros = 0;
            while (frac < text_.size() && text_[frac] == '0') {
                ++zeros;
                ++frac;
            }
            // For 0.001e-400 there are two zeros after the point, giving -400 - 2 = -402, which is
            // an underflow.
            magnitude = exponent - zeros;
        }
        if (magnitude > 0) return error_here("number out of range");
        // The sign survives underflow, so -1e-400 reads as -0.0.
        n.f = negative ? -0.0 : 0.0;
    } else if (res.ec != std::errc()) {
        return error_here("invalid number");
    }
    return n;
}

// Returns the decoded text and leaves index_ just past the closing quote. Used for keys as well as
// values, so both follow the same escape and UTF-8 rules.
Result<std::string> TextReader::parse_string() {
    // At the opening quote.
    ++index_;
    std::string out;
    // Reads exactly four hex digits of either case into v, advancing index_ past each. It may run
    // twice for one character, when the first unit is a high surrogate.
    auto hex4 = [&](uint32_t& v) -> Status {
        v = 0;
        for (int k = 0; k < 4; ++k) {
            if (index_ >= text_.size()) return error_here("EOF while parsing a string");
            char c = text_[index_++];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return error_here("invalid escape");
            v = v * 16 + uint32_t(d);
        }
        return ok_status();
    };
    while (true) {
        if (index_ >= text_.size()) return error_here("EOF while parsing a string");
        unsigned char c = static_cast<unsigned char>(text_[index_]);
        if (c == '"') {
            ++index_;
            return out;
        }
        if (c == '\\') {
            ++index_;
            if (index_ >= text_.size()) return error_here("EOF while parsing a string");
            char e = text_[index_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    uint32_t cp;
                    Status st = hex4(cp);
                    if (!st) return st.failure();
                    if (cp >= 0xDC00 && cp <= 0xDFFF)
                        return error_here("lone leading surrogate in hex escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (index_ >= text_.size()) return error_here("EOF while parsing a string");
                        if (text_[index_++] != '\\')
                            return error_here("unexpected end of hex escape");
                        if (index_ >= text_.size()) return error_here("EOF while parsing a string");
                        if (text_[index_++] != 'u')
                            return error_here("unexpected end of hex escape");
                        uint32_t low;
                        st = hex4(low);
                        if (!st) return st.failure();
                        if (low < 0xDC00 || low > 0xDFFF)
                            return error_here("lone leading surrogate in hex escape");
                        // Joins the pair, ten bits from each half: D83D and DE00 give 0x10000 +
                        // (0x3D << 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, cp);
                    break;
                }
                default:
                    return error_here("invalid escape");
            }
            continue;
        }
        // JSON requires these bytes to be escaped, so a raw newline or tab inside a string is an
        // error.
        if (c < 0x20) {
            ++index_;
            return error_here("control character (\\u0000-\\u001F) found while parsing a string");
        }
        if (c < 0x80) {
            out.push_back(char(c));
            ++index_;
            continue;
        }
        // A UTF-8 sequence: copy it when valid.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::string_view seq = text_.substr(index_, len);
        // Bytes 0x80 to 0xC1 cannot start a valid sequence and nothing above 0xF4 can stay within
        // U+10FFFF. The size test catches a sequence cut short by the end of the text, where
        // substr returns fewer than len bytes.
        if (seq.size() < len || c < 0xC2 || c > 0xF4 || !is_valid_utf8(seq)) {
            ++index_;
            return error_here("invalid unicode code point");
        }
        out.append(seq);
        index_ += len;
    }
}

Result<std::string> TextReader::take_string() {
    if (peek_byte() != '"') return error_peek("expected value");
    return parse_string();
}

// Calls entry once per member in text order, repeated keys included, with the cursor on the value.
// An entry may read the value in full or leave it untouched; stopping halfway would make the rest
// of it look like a missing comma.
Status TextReader::read_object(const EntryFn& entry) {
    if (peek_byte() != '{') return error_peek("expected value");
    Status st = enter();
    if (!st) return st;
    ++index_;
    bool first = true;
    while (true) {
        int c = peek_byte();
        if (c == '}') break;
        // A comma counts only after a first member. In "{,", it takes the branch for the first
        // member instead and is refused as a key that is not a string.
        if (c == ',' && !first) {
            ++index_;
            c = peek_byte();
        } else if (c == -1) {
            return error_peek("EOF while parsing an object");
        } else if (first) {
            first = false;
        } else {
            return error_peek("expected `,` or `}`");
        }
        if (c == '}') return error_peek("trailing comma");
        if (c == -1) return error_peek("EOF while parsing a value");
        if (c != '"') return error_peek("key must be a string");
        auto key = parse_string();
        if (!key) return key.failure();
        c = peek_byte();
        // Set after the whitespace behind the key has been skipped, so it points at the colon and
        // not at the closing quote.
        key_end_ = index_;
        if (c == -1) return error_peek("EOF while parsing an object");
        if (c != ':') return error_peek("expected `:`");
        ++index_;
        // Whitespace goes before the position is noted. Otherwise an entry that merely peeked
        // would move index_ and seem to have read the value.
        peek_byte();
        size_t before = index_;
        st = entry(*key, *this);
        if (!st) return st;
        if (index_ == before) {
            st = skip();
            if (!st) return st;
        }
    }
    ++index_;
    leave();
    return ok_status();
}

// Works like read_object, with the element's position passed in place of a key. The callback
// returns false to say that it accepts no element at this position, which ends the read with an
// error.
Status TextReader::read_array(const ElementFn& element) {
    if (peek_byte() != '[') return error_peek("expected value");
    Status st = enter();
    if (!st) return st;
    ++index_;
    bool first = true;
    for (size_t i = 0;; ++i) {
        int c = peek_byte();
        if (c == ']') break;
        if (c == ',' && !first) {
            ++index_;
            c = peek_byte();
            if (c == ']') return error_peek("trailing comma");
        } else if (c == -1) {
            return error_peek("EOF while parsing a list");
        } else if (first) {
            first = false;
        } else {
            return error_peek("expected `,` or `]`");
        }
        if (c == -1) return error_peek("EOF while parsing a value");
        size_t before = index_;
        auto more = element(i, *this);
        if (!more) return more.failure();
        // Reached for a surplus element, for instance when a callback with room for three values
        // is called with i = 3.
        if (!*more) return error_peek("trailing characters");
        if (index_ == before) {
            st = skip();
            if (!st) return st;
        }
    }
    ++index_;
    leave();
    return ok_status();
}

// Builds a tree of the next value, recursing through read_array and read_object, so the depth
// limit covers it too. On failure, out may be partly filled.
Status TextReader::take_content(Content& out) {
    auto k = peek();
    if (!k) return k.failure();
    out.kind = *k;
    switch (*k) {
        case Kind::Null:
            return take_null();
        case Kind::Bool: {
            auto b = take_bool();
            if (!b) return b.failure();
            out.boolean = *b;
            return ok_status();
        }
        case Kind::Number: {
            auto n = take_number();
            if (!n) return n.failure();
            out.number = *n;
            return ok_status();
        }
        case Kind::String: {
            auto s = take_string();
            if (!s) return s.failure();
            out.string = std::move(*s);
            return ok_status();
        }
        case Kind::Array:
            return read_array([&](size_t, Reader& el) -> Result<bool> {
                // The element is added first and filled in place; the nested call writes only
                // inside it, so the reference to back() stays valid meanwhile.
                out.items.emplace_back();
                Status st = el.take_content(out.items.back());
                if (!st) return st.failure();
                return true;
            });
        case Kind::Object:
            return read_object([&](const std::string& key, Reader& v) -> Status {
                // Members are appended without looking for an equal key, so duplicates and text
                // order are both kept in the tree.
                out.entries.emplace_back(key, Content{});
                return v.take_content(out.entries.back().second);
            });
    }
    return ok_status();
}

Result<nlohmann::json> TextReader::take_any() {
    Content c;
    Status st = take_content(c);
    if (!st) return st.failure();
    return to_json(c);
}

// Reads the value in full and drops it, so a skipped value must be as well formed as one that is
// used.
Status TextReader::skip() {
    Content c;
    return take_content(c);
}

// Scalars are consumed to describe them, so a malformed one reports its own parse error in place
// of the type mismatch. Arrays and objects are named from their opening bracket without being
// read.
Failure TextReader::invalid_type(std::string_view expected) {
    int c = peek_byte();
    if (c == -1) return error_peek("EOF while parsing a value");
    std::string found;
    if (c == '[') {
        found = "sequence";
    } else if (c == '{') {
        found = "map";
    } else {
        Content content;
        auto k = peek();
        if (!k) return k.failure();
        Status st = take_content(content);
        if (!st) return st.failure();
        found = describe_content(content);
    }
    return error_here(invalid_type_message(found, expected));
}

// Call after the top-level value: only whitespace may remain, so "1 2" is refused.
Status TextReader::finish() {
    if (peek_byte() != -1) return error_peek("trailing characters");
    return ok_status();
}

}  // namespace tvq::json
