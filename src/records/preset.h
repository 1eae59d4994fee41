#pragma once

// Presets: named job set-ups. Five are built into the program; each of the user's own is one
// pretty JSON file "{id}.json" in the folder "presets" of the application data folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_context.h"
#include "base/result.h"
#include "records/canvas_config.h"
#include "records/json_engine.h"
#include "records/multi_panel.h"

namespace tvq {

struct Preset {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    double width_mm = 0;
    double height_mm = 0;
    double frame_depth_mm = 0;
    double overlap_mm = 0;
    double back_margin_mm = 0;
    WrapMethod wrap_method;
    uint32_t output_dpi = 0;
    uint32_t feather = 0;
    bool is_built_in = false;
    std::optional<MultiPanelConfig> multi_panel;
    std::optional<PanelArrangement> panel_arrangement;
    std::optional<std::string> collage_template_id;  // stored, not interpreted
    std::optional<std::string> app_mode;             // stored, not interpreted
    bool operator==(const Preset&) const = default;
};

const json::RecordDef<Preset>& record_def(json::Type<Preset>);

// The five built-in presets, in their fixed order; never stored.
std::vector<Preset> builtin_presets();

// The presets folder, created when missing.
Result<std::filesystem::path> presets_dir(const AppContext& ctx);

// The built-ins, then every readable user preset in the order the folder lists them.
Result<std::vector<Preset>> read_presets(const AppContext& ctx);

// Writes a user preset to "{id}.json"; refuses built-ins and ids that are no plain file name.
Status save_preset(const AppContext& ctx, const Preset& preset);

// Removes the user preset's file; an id without a file is no failure.
Status delete_preset(const AppContext& ctx, const std::string& preset_id);

}  // namespace tvq
