#pragma once

// The triptych export: one image cut into two to six panels that hang side by side, each
// written as a print file of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/export/export_result.h"
#include "commands/export/print_job.h"
#include "commands/export/triptych_layout.h"
#include "records/crop_rect.h"
#include "records/triptych_config.h"

namespace tvq {

// One triptych export: print.output is the folder of the panels' files, print.canvas.widthMm
// the whole row (the faces and the gaps between them).
struct TriptychJob {
    std::string image_path;
    PrintJob print;
    TriptychConfig triptych;
    std::optional<CropRect> crop;
};

// Reads `export_triptych`'s arguments; the first missing or malformed one fails with the
// invalid-args text.
Result<TriptychJob> read_triptych_job(const CommandArgs& args);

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

}  // namespace tvq
