/*
 * Cuts file names, stems and extensions out of path text without asking the file system. The stem
 * and extension functions first take the last component from path_file_name and then divide it
 * with split_name, so they agree on where the name starts and which dot counts. Results that are
 * views point into the caller's text and must not outlive it, while the string results are copies.
 */
#include "utils/paths.h"

#include "utils/utf8.h"

namespace tvq {

std::optional<std::string_view> path_file_name(std::string_view path) {
    // Drop trailing separators and "." components, which name the folder itself.
    while (!path.empty()) {
        if (path.back() == '/') {
            path.remove_suffix(1);
        } else if (path == "." || (path.size() >= 2 && path.substr(path.size() - 2) == "/.")) {
            // Removes the dot alone; the slash before it goes in the next round, so "/a/b/./"
            // shrinks through "/a/b/." and "/a/b/" to "/a/b". A name such as "photo." keeps its
            // dot, because no slash stands before it.
            path.remove_suffix(1);
        } else {
            break;
        }
    }
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    return name;
}

namespace {

// Splits a file name at its last dot into stem and extension, as the extension rules say.
std::pair<std::string_view, std::optional<std::string_view>> split_name(std::string_view name) {
    if (name == "..") return {name, std::nullopt};
    const size_t dot = name.rfind('.');
    // "archive.tar.gz" splits into "archive.tar" and "gz".
    if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::optional<std::string> path_extension(std::string_view path) {
    const auto name = path_file_name(path);
    if (!name) return std::nullopt;
    const auto ext = split_name(*name).second;
    if (!ext || !is_valid_utf8(*ext)) return std::nullopt;
    return std::string(*ext);
}

std::optional<std::string> path_extension_lower(std::string_view path) {
    auto ext = path_extension(path);
    if (ext) *ext = ascii_lower(*ext);
    return ext;
}

std::optional<std::string_view> path_file_stem(std::string_view path) {
    const auto name = path_file_name(path);
    if (!name) return std::nullopt;
    return split_name(*name).first;
}

std::string path_file_name_or(std::string_view path, std::string_view fallback) {
    const auto name = path_file_name(path);
    if (!name || !is_valid_utf8(*name)) return std::string(fallback);
    return std::string(*name);
}

std::string path_file_stem_or(std::string_view path, std::string_view fallback) {
    const auto stem = path_file_stem(path);
    if (!stem || !is_valid_utf8(*stem)) return std::string(fallback);
    return std::string(*stem);
}

bool is_safe_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The plain range test ignores the locale and leaves the bytes of multi-byte UTF-8
        // characters alone, as these lie outside ASCII.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

}  // namespace tvq
