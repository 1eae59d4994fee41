#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_context.h"

namespace tvq {

// The program's own version and build, the ones the update check compares with the manifest.
inline constexpr std::string_view kAppVersion = "26.0.7";
inline constexpr std::uint32_t kAppBuildNumber = 559;
inline constexpr std::string_view kAppBuildDate = "2026-12-17";

// Hands image paths that came from outside the page (command line, a later launch) to the
// page: kept in OpenFilesState until the page first takes them, sent as "open-files" after.
// An empty list sends nothing. Never holds the lock while sending.
void hand_over_open_files(AppContext& ctx, std::vector<std::string> paths);

// The pending paths, leaving the state ready; empty once it is ready.
std::vector<std::string> take_pending_open_files(OpenFilesState& state);

}  // namespace tvq
