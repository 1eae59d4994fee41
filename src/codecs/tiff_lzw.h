#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvq {

// One TIFF strip of 8-bit RGB rows, horizontally differenced (each sample minus the same channel
// of the pixel to its left, modulo 256) and LZW-compressed as TIFF 6.0 specifies: codes of 9 to
// 12 bits, most significant bit first, a Clear code first and whenever the table fills, an
// End-of-Information code last. Replaces `out`'s contents.
void encode_lzw_strip(const uint8_t* rows, uint32_t width, uint32_t row_count,
                      std::vector<uint8_t>& out);

}  // namespace tvq
