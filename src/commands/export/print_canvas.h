#pragma once

// The sheet every print export makes once the picture is scaled: white, with the wrapped picture
// inside the back margin. print_tail.h finishes it (aids, quarter turn, print_file.h's write).

#include <cstdint>
#include <functional>

#include "commands/export/export_geometry.h"
#include "processing/resize.h"
#include "records/canvas_config.h"
#include "utils/image.h"

namespace tvq {

// The sheet of geometry.canvas_width x canvas_height: white, with `picture` (of
// target_width x target_height) wrapped by wrap_into with geometry.wrap_px straight into it at
// (back_px, back_px). Only these fields and `border` (the border the wrap really adds) are read.
RgbImage compose_print_canvas(const RgbImage& picture, const WrapMethod& wrap,
                              const ExportGeometry& geometry, uint32_t feather);

// The sheet an export makes from its decoded source, holding the source and the sheet whole at
// the same time only as far as it must: the picture is resampled (Lanczos3) from `region` of
// `source` straight into its place in the sheet, giving the source's rows back as it goes down
// (`source` is left empty), then `resampled` is called, then the wrap is added around the picture
// in place and the white margins around all. The same pixels as compose_print_canvas of
// resize_exact of the region. With `wait_rows`, the source's rows may still be arriving from a
// decode beside (see resample_into_releasing).
RgbImage compose_print_sheet(RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& geometry, uint32_t feather,
                             const std::function<void()>& resampled = {},
                             const std::function<void(uint32_t rows)>& wait_rows = {});
// The same from a source that stays whole, for exports that cut several prints from it.
RgbImage compose_print_sheet(const RgbImage& source, SourceRegion region, const WrapMethod& wrap,
                             const ExportGeometry& geometry, uint32_t feather);

}  // namespace tvq
