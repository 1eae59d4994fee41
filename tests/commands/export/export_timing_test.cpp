/*
 * Checks how export timing is switched on, collected phase by phase and reported as one line.
 * Cases that run a timing through its marks catch the report with a pipe. Real clock values vary
 * from run to run, so those cases match patterns and lower bounds, while the rounding case sets
 * the phases by hand to compare an exact string.
 */
#include "commands/export/export_timing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <thread>

namespace tvq {
namespace {

// The write end is closed before reading, as otherwise read would block instead of returning 0 at
// the end. Writing and reading share one thread, so the report has to fit in the pipe's buffer.
std::string printed(ExportTiming& timing) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    print_export_timing(timing, fds[1]);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    return out;
}

TEST(ExportTiming, SwitchIsOnOnlyForTheExactValues) {
    for (const char* on : {"1", "true", "TRUE", "yes"}) {
        EXPECT_TRUE(export_timing_value_enables(on)) << on;
    }
    for (const char* off : {"", "0", "True", "on", "YES", " 1", "1 ", "yes\n", "\xff"}) {
        EXPECT_FALSE(export_timing_value_enables(off)) << off;
    }
    EXPECT_FALSE(export_timing_value_enables(nullptr));
}

// The first call has to come before setenv. The variable is then set to the opposite answer, so a
// second lookup would show up as a change.
TEST(ExportTiming, TheVariableIsReadOnce) {
    const bool first = export_timing_enabled();
    ::setenv("TVQ_EXPORT_TIMING", first ? "0" : "1", 1);
    EXPECT_EQ(export_timing_enabled(), first);
    ::unsetenv("TVQ_EXPORT_TIMING");
}

TEST(ExportTiming, PrintsOneLineWithEveryPhaseOnce) {
    ExportTiming timing = start_export_timing("export_impl", "photo.jpg", true);
    for (const char* phase : {"icc", "decode", "resize", "wrap", "compose", "markers"}) {
        mark_export_phase(timing, phase);
    }
    // Time spent after the last mark counts towards encode, so this sleep guarantees the 3.0 ms
    // lower bound checked below.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    record_encode_phase(timing);
    const std::string line = printed(timing);
    const std::regex shape(
        R"(\[tvq-timing\] export_impl \(photo\.jpg\) total=(\d+\.\d)ms icc=\d+\.\dms )"
        R"(decode=\d+\.\dms resize=\d+\.\dms wrap=\d+\.\dms compose=\d+\.\dms )"
        R"(markers=\d+\.\dms encode=(\d+\.\d)ms\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    EXPECT_GE(std::stod(m[2].str()), 3.0);
    EXPECT_GE(std::stod(m[1].str()), std::stod(m[2].str()));
    EXPECT_EQ(printed(timing), "") << "a second report prints nothing";
}

TEST(ExportTiming, AFailedExportListsTheMarksItReached) {
    ExportTiming timing = start_export_timing("export_impl", "photo.jpg", true);
    mark_export_phase(timing, "icc");
    mark_export_phase(timing, "decode");
    const std::string line = printed(timing);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(.*\) total=\S+ icc=\S+ decode=\S+\n)")))
        << line;
}

TEST(ExportTiming, FormatsMicrosecondsAsMillisecondsWithOneDecimal) {
    ExportTiming timing = start_export_timing("batch", "a b.tif", true);
    // 1250 us is an exact tie at 1.25 ms and prints as 1.2, while 12345.678 goes up to 12345.7, so
    // digits are rounded and not cut off.
    timing.phases = {{"icc", 0}, {"decode", 1549}, {"resize", 1250}, {"wrap", 12'345'678}};
    EXPECT_EQ(export_timing_line(timing, 99),
              "[tvq-timing] batch (a b.tif) total=0.1ms icc=0.0ms decode=1.5ms resize=1.2ms "
              "wrap=12345.7ms\n");
}

TEST(ExportTiming, OffRecordsAndPrintsNothing) {
    ExportTiming timing = start_export_timing("export_impl", "photo.jpg", false);
    mark_export_phase(timing, "icc");
    record_encode_phase(timing);
    EXPECT_TRUE(timing.phases.empty());
    EXPECT_TRUE(timing.label.empty());
    EXPECT_EQ(printed(timing), "");
}

}  // namespace
}  // namespace tvq
