#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/result.h"
#include "utils/image.h"

namespace tvq {

class FileSet;

// Rows per strip so that each strip holds about one million bytes before compression.
uint32_t tiff_rows_per_strip(uint32_t width);

// Whether a print file could pass the 4 GiB a classic TIFF can address: its samples, what LZW
// can grow them to at worst, the profile and the strip tables. Such a file is written as a
// BigTIFF, every other one as a classic TIFF.
bool tiff_needs_bigtiff(uint32_t width, uint32_t height, bool compress, uint64_t profile_bytes);

// Writes a little-endian baseline TIFF (a BigTIFF when tiff_needs_bigtiff says so): 8-bit chunky
// RGB in strips, the resolution in dots per inch, the profile as tag 34675 when a non-empty one is
// given, LZW with horizontal differencing or no compression. The file appears only when complete
// (written beside the target, then renamed). Failures: "Failed to create TIFF: ", "TIFF encoder
// init failed: ", "TIFF new_image failed: ", "ICC tag write failed: " or "TIFF write failed: "
// followed by the cause. Given a set, the written file joins it instead of going in place.
Status tiff_save(const std::filesystem::path& path, const RgbImage& image, uint32_t dpi,
                 std::optional<std::span<const uint8_t>> profile, bool compress,
                 FileSet* set = nullptr);

}  // namespace tvq
