/*
 * Checks, repairs and writes UTF-8, and turns outside text into a form that fits in a message.
 * utf8_sequence is the shared scanner: utf8_lossy and echo_text step through their input by the
 * lengths it reports, so both place U+FFFD in the same way. is_valid_utf8 has its own loop, which
 * decodes the code point and then checks its range.
 */
#include "utils/utf8.h"

#include <cstdint>

namespace tvq {

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // end - p counts the lead byte too, so a sequence needs at least extra + 1 bytes here;
        // otherwise the loop below would read past the end.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // min catches overlong forms: C0 80 decodes to 0, which is below the 0x80 that a two-byte
        // form must reach.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then twice 6 bits.
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

namespace {

// Length of the valid sequence at s[i] (0 when none starts there); when invalid, *bad is the
// length of the longest prefix of a valid sequence, at least 1.
size_t utf8_sequence(std::string_view s, size_t i, size_t* bad) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    *bad = 1;
    if (c < 0x80) return 1;
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        // Narrowing the second byte's range rules out bad code points without decoding them:
        // overlong forms after E0 and F0, surrogates after ED, and values past U+10FFFF after F4.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the text keeps the count reached so far: E2 82 at the
        // end leaves *bad at 2, so the pair becomes one U+FFFD.
        if (i + k >= s.size()) return 0;
        const unsigned char d = b(i + k);
        if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return 0;
        *bad = k + 1;
    }
    return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0, bad;
    while (i < bytes.size()) {
        const size_t n = utf8_sequence(bytes, i, &bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string path_text(const std::filesystem::path& path) {
    return utf8_lossy(path.native());
}

std::string echo_text(std::string_view input, EchoQuoting quoting, size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    const bool cut = input.size() > limit;
    size_t end = cut ? limit : input.size();
    // Cut before a character, not inside one.
    for (int back = 0;
         cut && back < 3 && end > 0 && (static_cast<unsigned char>(input[end]) & 0xC0) == 0x80;
         ++back) {
        // input[end] is the first byte dropped, and it exists because the text is longer than the
        // limit. A three-byte character starting at 199 with a limit of 200 moves end back to 199.
        // Three steps suffice, as a character has at most three continuation bytes.
        --end;
    }
    const std::string_view kept = input.substr(0, end);
    std::string out;
    out.reserve(kept.size() + 8);
    for (size_t i = 0; i < kept.size();) {
        const auto c = static_cast<unsigned char>(kept[i]);
        const char* escape = nullptr;
        switch (c) {
            case '\t':
                escape = "\\t";
                break;
            case '\r':
                escape = "\\r";
                break;
            case '\n':
                escape = "\\n";
                break;
            case 0:
                escape = "\\0";
                break;
            case '"':
                if (quoting == EchoQuoting::Quoted) escape = "\\\"";
                break;
            case '\\':
                if (quoting == EchoQuoting::Quoted) escape = "\\\\";
                break;
            default:
                break;
        }
        if (escape) {
            out += escape;
            ++i;
            continue;
        }
        // 256 lies past every byte value and stands for "not a control character".
        unsigned control = 256;
        size_t n = 1;
        if (c < 0x20 || c == 0x7f) {
            control = c;
        } else if (c >= 0x80) {
            size_t bad = 1;
            n = utf8_sequence(kept, i, &bad);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // as utf8_lossy: one per maximal invalid sequence
                i += bad;
                continue;
            }
            if (n == 2 && c == 0xC2 && static_cast<unsigned char>(kept[i + 1]) <= 0x9f) {
                control = static_cast<unsigned char>(kept[i + 1]);  // a C1 control
            }
        }
        if (control < 256) {
            out += "\\u{";
            if (control >= 16) out.push_back(kHex[control >> 4]);
            out.push_back(kHex[control & 15]);
            out += "}";
        } else {
            out.append(kept.substr(i, n));
        }
        i += n;
    }
    // The limit counts input bytes, so escapes and this mark can make the result longer than it.
    if (cut) out += "\xE2\x80\xA6";
    return out;
}

std::string echo_path(const std::filesystem::path& path) {
    return echo_text(path.native());
}

}  // namespace tvq
