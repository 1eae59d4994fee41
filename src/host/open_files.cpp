/*
 * Reduces launch arguments to the image files that can be opened. Each argument is made into a
 * path, tested by its extension and only then looked up on disk, so unsupported names cost no file
 * access. Whatever fails a test is dropped without a message.
 */
#include "host/open_files.h"

#include <glib.h>
#include <sys/stat.h>

#include "utils/utf8.h"

namespace tvq::host {

bool is_supported_image_extension(std::string_view extension) {
    for (std::string_view s : {"jpg", "jpeg", "png", "tif", "tiff", "webp", "heic", "heif"}) {
        if (extension == s) return true;
    }
    return false;
}

std::optional<std::string_view> file_extension(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    // ".png" has no extension, "a.b.png" has "png", and "a." has an empty one, which the list of
    // supported extensions then rejects.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

std::optional<std::string> filter_image_path(std::string_view argument, std::string_view base) {
    std::string path;
    if (argument.starts_with('/') || base.empty()) {
        path = argument;
    } else {
        path = base;
        if (!path.ends_with('/')) path += '/';
        path += argument;
    }
    const auto extension = file_extension(path);
    if (!extension || !is_valid_utf8(*extension)) return std::nullopt;
    std::string lowered(*extension);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!is_supported_image_extension(lowered)) return std::nullopt;
    struct stat st {};
    // Asks for the file under its original bytes. Invalid UTF-8 is replaced only afterwards,
    // because the changed text may no longer name the file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (is_valid_utf8(path)) return path;
    gchar* valid = g_utf8_make_valid(path.data(), static_cast<gssize>(path.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

std::vector<std::string> filter_image_paths(std::span<const std::string> arguments,
                                            std::string_view base) {
    std::vector<std::string> kept;
    for (const auto& argument : arguments) {
        if (auto path = filter_image_path(argument, base)) kept.push_back(std::move(*path));
    }
    return kept;
}

}  // namespace tvq::host
