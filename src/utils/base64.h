#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tvq {

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
std::string base64_encode(std::span<const uint8_t> bytes);

// Strict decoding of the standard alphabet: padding may be left off, but any other
// character, a misplaced "=", an impossible length or stray bits in the last symbol fail.
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace tvq
