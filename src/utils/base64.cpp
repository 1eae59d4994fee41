/*
 * Converts between bytes and Base64 text. Encoding goes through GLib; decoding is done here by
 * trimming the padding, checking the length, then shifting six bits per symbol into an accumulator
 * that gives up a byte whenever it holds eight.
 */
#include "utils/base64.h"

#include <glib.h>

#include "utils/numbers.h"

namespace tvq {
namespace {

int symbol_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
    size_t end = text.size();
    size_t padding = 0;
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    const size_t rest = end % 4;
    // One leftover symbol has only 6 bits, too few for a byte. "TQ" and "TQ==" pass, but "TQ="
    // counts 3 symbols and fails.
    if (rest == 1 || (padding > 0 && (end + padding) % 4 != 0)) {
        return Failure{"invalid length " + uint_text(text.size())};
    }
    std::vector<uint8_t> out;
    out.reserve(end / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int v = symbol_value(text[i]);
        if (v < 0) return Failure{"invalid symbol at offset " + uint_text(i)};
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // "TQ" leaves four zero bits over; "TR" leaves 1 and fails.
    if (acc != 0) return Failure{"invalid last symbol at offset " + uint_text(end - 1)};
    return out;
}

}  // namespace tvq
