#pragma once

// The single-canvas export: one source image and one job description become one print file.
// The canvas export runs it once, the batch export once per job.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "commands/export/export_result.h"
#include "commands/export/export_timing.h"
#include "commands/export/print_job.h"
#include "records/crop_rect.h"
#include "utils/image.h"

namespace tvq {

// Progress steps of an export, (step, label) with the labels shown to the user.
inline constexpr uint32_t kExportTotalSteps = 5;
inline constexpr std::string_view kStepLoading = "Bild laden…";
inline constexpr std::string_view kStepScaling = "Skalieren & Wrap…";
inline constexpr std::string_view kStepMarkers = "Marker & Beschriftung…";
inline constexpr std::string_view kStepWriting = "Datei schreiben…";
inline constexpr std::string_view kStepDone = "Abgeschlossen";

using ExportProgress = std::function<void(uint32_t step, std::string_view label)>;

// Everything one export needs besides its cancel flag and progress callback.
struct ExportJob {
    std::string image_path;
    PrintJob print;         // print.output: the file, created or overwritten
    std::string file_name;  // printed by the edge label, named by the timing line
    std::optional<CropRect> crop;
};

// Runs the export on the calling thread: order information, colour profile, decode, crop,
// scale with the calibration factors at the export resolution, wrap, white sheet with back
// margin, markers, backside logo, edge label, quarter turn when crosswise, print-direction
// marker, file. Sends steps 2 to 5 through `progress` and stops with Cancelled at any of its
// three checks of `cancel` (before decoding, after the crop, before writing). Memory that
// cannot be had fails the export alone; an output that is the source file itself is refused
// before anything is read.
Result<ExportResult, ExportError> export_canvas_file(const ExportJob& job,
                                                     const std::atomic<bool>* cancel,
                                                     const ExportProgress& progress);

// Prints an export's timing line when the export ends, however it ends.
struct TimingLinePrinter {
    void operator()(ExportTiming* timing) const;
};
using ExportTimingLine = std::unique_ptr<ExportTiming, TimingLinePrinter>;

// An export halfway: its source read and decoded in full (a print is the print of the source's
// own pixels, whatever decoder gives them). The batch runs the two halves apart, so that one
// job's serial decode runs beside others' parallel steps.
struct DecodedExport {
    EdgeLabelConfig label;  // with the order information
    std::optional<std::vector<uint8_t>> icc;
    RgbImage source;
    // Instead of `source`, for the single export of a JPEG read as it is decoded: the decode
    // running beside the resampler, which gives its rows back as it passes them.
    std::optional<StreamedJpeg> stream;
    uint32_t full_width = 0;  // the source's size
    uint32_t full_height = 0;
    ExportTimingLine timing;
};

// export_canvas_file in two halves, the same checks in the same order: the first up to and
// with the decode (its first check of `cancel`), the second the rest. Memory that cannot be
// had fails with OutOfMemory in either.
Result<DecodedExport, ExportError> decode_export_source(const ExportJob& job,
                                                        const std::atomic<bool>* cancel);
Result<ExportResult, ExportError> finish_export(const ExportJob& job, DecodedExport decoded,
                                                const std::atomic<bool>* cancel,
                                                const ExportProgress& progress);

}  // namespace tvq
