#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/command_table.h"

namespace tvq {

// Major, minor and patch read from a version text: the numeric pieces between dots in order
// (digits with at most one leading "+", fitting 32 bits), other pieces skipped, missing ones 0.
std::array<std::uint32_t, 3> split_version(std::string_view version);

// Whether a published version and build are newer than this program's. The build counts only
// when the version text is exactly this program's own.
bool update_available(std::string_view latest_version, std::uint32_t latest_build);

struct UpdateCheckOptions {
    std::string base_url = TVQ_SITE_BASE_URL;  // https, no trailing slash
    std::string ca_file;                       // empty: the system's certificate store
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds total_timeout{15000};
};

// Fetches base_url + "/version.json" and answers the UpdateInfo as compact JSON, or fails with
// "HTTP client error: {}", "Network error: {}" or "Parse error: {}".
CommandAnswer check_for_updates(const UpdateCheckOptions& options);

}  // namespace tvq
