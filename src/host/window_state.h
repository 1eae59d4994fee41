#pragma once

// The window-state keeper's file: ".window-state.json" in the application config folder,
// one record per window label. Reading never fails: a missing or corrupt file, or a record
// that would hide the window or put it off every monitor, gives the defaults.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tvq::host {

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

struct WindowState {
    int width = 0;  // the normal (not maximized, not full screen) size, logical pixels
    int height = 0;
    int x = 0;  // the current position
    int y = 0;
    int prev_x = 0;  // the normal position, kept while maximized or full screen
    int prev_y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// label -> record. Records that do not read are left out.
std::map<std::string, WindowState> parse_window_states(std::string_view json_text);
std::string serialize_window_states(const std::map<std::string, WindowState>& states);

// What of a saved record may be applied, given the monitors' work areas and the window's
// smallest size: nothing when the size is below 1x1; the position only when at least a
// 64x32 piece of the normal frame lies on some monitor.
struct RestorePlan {
    int width = 0;
    int height = 0;
    std::optional<std::pair<int, int>> position;
    bool maximized = false;
    bool fullscreen = false;
    bool decorated = true;
};
std::optional<RestorePlan> plan_restore(const WindowState& saved, const std::vector<Rect>& monitors,
                                        int min_width, int min_height);

// Reads the record of one window from the folder; nothing when absent or unreadable.
std::optional<WindowState> load_window_state(const std::filesystem::path& config_dir,
                                             std::string_view label);
// Replaces the record of one window, keeping the others; written atomically.
Status save_window_state(const std::filesystem::path& config_dir, std::string_view label,
                         const WindowState& state);

}  // namespace tvq::host
