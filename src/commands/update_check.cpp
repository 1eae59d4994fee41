#include "commands/update_check.h"

#include <charconv>

#include "commands/app.h"
#include "commands/command_families.h"
#include "utils/https_get.h"

namespace tvq {

std::array<std::uint32_t, 3> split_version(std::string_view version) {
    std::array<std::uint32_t, 3> parts{0, 0, 0};
    std::size_t found = 0;
    std::size_t start = 0;
    while (found < parts.size()) {
        std::size_t dot = version.find('.', start);
        std::string_view piece = version.substr(start, dot - start);
        if (piece.starts_with('+')) piece.remove_prefix(1);
        std::uint32_t number = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // from_chars accepts no sign, so only digits reach here; the whole piece must be read.
        if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) {
            parts[found++] = number;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool update_available(std::string_view latest_version, std::uint32_t latest_build) {
    auto latest = split_version(latest_version);
    auto current = split_version(kAppVersion);
    if (latest != current) return latest > current;
    return latest_version == kAppVersion && latest_build > kAppBuildNumber;
}

}  // namespace tvq
