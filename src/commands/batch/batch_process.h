#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/canvas_config.h"
#include "records/export_config.h"
#include "records/json_engine.h"

namespace tvq {

// One failed job of a batch.
struct BatchFileError {
    std::string file_name;
    std::string error;
    bool operator==(const BatchFileError&) const = default;
};

// The answer of batch_process.
struct BatchResult {
    uint64_t total = 0;
    uint64_t succeeded = 0;
    uint64_t failed = 0;
    std::vector<BatchFileError> errors;  // in the order the failures were recorded
    bool cancelled = false;              // the cancel flag once every job had returned
    bool operator==(const BatchResult&) const = default;
};

const json::RecordDef<BatchFileError>& record_def(json::Type<BatchFileError>);
const json::RecordDef<BatchResult>& record_def(json::Type<BatchResult>);

// The most memory the export of a job takes at once, from the source's header (a HEIC's from
// its kept JPEG copy; 0 when it cannot be read: the export then fails before it allocates
// anything, or converts a HEIC first).
uint64_t batch_job_peak_bytes(const std::string& input_path, const CanvasConfig& config,
                              double factor_length, double factor_width, bool crosswise,
                              ExportFormat output_format);

}  // namespace tvq
