#pragma once

// Where the program keeps its files: the user's data and config homes, found from the
// environment, and the application's own folders under them.
//
// The desktop host and the command-line driver build their AppContext from
// data_home_from_environment() / config_home_from_environment(); the core reaches its folders
// only through the context (app_data_dir and friends), so tests run in a temporary home.

#include <filesystem>
#include <string_view>

#include "base/app_context.h"
#include "base/result.h"

namespace tvq {

// The data home: `xdg_data_home` when it is set, not empty and absolute, else `home` joined
// with ".local/share". The config home likewise with ".config". A null or empty `home` falls
// back to the password database; without any home the failure reads "unknown path".
Result<std::filesystem::path> data_home_from(const char* xdg_data_home, const char* home);
Result<std::filesystem::path> config_home_from(const char* xdg_config_home, const char* home);

// The same from the process environment (XDG_DATA_HOME, XDG_CONFIG_HOME, HOME).
Result<std::filesystem::path> data_home_from_environment();
Result<std::filesystem::path> config_home_from_environment();

// Creates a folder with every missing parent, 0777 before the umask; an existing folder is
// fine. The failure text is the system's (os_error_text).
Status create_dir_all(const std::filesystem::path& dir);

// The application data folder (data home joined with the application identifier), created on
// every call, reads included. Fails with "Failed to get app data dir: {}" when the context
// knows no data home, and "{create_failure}: {}" with the system's text when the folder
// cannot be made (the settings and calibration stores use "Failed to create dir", the collage
// templates "Failed to create app data dir").
Result<std::filesystem::path> app_data_dir(
    const AppContext& ctx, std::string_view create_failure = "Failed to create dir");

// A folder inside the application data folder (e.g. "presets", "logos"), created with every
// missing parent; "Failed to get app data dir: {}" or "{create_failure}: {}".
Result<std::filesystem::path> app_data_subdir(const AppContext& ctx, std::string_view name,
                                              std::string_view create_failure);

// The application config folder (config home joined with the application identifier),
// created on every call; "Failed to get app config dir: {}" or "Failed to create dir: {}".
Result<std::filesystem::path> app_config_dir(const AppContext& ctx);

}  // namespace tvq
