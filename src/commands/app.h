#pragma once

#include <cstdint>
#include <string_view>

namespace tvq {

// The program's own version and build, the ones the update check compares with the manifest.
inline constexpr std::string_view kAppVersion = "26.0.7";
inline constexpr std::uint32_t kAppBuildNumber = 559;
inline constexpr std::string_view kAppBuildDate = "2026-12-17";

}  // namespace tvq
