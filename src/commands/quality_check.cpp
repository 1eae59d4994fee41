/*
 * Rates how well an image's pixel count suits a print size and serves that rating as the
 * check_quality command. The handler reads the pixel sizes and canvas settings, the assessment
 * computes resolution, export size, rating and warnings from them without touching any image, and
 * the record definition turns the report into JSON. Warning texts are German and go to the caller
 * as they stand.
 */
#include "commands/quality_check.h"

#include <algorithm>
#include <cmath>

#include "commands/command_args.h"
#include "commands/command_families.h"
#include "records/canvas_config.h"
#include "records/json_engine.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr std::string_view kCommand = "check_quality";

CommandAnswer check_quality(AppContext&, const CommandArgs& args) {
    // A whole canvas configuration is read, though the assessment uses just its width, height,
    // overlap and output resolution.
    struct Request {
        uint32_t width = 0;
        uint32_t height = 0;
        CanvasConfig config;
    };
    static const json::RecordDef<Request> def{"Request",
                                              {
                                                  json::field("imageWidth", &Request::width),
                                                  json::field("imageHeight", &Request::height),
                                                  json::field("config", &Request::config),
                                              }};
    auto read = read_args(args, kCommand, def);
    if (!read) return read.failure();
    const CanvasConfig& c = read->config;
    return json::to_compact(assess_print_quality(read->width, read->height, c.width_mm, c.height_mm,
                                                 c.overlap_mm, c.output_dpi));
}

}  // namespace

QualityReport assess_print_quality(uint32_t image_width, uint32_t image_height, double width_mm,
                                   double height_mm, double overlap_mm, uint32_t output_dpi) {
    QualityReport r;
    const double print_w_in = (width_mm + 2 * overlap_mm) / 25.4;
    const double print_h_in = (height_mm + 2 * overlap_mm) / 25.4;
    const double iw = image_width, ih = image_height;
    // fmin and fmax pass over a quotient that is not a number.
    r.effective_dpi = std::fmin(iw / print_w_in, ih / print_h_in);
    // The 72 dpi floor is applied last, so it wins even over a smaller output_dpi. A 1500 x 1200
    // image on 254 x 254 mm without overlap reaches min(150, 120) = 120 dpi, and with output_dpi
    // 300 it exports at 120, giving 1200 x 1200 pixels.
    r.actual_export_dpi =
        std::max(std::min(saturate_cast<uint32_t>(r.effective_dpi), output_dpi), 72u);
    r.target_width_px = round_saturate<uint32_t>(print_w_in * r.actual_export_dpi);
    r.target_height_px = round_saturate<uint32_t>(print_h_in * r.actual_export_dpi);
    r.scale_factor = std::fmax(r.target_width_px / iw, r.target_height_px / ih);
    // The largest front that still gets 150 dpi, with the overlap already taken off: 1500 pixels
    // cover 254 mm, leaving 214 mm at 20 mm overlap. An overlap that uses up everything gives 0,
    // not a negative size.
    r.max_width_at_150dpi_mm = std::fmax(iw / 150.0 * 25.4 - 2 * overlap_mm, 0.0);
    r.max_height_at_150dpi_mm = std::fmax(ih / 150.0 * 25.4 - 2 * overlap_mm, 0.0);
    if (r.effective_dpi >= 150) {
        r.rating = QualityRating::Green;
    } else if (r.effective_dpi >= 100) {
        r.rating = QualityRating::Yellow;
    } else {
        r.rating = QualityRating::Red;
    }
    // Enlargement comes from the 72 dpi floor or from rounding: 500 pixels over 10 inches reach 50
    // dpi, export as 720 pixels, and so warn of 44%.
    if (r.scale_factor > 1 && std::isfinite(r.scale_factor)) {
        r.warnings.push_back("Bild wird um " +
                             int_text(round_saturate<int64_t>((r.scale_factor - 1) * 100)) +
                             "% vergrößert. Qualitätsverlust möglich.");
    }
    // Negated so that a value that is not a number warns too, which keeps this warning in step
    // with the red rating.
    if (!(r.effective_dpi >= 100)) {
        r.warnings.push_back("Auflösung zu niedrig: Pixel werden sichtbar sein.");
    }
    return r;
}

const json::PlainEnumDef& enum_def(json::Type<QualityRating>) {
    // The names stand in the order of the enumerators, so a new rating needs its name at the same
    // position.
    static const json::PlainEnumDef def{{"green", "yellow", "red"}};
    return def;
}

const json::RecordDef<QualityReport>& record_def(json::Type<QualityReport>) {
    using Q = QualityReport;
    static const json::RecordDef<Q> def{
        "QualityReport",
        {
            json::field("effectiveDpi", &Q::effective_dpi),
            json::field("actualExportDpi", &Q::actual_export_dpi),
            json::field("rating", &Q::rating),
            json::field("targetWidthPx", &Q::target_width_px),
            json::field("targetHeightPx", &Q::target_height_px),
            json::field("scaleFactor", &Q::scale_factor),
            json::field("maxWidthAt150dpiMm", &Q::max_width_at_150dpi_mm),
            json::field("maxHeightAt150dpiMm", &Q::max_height_at_150dpi_mm),
            json::field("warnings", &Q::warnings),
        }};
    return def;
}

void register_quality_commands(std::vector<CommandSpec>& table) {
    table.push_back(sync_command(std::string(kCommand), check_quality));
}

}  // namespace tvq
