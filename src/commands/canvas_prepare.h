#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "records/canvas_config.h"
#include "records/crop_rect.h"
#include "records/edge_label_config.h"
#include "records/json_engine.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"
#include "records/multi_panel.h"

namespace tvq {

// A rendered preview: the JPEG data URL and the pixel sizes of the print file at the
// configured output resolution (not the preview picture's own size).
struct PreviewResult {
    std::string preview_data_url;
    uint32_t output_width_px = 0;
    uint32_t output_height_px = 0;
    uint32_t frame_depth_px = 0;
    uint32_t back_margin_px = 0;
};

// What one preview render is asked for (the arguments of `prepare_canvas`).
struct CanvasPreviewRequest {
    std::string image_path;
    CanvasConfig config;
    std::optional<CropRect> crop;
    uint32_t feather = 3;
    MarkerConfig markers;
    EdgeLabelConfig label;
    std::string file_name;
    std::optional<LogoProfile> logo;
    std::optional<std::string> source_preview;
    std::optional<uint32_t> orig_width;
    std::optional<uint32_t> orig_height;
    std::optional<MultiPanelConfig> multi_panel;
    std::optional<uint32_t> panel_index;
    std::optional<uint32_t> long_edge;
    bool full_source = false;
};

// The print aids a preview shows when the call names none: cut, fold and staple marks
// (50 mm, blue, 0.2 mm) and hanging points.
MarkerConfig default_preview_marker_config();

// Composes the canvas at preview scale (no calibration factors, no print-direction marker,
// no quarter turn) and encodes it. Fails with "Failed to open image: {}" or
// "Preview generation failed: {}".
Result<PreviewResult> render_canvas_preview(const CanvasPreviewRequest& request);

// The sizes the print file will have at the configured resolution (never below the export's
// least): the sheet by the export's own geometry, 0 x 0 for a size that is no print.
PreviewResult nominal_preview_sizes(const CanvasConfig& config);

// {"previewDataUrl","outputWidthPx","outputHeightPx","frameDepthPx","backMarginPx"} in this order.
const json::RecordDef<PreviewResult>& record_def(json::Type<PreviewResult>);

}  // namespace tvq
