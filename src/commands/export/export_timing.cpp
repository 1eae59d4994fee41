/*
 * Measures the phases of one export and prints them as one text line. The start and the last mark
 * begin at the same instant; each mark measures from the previous one and then moves it, while the
 * total runs from the start. Time spent after the last mark therefore shows in the total but in no
 * phase.
 */
#include "commands/export/export_timing.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "utils/numbers.h"

namespace tvq {
namespace {

using Clock = std::chrono::steady_clock;

// A span that is empty or runs backwards counts as 0, because a negative count cast to uint64_t
// would turn into a huge one.
uint64_t micros_between(Clock::time_point from, Clock::time_point to) {
    if (to <= from) return 0;
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

// One decimal of a millisecond: 12345 microseconds become 12.345 and print as "12.3ms".
void append_millis(std::string& out, uint64_t micros) {
    out += float_fixed_text(double(micros) / 1000.0, 1);
    out += "ms";
}

}  // namespace

bool export_timing_value_enables(const char* value) {
    if (!value) return false;
    for (const char* on : {"1", "true", "TRUE", "yes"}) {
        if (std::strcmp(value, on) == 0) return true;
    }
    return false;
}

bool export_timing_enabled() {
    static const bool enabled = export_timing_value_enables(std::getenv("TVQ_EXPORT_TIMING"));
    return enabled;
}

ExportTiming start_export_timing(std::string_view label, std::string_view detail, bool on) {
    ExportTiming timing;
    if (!on) return timing;
    timing.on = true;
    timing.label = label;
    timing.detail = detail;
    timing.phases.reserve(8);
    timing.start = timing.last_mark = Clock::now();
    return timing;
}

void mark_export_phase(ExportTiming& timing, std::string_view name) {
    if (!timing.on) return;
    const auto now = Clock::now();
    timing.phases.emplace_back(std::string(name), micros_between(timing.last_mark, now));
    timing.last_mark = now;
}

std::string export_timing_line(const ExportTiming& timing, uint64_t total_us) {
    std::string line = "[tvq-timing] ";
    line += timing.label;
    line += " (";
    line += timing.detail;
    line += ") total=";
    append_millis(line, total_us);
    for (const auto& [name, micros] : timing.phases) {
        line += ' ';
        line += name;
        line += '=';
        append_millis(line, micros);
    }
    line += '\n';
    return line;
}

void print_export_timing(ExportTiming& timing, int fd) {
    if (!timing.on) return;
    // Switched off before the write, so a line that fails to print is not tried again by a later
    // call.
    timing.on = false;
    const std::string line = export_timing_line(timing, micros_between(timing.start, Clock::now()));
    // One write per line keeps lines of parallel exports whole.
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        // Interrupted before a byte went out: the same rest is tried again. A short write instead
        // moves on to the bytes still left.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a report that cannot be printed is dropped
        p += n;
        left -= size_t(n);
    }
}

}  // namespace tvq
