#pragma once

// The structure of a JPEG file up to its first scan, read from the marker segments alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tvq {

struct JpegComponent {
    uint8_t id = 0;
    uint8_t h_samp = 1;
    uint8_t v_samp = 1;
};

struct JpegLayout {
    uint8_t frame_marker = 0;  // 0xC0 baseline, 0xC1 extended sequential, 0xC2 progressive, ...
    size_t frame_at = 0;       // offset of the frame header's FF byte
    uint8_t precision = 8;
    uint32_t width = 0;
    uint32_t height = 0;  // 0 when a DNL marker after the first scan gives it
    std::vector<JpegComponent> components;
    uint32_t restart_interval = 0;  // MCUs between restart markers, 0 for none
    size_t scan_components = 0;     // components in the first scan
    bool full_spectral_scan =
        false;              // the first scan holds every coefficient (Ss 0, Se 63, Ah Al 0)
    size_t scan_begin = 0;  // first byte of the first scan's entropy-coded data

    // The offset of the frame header's two height bytes.
    size_t height_at() const { return frame_at + 5; }
};

// Walks the marker segments from the start of image to the first start of scan. None when
// the bytes are not a JPEG or a segment runs past them.
std::optional<JpegLayout> read_jpeg_layout(std::span<const uint8_t> jpeg);

}  // namespace tvq
