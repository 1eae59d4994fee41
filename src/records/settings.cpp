/*
 * Maps AppSettings to JSON and connects that mapping to the locked store in settings.json. Loads,
 * saves and recent-file changes each build a fresh store from the context, so a failure to get the
 * data folder ends them before the file is touched. Loading passes through the parser and falls
 * back to the default record, while writing passes through the pretty writer.
 */
#include "records/settings.h"

#include <algorithm>

#include "records/store_file.h"
#include "utils/app_data.h"

namespace tvq {
namespace {

Result<std::string> write_with(json::Style style, const AppSettings& settings) {
    json::Writer w(style);
    w.value(settings);
    // The status is checked before the text is taken, so a writer failure reaches the store, which
    // puts "Serialize failed: " before it.
    if (auto st = w.status(); !st) return st.failure();
    return w.take();
}

// The byte rule is left at Utf8: a file with invalid UTF-8 fails to load, whereas valid text that
// does not parse yields default_settings().
constexpr StoreFormat<AppSettings> kSettingsFormat{read_settings_json, write_settings_json,
                                                   default_settings};

// Separate store objects still exclude each other, because StoreLock finds its mutex and lock file
// by path.
Result<JsonStoreFile<AppSettings>> settings_store(const AppContext& ctx) {
    auto path = settings_path(ctx);
    if (!path) return path.failure();
    return JsonStoreFile<AppSettings>(std::move(path).value(), kSettingsFormat);
}

}  // namespace

const json::RecordDef<AppSettings>& record_def(json::Type<AppSettings>) {
    using S = AppSettings;
    // These defaults fill in for keys missing from a file that parses; default_settings() serves
    // when there is no usable file. Values found in both, such as "dark", have to be changed
    // together.
    static const json::RecordDef<S> def{
        "AppSettings",
        {
            json::field("canvasConfig", &S::canvas_config),
            json::field("markerConfig", &S::marker_config),
            json::field("feather", &S::feather),
            json::field("recentFiles", &S::recent_files).or_default({}),
            json::field("edgeLabelConfig", &S::edge_label_config)
                .or_default(default_edge_label_config()),
            json::field("selectedLogoId", &S::selected_logo_id).or_default(std::nullopt),
            json::field("activeCalibrationProfileId", &S::active_calibration_profile_id)
                .or_default(std::nullopt),
            json::field("theme", &S::theme).or_default("dark"),
            json::field("fontSize", &S::font_size).or_default("medium"),
            json::field("exportFormat", &S::export_format).or_default("tiff"),
            json::field("tiffCompression", &S::tiff_compression).or_default(true),
            json::field("units", &S::units).or_default("metric"),
            json::field("modeWrapMethods", &S::mode_wrap_methods).or_default(nullptr),
            json::field("gridEnabled", &S::grid_enabled).or_default(false),
            json::field("gridSizeMm", &S::grid_size_mm).or_default(5.0),
            json::field("snapToGrid", &S::snap_to_grid).or_default(true),
            json::field("snapToEdges", &S::snap_to_edges).or_default(true),
            json::field("canvasPaddingMm", &S::canvas_padding_mm).or_default(0.0),
        }};
    return def;
}

AppSettings default_settings() {
    AppSettings s;
    s.canvas_config = CanvasConfig{600.0, 400.0, 25.0, 3.0, 25.0, WrapMethod::mirror(), 300};
    s.marker_config = MarkerConfig{true, true, true, 50.0, {91, 156, 245}, 0.2, false, true, false};
    s.feather = 3;
    s.edge_label_config = default_edge_label_config();
    s.theme = "dark";
    s.font_size = "medium";
    s.export_format = "tiff";
    s.tiff_compression = true;
    s.units = "metric";
    // A fresh record holds an empty object here, unlike the null that a file without the key
    // gives.
    s.mode_wrap_methods = nlohmann::json::object();
    s.grid_enabled = false;
    s.grid_size_mm = 5.0;
    s.snap_to_grid = true;
    s.snap_to_edges = true;
    s.canvas_padding_mm = 0.0;
    return s;
}

Result<AppSettings> read_settings_json(std::string_view text) {
    return json::from_text<AppSettings>(text);
}

Result<std::string> write_settings_json(const AppSettings& settings) {
    return write_with(json::Style::Pretty, settings);
}

void remember_recent_file(std::vector<std::string>& recent, const std::string& path) {
    // Erasing before inserting keeps the path unique: [a, b, c] with c becomes [c, a, b].
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    // With 20 entries, a new path makes 21 and the last, oldest one is dropped.
    if (recent.size() > kMaxRecentFiles) recent.resize(kMaxRecentFiles);
}

Result<std::filesystem::path> settings_path(const AppContext& ctx) {
    auto dir = app_data_dir(ctx);
    if (!dir) return dir.failure();
    return *dir / "settings.json";
}

Result<AppSettings> load_settings_or_default(const AppContext& ctx) {
    auto store = settings_store(ctx);
    if (!store) return store.failure();
    return store->load();
}

// The lock covers only this write, so a change stored since the caller loaded its settings is
// overwritten.
Status save_settings(const AppContext& ctx, const AppSettings& settings) {
    auto store = settings_store(ctx);
    if (!store) return store.failure();
    return store->save(settings);
}

Result<std::vector<std::string>> add_recent_file(const AppContext& ctx, const std::string& path) {
    auto store = settings_store(ctx);
    if (!store) return store.failure();
    // Reading, changing and writing share one lock, so parallel additions are all kept. The list
    // is answered only once the write has succeeded.
    return store->update([&](AppSettings& s) -> Result<std::vector<std::string>> {
        remember_recent_file(s.recent_files, path);
        return s.recent_files;
    });
}

Result<std::vector<std::string>> get_recent_files(const AppContext& ctx) {
    auto settings = load_settings_or_default(ctx);
    if (!settings) return settings.failure();
    return std::move(settings->recent_files);
}

}  // namespace tvq
