/*
 * Maps a crop rectangle to a JSON record with one key per side, through a table built on the first
 * call and shared afterwards.
 */
#include "records/crop_rect.h"

namespace tvq {

const json::RecordDef<CropRect>& record_def(json::Type<CropRect>) {
    static const json::RecordDef<CropRect> def{
        "CropRect",
        {
            json::field("x", &CropRect::x),
            json::field("y", &CropRect::y),
            json::field("width", &CropRect::width),
            json::field("height", &CropRect::height),
        },
    };
    return def;
}

}  // namespace tvq
