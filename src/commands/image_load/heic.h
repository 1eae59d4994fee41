#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tvq {

// HEIC and HEIF sources are read through JPEG copies that the external "heif-convert" makes
// in a private folder of the user under the system's temporary folder. A copy is reused while
// it is not older than its source. Failures carry the ReadImage message.

// The conversion folder, "tolvance_heic-<uid>" in the temporary folder: created 0700, and
// refused unless it is a real folder owned by this user that nobody else may enter.
Result<std::filesystem::path> heic_conversion_dir();

// The JPEG copy of a HEIC/HEIF source: named by the source's stem and a hash of its absolute
// path (two sources never share a copy), converted under a temporary name and renamed into
// place only when heif-convert succeeded and wrote it. Temporaries that a killed conversion
// left in the folder are removed by the next conversion once they are a day old.
Result<std::string> convert_heic(std::string_view source);

// Whether the path names a HEIC or HEIF file (by its extension, in any case).
bool is_heic_path(std::string_view path);

// The JPEG copy convert_heic made of `source` while it is not older than the source, without
// converting: none when there is no such copy.
std::optional<std::string> kept_heic_copy(std::string_view source);

// The path to read: the JPEG copy for a .heic or .heif path, else the path itself.
Result<std::string> resolve_readable_path(std::string_view path);

}  // namespace tvq
