// The multi-panel commands: the arrangement of the panels on the image, the assembly view and
// the export of every panel.

#include <string>
#include <utility>

#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/multi_panel/assembly_view.h"
#include "processing/multi_panel.h"
#include "records/canvas_config.h"
#include "records/multi_panel.h"

namespace tvq {
namespace {

constexpr std::string_view kArrange = "calculate_panel_arrangement";
constexpr std::string_view kAssembly = "prepare_assembly_view";

CommandAnswer calculate_panel_arrangement(AppContext&, const CommandArgs& args) {
    const std::string_view c = kArrange;
    MultiPanelConfig config;
    uint32_t width = 0, height = 0;
    double depth = 0;
    bool image_wrap = false;
    Failure f;
    if (!(read_into(required_arg<MultiPanelConfig>(args, c, "multiPanelConfig"), config, f) &&
          read_into(required_arg<uint32_t>(args, c, "imageWidth"), width, f) &&
          read_into(required_arg<uint32_t>(args, c, "imageHeight"), height, f) &&
          read_into(required_arg<double>(args, c, "frameDepthMm"), depth, f) &&
          read_into(required_arg<bool>(args, c, "isImageWrap"), image_wrap, f))) {
        return f;
    }
    const PanelArrangement arrangement = arrange_panels(config, width, height, image_wrap, depth);
    if (auto message = validate_panel_rects(arrangement, width, height))
        return Failure{std::move(*message)};
    json::Writer w;
    if (Status written = serialize_panel_arrangement(w, arrangement); !written)
        return written.failure();
    return w.take();
}

Result<HeavyWork> prepare_assembly_view(AppContext&, const CommandArgs& args) {
    const std::string_view c = kAssembly;
    AssemblyViewRequest r;
    Failure f;
    if (!(read_into(required_arg<std::string>(args, c, "imagePath"), r.image_path, f) &&
          read_into(required_arg<MultiPanelConfig>(args, c, "multiPanelConfig"), r.config, f) &&
          read_into(required_arg<std::vector<PanelSourceRect>>(args, c, "panelRects"), r.rects,
                    f) &&
          read_into(required_arg<CanvasConfig>(args, c, "canvasConfig"), r.canvas, f) &&
          read_into(optional_arg<std::string>(args, c, "sourcePreview"), r.source_preview, f) &&
          read_into(optional_arg<uint32_t>(args, c, "origWidth"), r.orig_width, f) &&
          read_into(optional_arg<uint32_t>(args, c, "origHeight"), r.orig_height, f))) {
        return f;
    }
    return HeavyWork([request = std::move(r)]() -> CommandAnswer {
        auto view = render_assembly_view(request);
        if (!view) return view.failure();
        return serialize_assembly_view(view.value());
    });
}

}  // namespace

void register_multi_panel_commands(std::vector<CommandSpec>& table) {
    table.push_back(task_command(std::string(kArrange), calculate_panel_arrangement));
    table.push_back(heavy_command(std::string(kAssembly), "Assembly view task cancelled",
                                  prepare_assembly_view));
}

}  // namespace tvq
