#pragma once

// The multi-panel export: one print file per panel of a layout, each cut from its rectangle of
// the source image, decoded once for all panels. Panels render in parallel on the data-parallel
// pool, as many at a time as their memory allows.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/export/export_geometry.h"
#include "commands/export/export_result.h"
#include "commands/export/print_job.h"
#include "records/crop_rect.h"
#include "records/multi_panel.h"

namespace tvq {

// One multi-panel export with its defaults applied and its calibration chosen.
struct MultiPanelExportJob {
    std::string image_path;
    // print.output is the folder of the panels' files; each panel replaces the face's width
    // and height of print.canvas with its own.
    PrintJob print;
    MultiPanelConfig config;
    std::vector<PanelSourceRect> rects;  // paired with the panels by position
    // Panels rendered at once at most; 0: as many as the data-parallel pool has threads.
    unsigned max_threads = 0;
};

// Called as each panel starts, with the number of panels started so far (this one included)
// and the number of panels of the layout. May be called from several threads at once.
using PanelProgressFn = std::function<void(uint32_t panel, uint32_t total)>;

// "{stem}_{W}x{H}mm_teil{number}von{total}.{ext}": the face's sizes rounded (halves away from
// zero), the stem "output" for a path without a file name.
std::string multi_panel_file_name(std::string_view image_path, const PanelDefinition& panel,
                                  uint32_t number, uint32_t total, ExportFormat format);

// The rectangle's pixels of a width x height source, pulled inside it and at least one pixel
// a side; never refused.
CropRect panel_crop(const PanelSourceRect& rect, uint32_t width, uint32_t height);

// What one panel needs before any pixel of it is touched.
struct PanelPlan {
    CanvasConfig canvas;  // the job's settings with the panel's face
    CropRect crop;        // on the source
    ExportGeometry geometry;
    // The most memory the panel holds at once beside the shared source: at most a picture beside
    // the sheet (it is resampled straight into the sheet), then the sheet beside its turned
    // copy or its encoded file.
    uint64_t peak_bytes = 0;
    std::filesystem::path path;
};

// Every pair's plan for a source of width x height pixels, refused as a whole: a panel without
// area or too large for the file format, one that alone needs more memory than there is, a
// file name taken by something that is no regular file.
Result<std::vector<PanelPlan>, ExportError> plan_panels(const MultiPanelExportJob& job,
                                                        uint32_t width, uint32_t height);

// Writes one file per pair of panel and rectangle into the output folder and answers their
// results in panel order. Refused before any file is written: an empty output folder, a panel
// without area or too large for the file formats ("Crop area is invalid", "Canvas too
// large: ..."), a panel that alone needs more memory than there is ("Not enough memory: ...").
// `cancel` is read before each panel; the first failure stored stops the others, files written
// before it stay. Exceptions other than running out of memory leave the function.
Result<std::vector<ExportResult>, ExportError> export_panels(const MultiPanelExportJob& job,
                                                             const PanelProgressFn& progress,
                                                             const std::atomic<bool>* cancel);

}  // namespace tvq
