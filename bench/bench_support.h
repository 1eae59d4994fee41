#pragma once

// What the benchmarks share: timing a run several times, and numbers as fixed-point text
// (through std::to_chars, so the locale never changes the decimal point).

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <string>

namespace tvq::bench {

// The shortest of `runs` runs, in seconds.
inline double best_of(int runs, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// `v` with `decimals` digits after the point; "?" when it does not fit.
inline std::string fixed(double v, int decimals) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace tvq::bench
