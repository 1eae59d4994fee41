/*
 * Finds order details in an image's contents or in its file name. read_order_metadata tries the
 * sources in turn, and parse_order_fields turns each candidate text into an OrderInfo or nothing;
 * a source that yields nothing hands over to the next. parse_order_file_name stands apart and
 * works on the name alone. Problems with the file or its text end as an empty optional, so callers
 * cannot tell a damaged file from one without an order.
 */
#include "commands/image_load/order_metadata.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "utils/atomic_file.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

// The comment scan gives up once it has passed this many bytes of segments.
constexpr uint64_t kCommentScanLimit = 5'000'000;

// Decodes one UTF-8 sequence at `i` (the text is valid UTF-8); answers its length.
size_t utf8_at(std::string_view s, size_t i, uint32_t& cp) {
    // The lead byte gives the length, and the shifted mask keeps its payload bits. For E3 80 80, n
    // is 3 and the mask 0x0F, so cp runs 0x3, 0xC0, 0x3000, the ideographic space.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    cp = c & (0x3F >> (n - 1));
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    return n;
}

// Takes code points, not bytes: 0x85 and 0xA0 also occur as continuation bytes inside other
// characters, so the text must be decoded first.
bool is_space(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// Trims Unicode white space at both ends of valid UTF-8 text.
std::string_view trim_space(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        uint32_t cp;
        const size_t n = utf8_at(s, begin, cp);
        if (!is_space(cp)) break;
        begin += n;
    }
    size_t end = s.size();
    while (end > begin) {
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so that the last
        // character is decoded whole.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        uint32_t cp;
        utf8_at(s, start, cp);
        if (!is_space(cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::string_view trim_char(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

// An unsigned 32-bit decimal: an optional leading "+", then digits only.
bool parse_u32(std::string_view text, uint32_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Only one "+" is taken off, so "++5" stops here, as do a lone "+" and a minus sign.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    uint64_t v = 0;
    if (!parse_uint(text, v) || v > 0xFFFFFFFFu) return false;
    out = uint32_t(v);
    return true;
}

bool parse_size(std::string_view text, uint32_t& w, uint32_t& h, bool trim) {
    // Splits at the first lowercase "x". When the width parses and the height does not, w is
    // already written, so callers may use the outputs only on true.
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    std::string_view a = text.substr(0, x), b = text.substr(x + 1);
    if (trim) a = trim_space(a), b = trim_space(b);
    return parse_u32(a, w) && parse_u32(b, h);
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool all_alnum(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

// Folds every failure to open into an empty pointer, which order_from_comment treats as having no
// comment.
FilePtr open_buffered(std::string_view path) {
    auto f = open_regular_stream(std::string(path), kMaxImageFileBytes);
    return f ? std::move(f).value() : FilePtr();
}

bool read_exact(FILE* f, void* out, size_t n) {
    return std::fread(out, 1, n, f) == n;
}

// The first JPEG comment segment, when it parses as order fields.
std::optional<OrderInfo> order_from_comment(std::string_view path) {
    FilePtr f = open_buffered(path);
    if (!f) return std::nullopt;
    uint8_t soi[2];
    if (!read_exact(f.get(), soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    // Counts the bytes passed, beginning after the two-byte start of image. A segment whose length
    // field says 16 has a 14-byte payload and adds 18 (marker, length field, payload), taking the
    // counter from 2 to 20.
    uint64_t counter = 2;
    uint8_t m[2];
    if (!read_exact(f.get(), m, 2)) return std::nullopt;
    while (counter < kCommentScanLimit) {
        if (m[0] != 0xFF) return std::nullopt;
        if (m[1] == 0xFF) {  // fill bytes
            counter += 2;
            if (!read_exact(f.get(), m, 2)) return std::nullopt;
            continue;
        }
        // End of image or start of scan: compressed data follows a scan header, so walking by
        // segment lengths cannot go on.
        if (m[1] == 0xD9 || m[1] == 0xDA) return std::nullopt;
        uint8_t l[2];
        if (!read_exact(f.get(), l, 2)) return std::nullopt;
        const size_t length = size_t(l[0]) << 8 | l[1];
        // The big-endian length counts its own two bytes; a smaller value would wrap the
        // subtraction below to a huge size.
        if (length < 2) return std::nullopt;
        std::string payload(length - 2, '\0');
        if (!read_exact(f.get(), payload.data(), payload.size())) return std::nullopt;
        if (m[1] == 0xFE) {
            // The trimming in parse_order_fields relies on valid UTF-8, so other bytes must be
            // turned away first.
            if (!is_valid_utf8(payload)) return std::nullopt;
            return parse_order_fields(payload);  // only the first comment counts
        }
        counter += payload.size() + 4;
        if (!read_exact(f.get(), m, 2)) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Keys match exactly, in any order, and unknown pieces are skipped. A repeated key takes its last
// value, but a later size that does not parse leaves the earlier one standing. An empty value such
// as "order=" still counts as set.
std::optional<OrderInfo> parse_order_fields(std::string_view text) {
    std::optional<std::string> order, item, customer;
    std::optional<std::pair<uint32_t, uint32_t>> size;
    size_t begin = 0;
    for (;;) {
        const size_t bar = text.find('|', begin);
        const std::string_view piece =
            trim_space(text.substr(begin, bar == std::string_view::npos ? bar : bar - begin));
        if (starts_with(piece, "order=")) {
            order = std::string(trim_space(piece.substr(6)));
        } else if (starts_with(piece, "item=")) {
            item = std::string(trim_space(piece.substr(5)));
        } else if (starts_with(piece, "customer=")) {
            customer = std::string(trim_space(piece.substr(9)));
        } else if (starts_with(piece, "size=")) {
            uint32_t w = 0, h = 0;
            if (parse_size(trim_space(piece.substr(5)), w, h, true)) size = {w, h};
        }
        // The last piece has no bar after it. Text ending in a bar gives one more, empty piece,
        // which matches no key.
        if (bar == std::string_view::npos) break;
        begin = bar + 1;
    }
    if (!order || !item || !customer || !size) return std::nullopt;
    return OrderInfo{*order, *item, *customer, size->first, size->second};
}

std::optional<OrderInfo> parse_order_file_name(std::string_view name) {
    // The parts are views into this string, so it must outlive them. Lowering first makes the
    // match ignore ASCII case.
    const std::string lower = ascii_lower(name);
    std::vector<std::string_view> parts;
    std::string_view rest(lower);
    for (;;) {
        const size_t dash = rest.find('-');
        parts.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    if (parts.size() < 4 || parts[0] != "pzr") return std::nullopt;
    if (parts[1].size() != 4 || !all_digits(parts[1])) return std::nullopt;
    if (!all_alnum(parts[2])) return std::nullopt;
    if (!starts_with(parts[3], "pos") || !all_digits(parts[3].substr(3))) return std::nullopt;
    for (size_t i = 4; i < parts.size(); ++i) {
        uint32_t w = 0, h = 0;
        // Parts after the position that are not sizes are passed over. The first that is a size
        // decides: outside 5 to 500 it rejects the whole name, and later parts are not tried.
        if (!parse_size(parts[i], w, h, false)) continue;
        if (w < 5 || w > 500 || h < 5 || h > 500) return std::nullopt;
        // Sizes in names are in centimetres: 30x40 becomes 300 by 400 mm. The order is put back in
        // capitals, so "ab12" and "AB12" give the same order.
        return OrderInfo{"PZR-" + ascii_upper(parts[1]) + "-" + ascii_upper(parts[2]),
                         std::string(parts[3].substr(3)), std::nullopt, w * 10, h * 10};
    }
    return std::nullopt;
}

std::optional<std::string> exif_text_field(const ExifData& exif, uint16_t tag, ExifDir dir) {
    const ExifField* field = exif.find(tag, dir);
    if (!field) return std::nullopt;
    std::string text;
    if (field->type == kExifAscii) {
        std::string joined;
        for (const auto& s : field->ascii_strings()) {
            // A string that is not valid UTF-8 is left out, and the others are joined without a
            // separator.
            if (is_valid_utf8(s)) joined += s;
        }
        text = std::string(trim_char(trim_space(joined), '"'));
    } else if (field->type == kExifUndefined) {
        std::string_view bytes(reinterpret_cast<const char*>(field->bytes.data()),
                               field->bytes.size());
        // The explicit length 8 matters: a view made from the bare literal would end at its first
        // zero and be empty. A field of eight bytes or fewer keeps them all.
        if (bytes.size() > 8 && (starts_with(bytes, "ASCII") || starts_with(bytes, "UNICODE") ||
                                 bytes.substr(0, 8) == std::string_view("\0\0\0\0\0\0\0\0", 8))) {
            bytes.remove_prefix(8);
        }
        const std::string decoded = utf8_lossy(bytes);
        // The order of the trims matters. In a quoted text followed by a blank and zero bytes, the
        // zeros shield the blank from the first trim; removing them exposes it to the second, and
        // only then are the quotes at the ends.
        std::string_view t = trim_space(decoded);
        t = trim_char(t, '\0');
        t = trim_space(t);
        text = std::string(trim_char(t, '"'));
    } else {
        return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<OrderInfo> read_order_metadata(std::string_view path) {
    if (auto info = order_from_comment(path)) return info;
    const auto exif = read_exif_file(path);
    if (!exif) return std::nullopt;
    if (auto text = exif_text_field(*exif, exif_tag::kUserComment, ExifDir::PrimaryExif)) {
        // Text that lacks one of the four keys does not end the search; the image description is
        // still tried.
        if (auto info = parse_order_fields(*text)) return info;
    }
    if (auto text = exif_text_field(*exif, exif_tag::kImageDescription, ExifDir::Primary)) {
        if (auto info = parse_order_fields(*text)) return info;
    }
    return std::nullopt;
}

}  // namespace tvq
