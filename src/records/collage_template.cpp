/*
 * Keeps the collage templates as one JSON list in a file, with operations on the whole list and on
 * single entries. A change to one entry takes the store's lock, loads the list, edits it in memory
 * and writes all of it back. Where nothing is stored yet the list is empty, whereas text that does
 * not parse is a failure and ends the change before anything is written.
 */
#include "records/collage_template.h"

#include <algorithm>
#include <mutex>

#include "records/store_file.h"
#include "utils/app_data.h"

namespace tvq {
namespace {

using Templates = std::vector<CollageTemplate>;

constexpr std::string_view kReadFailed = "Failed to read templates file";
constexpr std::string_view kParseFailed = "Failed to parse templates file";
constexpr std::string_view kWriteFailed = "Failed to write templates file";

// Serves both loading and the check before overwriting, so the two agree on which files are
// readable.
Result<Templates> parse_templates(std::string_view text) {
    return json::from_text<Templates>(text);
}

Result<Templates> load_from(const std::filesystem::path& path) {
    auto text = read_store_text(path, kReadFailed);
    if (!text) return text.failure();
    // The read can succeed and still hold no text. Treating that as an empty list lets the first
    // template be added where nothing is stored yet.
    if (!text->has_value()) return Templates{};
    auto parsed = parse_templates(**text);
    if (!parsed) return Failure{std::string(kParseFailed) + ": " + parsed.error()};
    return parsed;
}

Status save_to(const std::filesystem::path& path, const Templates& list) {
    // The list is serialized in memory and the writer's status checked first, so a failure here
    // leaves the stored file untouched.
    json::Writer w(json::Style::Pretty);
    w.value(list);
    if (auto st = w.status(); !st) return Failure{"Failed to serialize templates: " + st.error()};
    // A file that stopped parsing since it was read is kept aside, not overwritten.
    return replace_store_text(
        path, w.text(), [](std::string_view old) { return parse_templates(old).ok(); },
        kWriteFailed);
}

// Reads, changes and rewrites the file under the store's lock; a file that does not load is
// never written.
template <typename Change>
Status update_templates(const AppContext& ctx, Change&& change) {
    auto path = collage_templates_path(ctx);
    if (!path) return path.failure();
    // Held until the function returns, so it spans both load and save. Without it, two changes
    // made at once could start from the same list, and the later write would drop the earlier
    // one's entry.
    StoreLock lock(*path);
    auto list = load_from(*path);
    if (!list) return list.failure();
    change(*list);
    return save_to(*path, *list);
}

}  // namespace

// The four optional fields are left out when absent and default to absent when missing, so an item
// without them reads back the same.
const json::RecordDef<CollageTemplateItem>& record_def(json::Type<CollageTemplateItem>) {
    using I = CollageTemplateItem;
    static const json::RecordDef<I> def{
        "CollageTemplateItem",
        {
            json::field("x", &I::x),
            json::field("y", &I::y),
            json::field("width", &I::width),
            json::field("height", &I::height),
            json::field("rotation", &I::rotation).or_default(std::nullopt).omit_when_absent(),
            json::field("border", &I::border).or_default(std::nullopt).omit_when_absent(),
            json::field("shadow", &I::shadow).or_default(std::nullopt).omit_when_absent(),
            json::field("opacity", &I::opacity).or_default(std::nullopt).omit_when_absent(),
        },
    };
    return def;
}

const json::RecordDef<CollageTemplate>& record_def(json::Type<CollageTemplate>) {
    using T = CollageTemplate;
    static const json::RecordDef<T> def{
        "CollageTemplate",
        {
            json::field("id", &T::id),
            json::field("name", &T::name),
            json::field("isBuiltIn", &T::is_built_in),
            json::field("items", &T::items).at_most(kMaxCollageItems),
            json::field("defaultGapMm", &T::default_gap_mm),
        },
    };
    return def;
}

Result<std::filesystem::path> collage_templates_path(const AppContext& ctx) {
    auto dir = app_data_dir(ctx, "Failed to create app data dir");
    if (!dir) return dir.failure();
    return *dir / "collage_templates.json";
}

Result<Templates> load_collage_templates(const AppContext& ctx) {
    auto path = collage_templates_path(ctx);
    if (!path) return path.failure();
    return load_from(*path);
}

Status save_collage_templates(const AppContext& ctx, const Templates& list) {
    auto path = collage_templates_path(ctx);
    if (!path) return path.failure();
    // save_to takes no lock itself. The given list replaces the stored one without a merge, so a
    // change to a single entry belongs in the functions below.
    StoreLock lock(*path);
    return save_to(*path, list);
}

// The id is used as given and none is made up: two entries with an empty id count as the same
// template, and the second replaces the first. A replaced template keeps its place in the list.
Status save_collage_template(const AppContext& ctx, const CollageTemplate& entry) {
    return update_templates(ctx, [&](Templates& list) {
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const CollageTemplate& t) { return t.id == entry.id; });
        if (same != list.end()) {
            *same = entry;
        } else {
            list.push_back(entry);
        }
    });
}

// Removes all templates with this id, where saving touches only the first. An unknown id leaves
// the list as it was, which is still written back, and is no failure.
Status delete_collage_template(const AppContext& ctx, const std::string& id) {
    return update_templates(ctx, [&](Templates& list) {
        std::erase_if(list, [&](const auto& t) { return t.id == id; });
    });
}

std::string serialize_collage_templates(const Templates& list) {
    return json::to_compact(list);
}

}  // namespace tvq
