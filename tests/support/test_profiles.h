#pragma once

#include <cstdint>
#include <vector>

namespace tvq::testing {

// Bytes that differ with their position, so a chunk out of order or cut short shows.
inline std::vector<uint8_t> patterned_bytes(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> out(size);
    uint32_t state = seed;
    for (auto& b : out) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    return out;
}

}  // namespace tvq::testing
