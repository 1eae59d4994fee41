#pragma once

// What every export prints with: the canvas, the calibration's factors, the file's settings,
// the print aids and where the prints go. Each export command reads it from its call under its
// own key names and adds only what differs (its source, crop, panels or collage).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/canvas_config.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/json_engine.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"
#include "records/print_orientation.h"

namespace tvq {

struct PrintJob {
    std::string output;  // the print file, or the folder of a set's files
    CanvasConfig canvas;
    ExportConfig export_config;
    MarkerConfig markers;
    EdgeLabelConfig label = default_edge_label_config();
    uint32_t feather = 3;
    std::optional<LogoProfile> logo;
    // The call's; `calibrate` settles crosswise from it and the calibration's default.
    std::optional<PrintOrientation> orientation;
    // The active calibration's, set by `calibrate` when the export starts.
    double factor_length = 1.0;
    double factor_width = 1.0;
    bool crosswise = false;
};

// The orientation an export runs with: the call's, else the active calibration's default;
// crosswise only when that choice is crosswise.
bool export_runs_crosswise(const std::optional<PrintOrientation>& requested,
                           const std::optional<PrintOrientation>& calibration_default);

// Takes the calibration's factors and settles the orientation.
void calibrate(PrintJob& job, const CalibrationFactors& calibration);

// The keys a command names the print job's arguments by; an empty key is one it does not take.
struct PrintJobKeys {
    std::string_view output;
    std::string_view canvas;
    std::string_view logo = "logoProfile";
    std::string_view orientation = "orientation";
};

// The print job's arguments in this order: canvas, "exportConfig", "markerConfig",
// "edgeLabelConfig" and "feather" (each defaulted when missing or null), logo, orientation and
// output. A command's argument record takes them with json::member_fields, after what it
// prints from (its source, layout or collage) and before its crop and checked-only arguments.
std::vector<json::FieldDef<PrintJob>> print_job_fields(const PrintJobKeys& keys);

}  // namespace tvq
