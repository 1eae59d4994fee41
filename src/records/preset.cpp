/*
 * Supplies the built-in presets and keeps the user's own as one JSON file each, named after the
 * preset id, in the presets directory. Reading puts both in one list, built-ins first. Saving and
 * deleting refuse built-ins, check that the id can serve as a file name, and hold a StoreLock on
 * the directory while they touch the file.
 */
#include "records/preset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "records/store_file.h"
#include "utils/app_data.h"
#include "utils/atomic_file.h"
#include "utils/paths.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// Takes only what differs between the built-ins; the remaining settings are the same for each of
// them. Lengths are in millimetres.
Preset builtin(std::string id, std::string name, std::string description, double width_mm,
               double height_mm, double frame_depth_mm) {
    Preset p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.description = std::move(description);
    p.width_mm = width_mm;
    p.height_mm = height_mm;
    p.frame_depth_mm = frame_depth_mm;
    p.overlap_mm = 3.0;
    p.back_margin_mm = 20.0;
    p.wrap_method = WrapMethod::mirror();
    p.output_dpi = 300;
    p.feather = 3;
    p.is_built_in = true;
    return p;
}

Failure invalid_id() {
    return Failure{
        "Invalid preset id: it must be a single file name (not empty, \".\" or \"..\", no \"/\")"};
}

}  // namespace

// The optional members at the end are left out of the text when they hold no value and default to
// nullopt; the members before them have no default.
const json::RecordDef<Preset>& record_def(json::Type<Preset>) {
    using P = Preset;
    static const json::RecordDef<P> def{
        "Preset",
        {
            json::field("id", &P::id),
            json::field("name", &P::name),
            json::field("description", &P::description),
            json::field("widthMm", &P::width_mm),
            json::field("heightMm", &P::height_mm),
            json::field("frameDepthMm", &P::frame_depth_mm),
            json::field("overlapMm", &P::overlap_mm),
            json::field("backMarginMm", &P::back_margin_mm),
            json::field("wrapMethod", &P::wrap_method),
            json::field("outputDpi", &P::output_dpi),
            json::field("feather", &P::feather),
            json::field("isBuiltIn", &P::is_built_in),
            json::field("multiPanel", &P::multi_panel).or_default(std::nullopt).omit_when_absent(),
            json::field("panelArrangement", &P::panel_arrangement)
                .or_default(std::nullopt)
                .omit_when_absent(),
            json::field("collageTemplateId", &P::collage_template_id)
                .or_default(std::nullopt)
                .omit_when_absent(),
            json::field("appMode", &P::app_mode).or_default(std::nullopt).omit_when_absent(),
        }};
    return def;
}

std::vector<Preset> builtin_presets() {
    // Names give centimetres but the arguments are millimetres, so 60 by 40 is passed as 600.0 and
    // 400.0.
    return {
        builtin("builtin-quick-standard", "Quick Standard 60\u00d740",
                "60\u00d740cm, 20mm Rahmen, Spiegelung", 600.0, 400.0, 20.0),
        builtin("builtin-galerie-gross", "Galerie 100\u00d770",
                "100\u00d770cm, 38mm Galerie-Rahmen", 1000.0, 700.0, 38.0),
        builtin("builtin-panorama", "Panorama 40\u00d7120", "40\u00d7120cm Panorama, 38mm Rahmen",
                400.0, 1200.0, 38.0),
        builtin("builtin-quadrat-klein", "Quadrat 30\u00d730",
                "30\u00d730cm quadratisch, 20mm Rahmen", 300.0, 300.0, 20.0),
        builtin("builtin-portrait", "Hochformat 40\u00d760",
                "40\u00d760cm Portr\u00e4t, 38mm Galerie", 400.0, 600.0, 38.0),
    };
}

Result<fs::path> presets_dir(const AppContext& ctx) {
    return app_data_subdir(ctx, "presets", "Failed to create presets dir");
}

// Fails only when the presets directory cannot be had. If it cannot be listed, the built-ins alone
// are returned. Stored presets follow in directory order, which is unspecified, so callers must
// not rely on it.
Result<std::vector<Preset>> read_presets(const AppContext& ctx) {
    std::vector<Preset> presets = builtin_presets();
    auto dir = presets_dir(ctx);
    if (!dir) return dir.failure();
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec) return presets;
    // Entries that cannot be read or do not hold a preset are skipped without a trace.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        if (path_extension(path.filename().string()) != "json") continue;
        auto text = read_store_text(path);
        // Two separate cases: the read failed, or it succeeded without yielding any text.
        if (!text || !text->has_value()) continue;
        auto preset = json::from_text<Preset>(**text);
        if (!preset) continue;
        presets.push_back(std::move(preset).value());
    }
    return presets;
}

Status save_preset(const AppContext& ctx, const Preset& preset) {
    if (preset.is_built_in) return Failure{"Cannot overwrite built-in presets"};
    // The id becomes part of a path, so it is checked before joining; one such as "../x" would
    // lead out of the directory.
    if (!is_safe_file_name(preset.id)) return invalid_id();
    auto dir = presets_dir(ctx);
    if (!dir) return dir.failure();
    json::Writer w(json::Style::Pretty);
    w.value(preset);
    // Checked before the lock is taken and the file touched, so a preset that cannot be written
    // leaves the stored one as it was.
    if (auto st = w.status(); !st) return Failure{"Serialize failed: " + st.error()};
    const fs::path path = *dir / (preset.id + ".json");
    StoreLock lock(*dir);
    // The callback tells whether a given old text still parses as a preset.
    return replace_store_text(
        path, w.text(), [](std::string_view old) { return json::from_text<Preset>(old).ok(); });
}

Status delete_preset(const AppContext& ctx, const std::string& preset_id) {
    // Only the id is known here, so built-ins are recognised by the prefix that their ids share.
    if (preset_id.starts_with("builtin-")) return Failure{"Cannot delete built-in presets"};
    if (!is_safe_file_name(preset_id)) return invalid_id();
    auto dir = presets_dir(ctx);
    if (!dir) return dir.failure();
    const fs::path path = *dir / (preset_id + ".json");
    // Held until the function returns, so it spans both the existence check and the removal.
    StoreLock lock(*dir);
    struct stat st {};
    // Having no file is not an error: deleting the same preset twice succeeds both times.
    if (::stat(path.c_str(), &st) != 0) return ok_status();
    if (::unlink(path.c_str()) != 0) return Failure{"Delete failed: " + os_error_text(errno)};
    return ok_status();
}

}  // namespace tvq
