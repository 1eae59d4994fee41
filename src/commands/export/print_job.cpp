/*
 * Turns a command's arguments into a print job: print_job_fields describes how they are read, and
 * calibrate then fills in the factors and the crosswise flag, which no argument sets. It has to
 * run before anything uses those three fields.
 */
#include "commands/export/print_job.h"

namespace tvq {

bool export_runs_crosswise(const std::optional<PrintOrientation>& requested,
                           const std::optional<PrintOrientation>& calibration_default) {
    // An empty optional equals no orientation, so when neither side names one the answer is false.
    const auto chosen = requested ? requested : calibration_default;
    return chosen == PrintOrientation::Crosswise;
}

// The factors are replaced, not multiplied, and the requested orientation is kept, so calibrating
// a job again starts afresh.
void calibrate(PrintJob& job, const CalibrationFactors& calibration) {
    job.factor_length = calibration.factor_length;
    job.factor_width = calibration.factor_width;
    job.crosswise = export_runs_crosswise(job.orientation, calibration.orientation);
}

std::vector<json::FieldDef<PrintJob>> print_job_fields(const PrintJobKeys& keys) {
    std::vector<json::FieldDef<PrintJob>> fields;
    fields.push_back(json::field(keys.canvas, &PrintJob::canvas));
    fields.push_back(json::field("exportConfig", &PrintJob::export_config));
    fields.push_back(json::field("markerConfig", &PrintJob::markers));
    fields.push_back(
        json::field("edgeLabelConfig", &PrintJob::label).or_default(default_edge_label_config()));
    fields.push_back(json::field("feather", &PrintJob::feather).or_default(3));
    if (!keys.logo.empty()) fields.push_back(json::field(keys.logo, &PrintJob::logo));
    if (!keys.orientation.empty()) {
        fields.push_back(json::field(keys.orientation, &PrintJob::orientation));
    }
    if (!keys.output.empty()) fields.push_back(json::field(keys.output, &PrintJob::output));
    return fields;
}

}  // namespace tvq
