#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvq {

// Whether TVQ_EXPORT_TIMING asks for timing lines: read on the first call, never again.
bool export_timing_enabled();

// The switch's reading of a value: on only for exactly "1", "true", "TRUE" or "yes".
bool export_timing_value_enables(const char* value);

// The phases of one export and their durations. When off, nothing is recorded or printed and
// a mark costs one test of a boolean.
struct ExportTiming {
    bool on = false;
    std::string label;
    std::string detail;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last_mark;
    std::vector<std::pair<std::string, uint64_t>> phases;  // name, elapsed microseconds
};

ExportTiming start_export_timing(std::string_view label, std::string_view detail,
                                 bool on = export_timing_enabled());

// Records the time since the previous mark (or the start) as phase `name`.
void mark_export_phase(ExportTiming& timing, std::string_view name);

inline void record_encode_phase(ExportTiming& timing) {
    mark_export_phase(timing, "encode");
}

// The line "[tvq-timing] label (detail) total=12.3ms name=4.5ms ...\n" for a timing that is on,
// with `total_us` as the total.
std::string export_timing_line(const ExportTiming& timing, uint64_t total_us);

// Prints the line to standard error (or `fd`) in a single write and switches the timing off,
// so a second call prints nothing.
void print_export_timing(ExportTiming& timing, int fd = 2);

}  // namespace tvq
