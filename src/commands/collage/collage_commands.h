#pragma once

// The collage preview and export, as the commands run them on their worker threads.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/canvas_prepare.h"
#include "commands/command_table.h"
#include "commands/export/export_result.h"
#include "commands/export/print_job.h"
#include "processing/collage.h"
#include "records/canvas_config.h"
#include "records/collage.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"

namespace tvq {

// The collage argument of a command's argument record: a null anywhere inside it is named
// "null", as the argument readers name a null argument.
template <typename R>
json::FieldDef<R> collage_config_arg(std::string_view key, CollageConfig R::*member) {
    return json::field(key, member).read_with([member](json::Reader& in, R& r) -> Status {
        auto value = in.take_any();
        if (!value) return value.failure();
        auto collage = collage_config_from_value(*value);
        if (!collage) return collage.failure();
        r.*member = std::move(collage).value();
        return ok_status();
    });
}

// The collage on its wrapped sheet with the back margin, at about 800 pixels across the face
// (a portrait face about 800 high), sources limited to 1200 pixels; the markers, logo and edge
// label drawn only when given; no calibration, turn or print-direction marker. The sizes
// answered are the sheet's, the frame depth's and the back margin's in preview pixels.
// Failures: "JPEG encode failed: {}", or the size guard's texts.
Result<PreviewResult> render_collage_preview(const CollageConfig& collage,
                                             const CanvasConfig& canvas,
                                             const std::optional<MarkerConfig>& markers,
                                             const std::optional<EdgeLabelConfig>& label,
                                             const std::optional<LogoProfile>& logo,
                                             const CollageSourceOpener& sources);

// One collage print: the arguments of export_collage with the calibration taken at its start.
struct CollageExportJob {
    CollageConfig collage;
    PrintJob print;  // print.output: the file, created or replaced; its feather is not used
};

// The collage at `outputDpi` exactly from full-size sources, scaled once by the calibration
// when that changes its size, wrapped (mirror seams over 3 pixels) on the white sheet with its
// back margin, every marker its record asks for, the logo and edge label when given, turned a
// quarter clockwise when crosswise, the print-direction marker, and written by format. The
// colour profile is the first item's (in list order) that has one. Answers the format in lower
// case and the sheet's size before the turn. Failures: "Failed to write file: {}", and the
// size and memory guards' texts.
Result<ExportResult, ExportError> export_collage_file(const CollageExportJob& job);

// export_collage (collage_export.cpp), registered with the preview.
void register_collage_export_command(std::vector<CommandSpec>& table);

// The face's pixels and dpi of the preview: 800 across a landscape or square face, else the
// face's aspect of 800.
struct CollagePreviewScale {
    uint32_t face_width = 0;
    double dpi = 0;
};
CollagePreviewScale collage_preview_scale(const CanvasConfig& canvas);

}  // namespace tvq
