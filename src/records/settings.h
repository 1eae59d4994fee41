#pragma once

// The settings store: the user's persisted choices in settings.json of the application data
// folder, read afresh by every operation and rewritten whole by every change.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/app_context.h"
#include "base/result.h"
#include "records/canvas_config.h"
#include "records/edge_label_config.h"
#include "records/json_engine.h"
#include "records/marker_config.h"

namespace tvq {

struct AppSettings {
    CanvasConfig canvas_config;
    MarkerConfig marker_config;
    uint32_t feather = 0;
    std::vector<std::string> recent_files;  // most recent first
    EdgeLabelConfig edge_label_config;
    std::optional<std::string> selected_logo_id;
    std::optional<std::string> active_calibration_profile_id;
    std::string theme;
    std::string font_size;
    std::string export_format;  // the page's own text, not ExportFormat
    bool tiff_compression = true;
    std::string units;
    nlohmann::json mode_wrap_methods;  // kept as given; null when the key was missing
    bool grid_enabled = false;
    double grid_size_mm = 0;
    bool snap_to_grid = true;
    bool snap_to_edges = true;
    double canvas_padding_mm = 0;
    bool operator==(const AppSettings&) const = default;
};

const json::RecordDef<AppSettings>& record_def(json::Type<AppSettings>);

// The record of a fresh installation.
AppSettings default_settings();

// The file's text (one object, nothing but whitespace around it), or the reader's message.
Result<AppSettings> read_settings_json(std::string_view text);
// The pretty text of the file (no line break after the final brace), or the writer's failure.
Result<std::string> write_settings_json(const AppSettings& settings);

inline constexpr size_t kMaxRecentFiles = 20;

// Moves `path` to the front of the list (dropping every equal entry, bytes compared) and cuts
// the list to kMaxRecentFiles.
void remember_recent_file(std::vector<std::string>& recent, const std::string& path);

// settings.json in the application data folder, which is created when missing.
Result<std::filesystem::path> settings_path(const AppContext& ctx);

// The stored record; the defaults when the file is missing or does not parse. Fails only when
// the folder or the file cannot be reached ("Read failed: {}").
Result<AppSettings> load_settings_or_default(const AppContext& ctx);

// Replaces the whole file with `settings`.
Status save_settings(const AppContext& ctx, const AppSettings& settings);

// Records `path` as the most recent file and answers the new list.
Result<std::vector<std::string>> add_recent_file(const AppContext& ctx, const std::string& path);

// The stored list of recent files; empty when the file is missing or does not parse.
Result<std::vector<std::string>> get_recent_files(const AppContext& ctx);

}  // namespace tvq
