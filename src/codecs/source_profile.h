#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "codecs/image_decode.h"

namespace tvq {

using IccProfile = std::vector<uint8_t>;

// The profile embedded in a JPEG, PNG or TIFF source (chosen by the extension, any case), or
// nothing. Never fails: an unreadable or damaged file gives nothing.
std::optional<IccProfile> extract_icc_profile(const std::filesystem::path& source);

// extract_icc_profile behind a process-wide cache keyed by the path as given and checked
// against the file's size and modification time, so repeated requests for an unchanged file
// cost one stat. Safe to call from any thread.
std::optional<IccProfile> source_icc_profile(const std::filesystem::path& source);

// The same for a source whose whole file is at hand (as read once for its decoder): a request
// the cache cannot answer searches `file` instead of reading the file again, and the answer is
// kept only when `file` is as long as the file on disk.
std::optional<IccProfile> source_icc_profile(const std::filesystem::path& source,
                                             std::span<const uint8_t> file);
// The profile of a source read once: searched in the bytes it holds (a JPEG's header holds its
// profile), kept in the cache while the file is as long as when it was read.
std::optional<IccProfile> source_icc_profile(const SourceFile& source);

// The standard 3,144-byte "sRGB IEC61966-2.1" display profile, byte for byte.
std::span<const uint8_t> builtin_srgb_profile();

// The largest inflated PNG profile accepted: as much as a JPEG can carry in 255 APP2 chunks.
inline constexpr size_t kMaxInflatedIccProfile = 16'707'345;

}  // namespace tvq
