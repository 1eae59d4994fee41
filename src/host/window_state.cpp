/*
 * Keeps window states in a JSON file, one record per window label, and turns a saved record into a
 * plan that suits the monitors now present. Loading and saving both go through
 * parse_window_states, which leaves out records it cannot read in full. Saving reads the file
 * again first, so the readable records of other windows are kept. plan_restore works only on its
 * arguments and touches no file.
 */
#include "host/window_state.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "utils/atomic_file.h"

namespace tvq::host {

namespace {

using nlohmann::json;

// Accepts whole numbers up to a quarter of int's range, 536870911 at most. A position plus a saved
// size, as plan_restore adds them, then stays well inside int.
bool read_int(const json& record, const char* key, int& out) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < std::numeric_limits<int>::min() / 4 || v > std::numeric_limits<int>::max() / 4)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool read_bool(const json& record, const char* key, bool& out) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// All ten fields are required. One that is missing or of the wrong type rejects the whole record,
// so a state is never half read and half default.
std::optional<WindowState> read_record(const json& record) {
    if (!record.is_object()) return std::nullopt;
    WindowState s;
    if (!read_int(record, "width", s.width) || !read_int(record, "height", s.height) ||
        !read_int(record, "x", s.x) || !read_int(record, "y", s.y) ||
        !read_int(record, "prev_x", s.prev_x) || !read_int(record, "prev_y", s.prev_y) ||
        !read_bool(record, "maximized", s.maximized) || !read_bool(record, "visible", s.visible) ||
        !read_bool(record, "decorated", s.decorated) ||
        !read_bool(record, "fullscreen", s.fullscreen)) {
        return std::nullopt;
    }
    return s;
}

// Length shared by two ranges, or 0 when they are apart: -100 to 700 against 0 to 1920 gives 700.
int overlap(int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

std::map<std::string, WindowState> parse_window_states(std::string_view json_text) {
    std::map<std::string, WindowState> states;
    // With exceptions off, broken text gives a discarded value. That is not an object, so the
    // result is an empty map.
    const json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return states;
    for (const auto& [label, record] : doc.items()) {
        if (auto s = read_record(record)) states.emplace(label, *s);
    }
    return states;
}

// The keys must stay the same as those in read_record, or saved records would be rejected on the
// next load.
std::string serialize_window_states(const std::map<std::string, WindowState>& states) {
    json doc = json::object();
    for (const auto& [label, s] : states) {
        doc[label] = json{{"width", s.width},
                          {"height", s.height},
                          {"x", s.x},
                          {"y", s.y},
                          {"prev_x", s.prev_x},
                          {"prev_y", s.prev_y},
                          {"maximized", s.maximized},
                          {"visible", s.visible},
                          {"decorated", s.decorated},
                          {"fullscreen", s.fullscreen}};
    }
    return doc.dump(2, ' ', false, json::error_handler_t::replace);
}

std::optional<RestorePlan> plan_restore(const WindowState& saved, const std::vector<Rect>& monitors,
                                        int min_width, int min_height) {
    // A size below 1 means there is nothing usable to restore.
    if (saved.width < 1 || saved.height < 1) return std::nullopt;
    RestorePlan plan;
    plan.width = std::max(saved.width, min_width);
    plan.height = std::max(saved.height, min_height);
    // A window kept off screen or too large for any monitor would be unreachable.
    int largest_w = 0;
    // Width and height are taken separately and may come from different monitors: 1920x1080 beside
    // 1080x1920 gives 1920x1920.
    int largest_h = 0;
    for (const auto& m : monitors) {
        largest_w = std::max(largest_w, m.width);
        largest_h = std::max(largest_h, m.height);
    }
    // With no monitors reported the size is left uncapped. Otherwise a saved width of 3000 on a
    // 1920 wide monitor becomes 1920, though never less than the minimum.
    if (largest_w > 0 && largest_h > 0) {
        plan.width = std::min(plan.width, std::max(largest_w, min_width));
        plan.height = std::min(plan.height, std::max(largest_h, min_height));
    }
    const bool away = saved.maximized || saved.fullscreen;
    const int x = away ? saved.prev_x : saved.x;
    const int y = away ? saved.prev_y : saved.y;
    for (const auto& m : monitors) {
        // At least 64 by 32 pixels must lie on one monitor. An 800 wide window at x 1860 shows
        // only 60 on a monitor ending at 1920, so unless another monitor shows enough of it, the
        // position stays unset.
        if (overlap(x, x + plan.width, m.x, m.x + m.width) >= 64 &&
            overlap(y, y + plan.height, m.y, m.y + m.height) >= 32) {
            plan.position = std::make_pair(x, y);
            break;
        }
    }
    plan.maximized = saved.maximized;
    plan.fullscreen = saved.fullscreen;
    plan.decorated = saved.decorated;
    return plan;
}

std::optional<WindowState> load_window_state(const std::filesystem::path& config_dir,
                                             std::string_view label) {
    auto text = read_file(config_dir / kWindowStateFileName);
    if (!text) return std::nullopt;
    auto states = parse_window_states(*text);
    auto it = states.find(std::string(label));
    if (it == states.end()) return std::nullopt;
    return it->second;
}

Status save_window_state(const std::filesystem::path& config_dir, std::string_view label,
                         const WindowState& state) {
    const auto path = config_dir / kWindowStateFileName;
    std::map<std::string, WindowState> states;
    // If the file cannot be read, the map starts empty and the file is written with this record
    // alone.
    if (auto text = read_file(path)) states = parse_window_states(*text);
    states[std::string(label)] = state;
    return write_file_atomic(path, serialize_window_states(states));
}

}  // namespace tvq::host
