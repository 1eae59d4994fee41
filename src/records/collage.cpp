/*
 * Defines the field tables by which a collage is read from JSON, nested as the records are: the
 * config's table leads to the items, and theirs to border and shadow. Each table is built at its
 * first use and shared by reference afterwards. A command's argument enters through the last
 * function, which reads the whole value and then adjusts only the wording of a failure.
 */
#include "records/collage.h"

#include <string_view>

namespace tvq {
namespace {

// The engine names a null inside a record "unit value"; the collage's readers name it as the
// argument readers do.
template <typename T>
Result<T> null_named(Result<T> read) {
    // Only a message that begins with this text is reworded, and its tail is kept: "invalid type:
    // unit value, expected a string" becomes "invalid type: null, expected a string". A success or
    // any other failure is handed back as it is.
    static constexpr std::string_view kUnit = "invalid type: unit value, ";
    if (read || !read.error().starts_with(kUnit)) return read;
    return Failure{"invalid type: null, " + read.error().substr(kUnit.size())};
}

}  // namespace

const json::RecordDef<CollageBorder>& record_def(json::Type<CollageBorder>) {
    static const json::RecordDef<CollageBorder> def{
        "CollageBorder",
        {
            json::field("widthMm", &CollageBorder::width_mm),
            json::field("color", &CollageBorder::color),
        },
    };
    return def;
}

const json::RecordDef<CollageShadow>& record_def(json::Type<CollageShadow>) {
    static const json::RecordDef<CollageShadow> def{
        "CollageShadow",
        {
            json::field("color", &CollageShadow::color),
            json::field("blur", &CollageShadow::blur),
            json::field("offsetX", &CollageShadow::offset_x),
            json::field("offsetY", &CollageShadow::offset_y),
        },
    };
    return def;
}

// The order of the rows is part of the format, since the positional form takes its values in this
// order; moving a row would change their meaning. cropRect, border and shadow may be empty but are
// given no default, unlike sourcePreview.
const json::RecordDef<CollageItem>& record_def(json::Type<CollageItem>) {
    using I = CollageItem;
    static const json::RecordDef<I> def{
        "CollageItem",
        {
            json::field("id", &I::id),
            json::field("imagePath", &I::image_path),
            json::field("x", &I::x),
            json::field("y", &I::y),
            json::field("widthMm", &I::width_mm),
            json::field("heightMm", &I::height_mm),
            json::field("cropRect", &I::crop_rect),
            json::field("rotation", &I::rotation),
            json::field("zIndex", &I::z_index),
            json::field("border", &I::border),
            json::field("shadow", &I::shadow),
            json::field("opacity", &I::opacity),
            // The only field the positional form may leave off its end.
            json::field("sourcePreview", &I::source_preview).or_default(std::nullopt),
        },
    };
    return def;
}

// The three defaults repeat the initial values in the struct, so both places must change together.
const json::RecordDef<CollageConfig>& record_def(json::Type<CollageConfig>) {
    using C = CollageConfig;
    static const json::RecordDef<C> def{
        "CollageConfig",
        {
            json::field("items", &C::items).at_most(kMaxCollageItems),
            json::field("backgroundColor", &C::background_color),
            json::field("backgroundImagePath", &C::background_image_path),
            json::field("backgroundPosX", &C::background_pos_x).or_default(0.5),
            json::field("backgroundPosY", &C::background_pos_y).or_default(0.5),
            json::field("backgroundScale", &C::background_scale).or_default(1.0),
        },
    };
    return def;
}

Result<CollageConfig> collage_config_from_value(const nlohmann::json& value) {
    return null_named(json::from_value<CollageConfig>(value));
}

}  // namespace tvq
