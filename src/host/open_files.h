#pragma once

// Image files named on the command line or by a later launch: the filter that keeps existing
// image files with a supported extension. The hand-over to the page is hand_over_open_files.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvq::host {

// True for "jpg", "jpeg", "png", "tif", "tiff", "webp", "heic", "heif" (already lower-cased).
bool is_supported_image_extension(std::string_view extension);

// The extension of the path's last component: the text after its last ".", when that dot is
// not the name's first character; nothing for a name without one, for "..", or for an empty
// name. Trailing slashes are not part of the name.
std::optional<std::string_view> file_extension(std::string_view path);

// One argument through the filter: an absolute path as it stands, else joined to `base` (or
// left relative when `base` is empty), without normalising. Kept only when its extension,
// with A-Z folded to a-z, is supported and the path names a regular file (links followed);
// the kept text has invalid UTF-8 replaced by U+FFFD.
std::optional<std::string> filter_image_path(std::string_view argument, std::string_view base);

// Every argument through the filter, in order; duplicates are kept.
std::vector<std::string> filter_image_paths(std::span<const std::string> arguments,
                                            std::string_view base);

}  // namespace tvq::host
