#pragma once

// The triptych export: one image cut into two to six panels that hang side by side, each
// written as a print file of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/export/export_result.h"
#include "commands/export/triptych_layout.h"
#include "records/canvas_config.h"
#include "records/crop_rect.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/marker_config.h"
#include "records/print_orientation.h"
#include "records/triptych_config.h"

namespace tvq {

// The arguments of `export_triptych` as read.
struct TriptychExportArgs {
    std::string image_path;
    std::string output_dir;
    CanvasConfig config;  // widthMm is the whole row: the faces and the gaps between them
    TriptychConfig triptych;
    ExportConfig export_config;
    MarkerConfig markers;
    std::optional<EdgeLabelConfig> label;
    std::optional<CropRect> crop;
    std::optional<uint32_t> feather;
    std::optional<PrintOrientation> orientation;
};

// Reads the arguments in their order; the first missing or malformed one fails with the
// invalid-args text.
Result<TriptychExportArgs> read_triptych_export_args(const CommandArgs& args);

// One triptych export with its defaults applied and its calibration chosen.
struct TriptychJob {
    std::string image_path;
    std::string output_dir;
    CanvasConfig config;
    double factor_length = 1.0;
    double factor_width = 1.0;
    TriptychConfig triptych;
    ExportConfig export_config;
    MarkerConfig markers;
    EdgeLabelConfig label;
    std::optional<CropRect> crop;
    uint32_t feather = 3;
    bool crosswise = false;
};

// "{stem}_part{i}of{n}.{ext}", the panel numbered from 1.
std::string triptych_file_name(std::string_view image_path, uint32_t index, uint32_t count,
                               ExportFormat format);

// The edge label's size text of a panel: "380 x 600 mm (Teil 2/3)".
std::string triptych_size_text(const TriptychPanel& panel, uint32_t count);

// Decodes and crops the image once, splits the crop into panels and writes one print file per
// panel, left to right, answering one result per panel. Every panel's geometry is checked
// before the first file is written: a panel without pixels, a face without area, a canvas
// too large for the file formats or for the memory available refuse the whole export. A
// write that fails stops the export; files written before it stay.
Result<std::vector<ExportResult>, ExportError> export_triptych_panels(const TriptychJob& job);

// The worker's body: reads the active calibration once, picks the orientation (the
// argument's, else the profile's, else lengthwise), applies the defaults and exports.
Result<std::vector<ExportResult>, ExportError> export_triptych_worker(const AppContext& ctx,
                                                                      TriptychExportArgs args);

}  // namespace tvq
