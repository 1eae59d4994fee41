#pragma once

// The end every print file shares once its sheet holds the wrapped picture on white: the print
// aids (markers, backside logo, edge label, panel diagram) in the back margin, the quarter turn
// for crosswise printing, the print-direction marker on the turned sheet, and the file written
// by format. Each export says which aids its prints carry; the order is always this one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "codecs/source_profile.h"
#include "commands/export/export_geometry.h"
#include "commands/export/export_result.h"
#include "commands/export/export_timing.h"
#include "commands/export/print_file.h"
#include "commands/export/print_job.h"
#include "processing/print_direction_marker.h"
#include "records/edge_label_config.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"
#include "records/multi_panel.h"
#include "utils/image.h"

namespace tvq {

// The edge label as one print names it (drawn by draw_edge_label, which reads `enabled`).
struct PrintLabel {
    EdgeLabelConfig config;
    std::string file_name;
    std::string size_text;
    std::string dpi_text;
};

// The backside logo: its picture, decoded once by the export, and its profile.
struct PrintLogo {
    const DecodedImage* image = nullptr;
    LogoProfile profile;
};

// The diagram of a multi-panel layout with the print's own panel marked.
struct PanelDiagram {
    const MultiPanelConfig* layout = nullptr;
    uint32_t current = 0;
};

struct PrintTail {
    // The file: format, resolution, colour profile and PDF page. Its resolution is the sheet's,
    // which the aids are measured in, and its `crosswise` turns the sheet a quarter clockwise.
    PrintFileOptions file;
    std::string output_path;

    // The sheet's back margin, frame depth and overlap in pixels at file.dpi.
    uint32_t back_px = 0;
    uint32_t frame_px = 0;
    uint32_t overlap_px = 0;

    // The aids, each drawn when given.
    std::optional<MarkerConfig> markers;
    std::optional<PrintLogo> logo;
    std::optional<PrintLabel> label;
    std::optional<PanelDiagram> panel_diagram;
    // The print-direction marker, with the calibration's factors written beside it.
    std::optional<MarkerScaleFactors> print_direction;

    // Called when the sheet is final, before it is encoded; an error it answers ends the print
    // without a file (the canvas export reports its writing step and checks for a cancel here).
    std::function<std::optional<ExportError>()> before_write;
    // Marks "markers" once the aids are drawn and "encode" once the file is written.
    ExportTiming* timing = nullptr;
};

// One sheet of a print job: what differs between the sheets of one job.
struct PrintSheet {
    const ExportGeometry& geometry;
    const CanvasConfig& page;              // the PDF page: the job's canvas, or a panel's
    const std::optional<IccProfile>& icc;  // the source's, embedded in JPEG and TIFF files
    std::string output_path;
    // The edge label as this sheet prints it (the job's, or the job's with order information),
    // with the name and size it gives; printed when enabled.
    const EdgeLabelConfig& label;
    std::string label_name;
    std::string size_text;
    // The job's logo decoded once by the export; none leaves the logo off.
    const DecodedImage* logo = nullptr;
};

// The tail of one sheet of `job`: its file at the geometry's resolution, the geometry's
// margins, the markers when the export config asks for them, the print-direction marker when
// the markers do, the logo and the edge label. The panel diagram and hooks are the export's
// own to add.
PrintTail print_tail(const PrintJob& job, const PrintSheet& sheet);

// The edge label's size text of a face, "600 x 400 mm", and of one panel of a set,
// "400 x 400 mm (Teil 2/3)": whole millimetres, an exact half to the even neighbour.
std::string face_size_text(double width_mm, double height_mm);
std::string panel_size_text(double width_mm, double height_mm, uint32_t number, uint32_t count);

// Finishes `sheet` (consumed, so that each stage's memory goes as soon as the next exists) as
// `tail` says and writes it to tail.output_path; the answer is write_print_file's.
Result<ExportResult, ExportError> finish_print(RgbImage sheet, const PrintTail& tail);

}  // namespace tvq
