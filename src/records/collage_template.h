#pragma once

// The collage templates the user saved: named arrangements of frames, kept as one JSON array
// in collage_templates.json of the application data folder. The page keeps its built-in
// templates itself; the store holds only the user's, and attaches no meaning to their numbers.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/result.h"
#include "records/collage.h"
#include "records/json_engine.h"

namespace tvq {

// One frame of a template; x, y, width and height are fractions of the collage face to the
// page, plain numbers to the store.
struct CollageTemplateItem {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<double> rotation;
    std::optional<CollageBorder> border;
    std::optional<CollageShadow> shadow;
    std::optional<double> opacity;
    bool operator==(const CollageTemplateItem&) const = default;
};

struct CollageTemplate {
    std::string id;  // compared byte for byte; any text, the empty one included
    std::string name;
    bool is_built_in = false;  // stored and returned, never consulted
    std::vector<CollageTemplateItem> items;
    double default_gap_mm = 0;
    bool operator==(const CollageTemplate&) const = default;
};

// Absent optional frame keys are left out of every written form.
const json::RecordDef<CollageTemplateItem>& record_def(json::Type<CollageTemplateItem>);
const json::RecordDef<CollageTemplate>& record_def(json::Type<CollageTemplate>);

// collage_templates.json in the application data folder, which is created when missing:
// "Failed to get app data dir: {}" or "Failed to create app data dir: {}".
Result<std::filesystem::path> collage_templates_path(const AppContext& ctx);

// The stored templates in file order; empty without a file. "Failed to read templates file:
// {}" for a file that cannot be read or is not UTF-8, "Failed to parse templates file: {}"
// (with line and column) for one that is not a list of templates: no partial list.
Result<std::vector<CollageTemplate>> load_collage_templates(const AppContext& ctx);

// Replaces the whole file atomically: "Failed to serialize templates: {}" or "Failed to write
// templates file: {}".
Status save_collage_templates(const AppContext& ctx, const std::vector<CollageTemplate>& list);

// Replaces the first template with the same id in place, or appends it.
Status save_collage_template(const AppContext& ctx, const CollageTemplate& entry);
// Removes every template with this id; an unknown id is no failure and still rewrites the
// file. A file that does not load is left as it is.
Status delete_collage_template(const AppContext& ctx, const std::string& id);

// The compact array of the list command.
std::string serialize_collage_templates(const std::vector<CollageTemplate>& list);

}  // namespace tvq
