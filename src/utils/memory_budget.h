#pragma once

#include <cstdint>

namespace tvq {

// Memory the system can still give without swapping (MemAvailable), or, where that cannot be
// read, half the physical memory. Read anew on every call.
uint64_t available_memory_bytes();

// Whether a buffer of `bytes` may be attempted: within the memory available now. Sizes that a
// header claims are checked with this before anything is allocated.
bool fits_available_memory(uint64_t bytes);

}  // namespace tvq
