#pragma once

// The jobs of a batch export: their records, the canvas each one is printed on, and the print
// files they write, all settled before the first job starts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/canvas_config.h"
#include "records/export_config.h"
#include "records/json_engine.h"
#include "records/print_orientation.h"

namespace tvq {

// One entry of the "jobs" argument.
struct BatchJob {
    std::string input_path;
    std::string output_dir;
    std::optional<PrintOrientation> orientation;
    std::optional<CanvasConfig> config;  // the job's own geometry, else the batch's
    bool operator==(const BatchJob&) const = default;
};

// {inputPath, outputDir, orientation?, config?}, or an array of two to four of them.
const json::RecordDef<BatchJob>& record_def(json::Type<BatchJob>);

// The job's own canvas when it has one; else the batch's, with the face size of the order
// information its image carries.
CanvasConfig resolve_batch_job_config(const BatchJob& job, const CanvasConfig& batch_config);

// "{stem}_canvas_{w}x{h}_{method}.{ext}" in the output folder (the name alone for an empty
// folder), e.g. IMG_0042_canvas_600x400_mirror.tiff; w and h are the face's whole
// millimetres. The stem is "output" when the input has no usable file name.
std::string batch_output_path(const std::string& input_path, const std::string& output_dir,
                              const CanvasConfig& config, const ExportConfig& export_config);

// The output paths of a whole batch, in job order. Two jobs never share a file and no job
// writes over any job's source: a later job whose path is taken gets "_2", "_3", ... before
// its extension. Paths are compared as the file system resolves them. `paths[i]` is empty for
// a job without an output folder, which must not be exported.
std::vector<std::string> assign_batch_outputs(const std::vector<std::string>& input_paths,
                                              const std::vector<std::string>& paths);

}  // namespace tvq
