#pragma once

// The assembly view: how the panels of a multi-panel set look hung side by side. Each panel's
// visible face, cut from a preview of the source, at its place in the arrangement on a light
// grey wall with a margin around the group, outlined by a thin grey line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "records/canvas_config.h"
#include "records/json_engine.h"
#include "records/multi_panel.h"

namespace tvq {

// The long edge of the picture.
inline constexpr uint32_t kAssemblyViewEdge = 1200;

struct AssemblyViewRequest {
    std::string image_path;
    MultiPanelConfig config;
    std::vector<PanelSourceRect> rects;  // in pixels of the full-size source
    CanvasConfig canvas;                 // only the wrap method and frame depth count
    std::optional<std::string> source_preview;
    std::optional<uint32_t> orig_width;
    std::optional<uint32_t> orig_height;
};

struct AssemblyView {
    std::string preview_data_url;  // "data:image/jpeg;base64,..."
    uint32_t width_px = 0;
    uint32_t height_px = 0;
};

// A face of the view: a panel's visible front in full-size source pixels.
struct AssemblyFace {
    size_t panel = 0;  // position in the layout's panels
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The faces in the order of the panels: each panel takes the first rectangle with its index
// (a panel without one is left out); what the print wraps over the frame (the frame depth
// under the image wrap, the overlap otherwise) is cut away in proportion to the panel's size in
// millimetres.
std::vector<AssemblyFace> assembly_faces(const MultiPanelConfig& config,
                                         const std::vector<PanelSourceRect>& rects,
                                         const CanvasConfig& canvas);

// Renders the view from the page's source preview (when it comes with the full size) or from
// a preview-size copy of the file. Failures: "Base64 decode failed: {}", "Image decode
// failed: {}", "Failed to load image: {}", "No panels to render", "No faces to render",
// "JPEG encode failed: {}".
Result<AssemblyView> render_assembly_view(const AssemblyViewRequest& request);

// {"previewDataUrl","widthPx","heightPx"}
// {"previewDataUrl","widthPx","heightPx"} in this order.
const json::RecordDef<AssemblyView>& record_def(json::Type<AssemblyView>);

}  // namespace tvq
