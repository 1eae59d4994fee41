/*
 * Gathers what the finishing of one sheet needs and then carries it out. print_tail copies
 * settings from the job and the sheet, and the caller adds a panel diagram, hook, timing or file
 * set before finish_print runs. There the margin aids are drawn before the quarter turn, so they
 * turn with the sheet, and the print-direction marker after it. The before_write hook sees all
 * drawing done and can still stop the print before a file is written.
 */
#include "commands/export/print_tail.h"

#include <utility>

#include "processing/backside.h"
#include "processing/edge_label.h"
#include "processing/markers.h"
#include "processing/panel_overlay.h"
#include "processing/quarter_turn.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

// The space left between the panel diagram and the print-direction marker.
constexpr double kDiagramClearanceMm = 3.0;

}  // namespace

PrintTail print_tail(const PrintJob& job, const PrintSheet& sheet) {
    const ExportGeometry& g = sheet.geometry;
    PrintTail tail;
    tail.file.export_config = job.export_config;
    tail.file.dpi = g.dpi;
    // The tail keeps only a view of the profile's bytes, so the sheet's profile must live until
    // finish_print is done.
    if (sheet.icc) tail.file.icc = std::span<const uint8_t>(*sheet.icc);
    tail.file.canvas = sheet.page;
    tail.file.crosswise = job.crosswise;
    tail.file.factor_length = job.factor_length;
    tail.file.factor_width = job.factor_width;
    tail.output_path = sheet.output_path;
    tail.back_px = g.back_px;
    tail.frame_px = g.frame_px;
    tail.overlap_px = g.overlap_px;
    if (job.export_config.include_markers) tail.markers = job.markers;
    // This depends on the marker settings alone: the direction marker is printed even when
    // include_markers is off.
    if (job.markers.show_print_direction) {
        tail.print_direction = MarkerScaleFactors{job.factor_length, job.factor_width};
    }
    // A logo needs both its decoded picture and the job's profile; with either one absent it is
    // left off. The picture is held by pointer and must outlive the tail.
    if (sheet.logo && job.logo) tail.logo = PrintLogo{sheet.logo, *job.logo};
    if (sheet.label.enabled) {
        tail.label =
            PrintLabel{sheet.label, sheet.label_name, sheet.size_text, uint_text(g.dpi) + " DPI"};
    }
    return tail;
}

std::string face_size_text(double width_mm, double height_mm) {
    return float_fixed_text(width_mm, 0) + " x " + float_fixed_text(height_mm, 0) + " mm";
}

std::string panel_size_text(double width_mm, double height_mm, uint32_t number, uint32_t count) {
    return face_size_text(width_mm, height_mm) + " (Teil " + uint_text(number) + "/" +
           uint_text(count) + ")";
}

Result<ExportResult, ExportError> finish_print(RgbImage sheet, const PrintTail& tail) {
    const uint32_t dpi = tail.file.dpi;
    if (tail.markers) draw_markers(sheet, tail.back_px, tail.frame_px, dpi, *tail.markers);
    if (tail.logo && tail.logo->image) {
        draw_backside_logo(sheet, tail.back_px, *tail.logo->image, tail.logo->profile);
    }
    if (tail.label) {
        draw_edge_label(sheet, tail.back_px, tail.frame_px, tail.overlap_px, dpi,
                        tail.label->config, tail.label->file_name, tail.label->size_text,
                        tail.label->dpi_text);
    }
    if (tail.panel_diagram && tail.panel_diagram->layout) {
        // Turned crosswise, the band's right end becomes the corner the print-direction
        // marker takes: the diagram moves along the band to keep clear of it.
        uint32_t offset = 0;
        if (tail.file.crosswise && tail.print_direction) {
            const uint64_t clear =
                uint64_t(print_direction_marker_reach(tail.back_px, dpi, tail.print_direction)) +
                px(kDiagramClearanceMm, dpi);
            // Only the part of the reach beyond the back margin moves the diagram. With a reach of
            // 300 pixels, a clearance of 35 and a margin of 236, the offset is 335 - 236 = 99. The
            // comparison keeps the unsigned subtraction from wrapping when the marker ends within
            // the margin.
            offset =
                clear > tail.back_px ? saturate_cast<uint32_t>(double(clear - tail.back_px)) : 0;
        }
        draw_panel_overlay(sheet, *tail.panel_diagram->layout, tail.panel_diagram->current,
                           tail.back_px, offset, true);
    }
    if (tail.timing) mark_export_phase(*tail.timing, "markers");

    if (tail.file.crosswise) sheet = quarter_turn_clockwise(sheet);
    if (tail.print_direction) {
        draw_print_direction_marker(sheet, tail.back_px, dpi, *tail.print_direction);
    }

    if (tail.before_write) {
        if (std::optional<ExportError> stop = tail.before_write()) return *std::move(stop);
    }
    auto written = write_print_file(tail.output_path, std::move(sheet), tail.file);
    if (!written) return written;
    // Marked only after a successful write, so a failed print has no "encode" phase.
    if (tail.timing) record_encode_phase(*tail.timing);
    return written;
}

}  // namespace tvq
