#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvq {

// The last component of a path given as text, with the usual normalisation: repeated and
// trailing separators and "." components do not count. None for the root, "..", "." and
// the empty path.
std::optional<std::string_view> path_file_name(std::string_view path);

// The text after the last "." of the file name; none when the name has no dot, when its only
// dot is its first character (".jpg"), when there is no file name, or when the extension is
// not valid UTF-8. "photo." has the empty extension.
std::optional<std::string> path_extension(std::string_view path);

// The extension lower-cased (ASCII letters only), or none as above.
std::optional<std::string> path_extension_lower(std::string_view path);

// The file name without its last extension (".jpg" and ".." are their own stem); none
// without a file name.
std::optional<std::string_view> path_file_stem(std::string_view path);

// The file name or stem when there is one and it is valid UTF-8, else the fallback
// ("unknown", "output", ...).
std::string path_file_name_or(std::string_view path, std::string_view fallback);
std::string path_file_stem_or(std::string_view path, std::string_view fallback);

// Whether a name may become a single file name in one of our folders: not empty, not "." or
// "..", and without "/" or NUL.
bool is_safe_file_name(std::string_view name);

// ASCII letters lower-cased, every other byte kept.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace tvq
