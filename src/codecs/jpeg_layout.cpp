/*
 * Walks a JPEG's marker segments from the start of image and stops at the first start of scan, so
 * entropy-coded data is never parsed. Frame, restart-interval and scan segments fill the layout,
 * and other segments are skipped by their length. The result holds offsets into the caller's
 * bytes, and anything malformed gives nullopt, not a partial layout.
 */
#include "codecs/jpeg_layout.h"

namespace tvq {
namespace {

uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

bool is_frame_marker(uint8_t m) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) are not frames.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

std::optional<JpegLayout> read_jpeg_layout(std::span<const uint8_t> jpeg) {
    const uint8_t* d = jpeg.data();
    const size_t n = jpeg.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return std::nullopt;
    JpegLayout layout;
    bool have_frame = false;
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) return std::nullopt;
        if (d[pos + 1] == 0xFF) {  // fill byte before a marker
            ++pos;
            continue;
        }
        const uint8_t marker = d[pos + 1];
        const size_t length = be16(d + pos + 2);
        // The length counts its own two bytes but not the FF and the marker byte, so the next
        // segment starts at pos + 2 + length. With this bound held, the branches below need only
        // compare length with what they read.
        if (length < 2 || pos + 2 + length > n) return std::nullopt;
        const uint8_t* p = d + pos + 4;  // the segment's parameters
        if (is_frame_marker(marker)) {
            // The component count is the sixth parameter byte, so reading it takes a length of at
            // least 8; three components then make it 17.
            if (length < 8) return std::nullopt;
            const size_t count = p[5];
            if (length != 8 + 3 * count) return std::nullopt;
            layout.frame_marker = marker;
            layout.frame_at = pos;
            layout.precision = p[0];
            layout.height = be16(p + 1);
            layout.width = be16(p + 3);
            layout.components.clear();
            for (size_t c = 0; c < count; ++c) {
                const uint8_t* q = p + 6 + 3 * c;
                layout.components.push_back({q[0], uint8_t(q[1] >> 4), uint8_t(q[1] & 15)});
            }
            have_frame = true;
        } else if (marker == 0xDD) {
            if (length != 4) return std::nullopt;
            layout.restart_interval = be16(p);
        } else if (marker == 0xDA) {
            if (!have_frame || length < 3) return std::nullopt;
            const size_t count = p[0];
            if (length != 6 + 2 * count) return std::nullopt;
            const uint8_t* q = p + 1 + 2 * count;
            layout.scan_components = count;
            layout.full_spectral_scan = q[0] == 0 && q[1] == 63 && q[2] == 0;
            layout.scan_begin = pos + 2 + length;
            return layout;
        } else if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            return std::nullopt;  // no parameters: not where a header segment belongs
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

}  // namespace tvq
