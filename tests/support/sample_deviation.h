#pragma once

// How far one picture's samples stray from another's of the same size: the measure a print
// from a JPEG is held to against the print of the same pixels given losslessly.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utils/image.h"

namespace tvq::testing {

// Max, 99.9th percentile and mean of the absolute sample differences.
struct Deviation {
    int max = 0;
    int p999 = 0;
    double mean = 0;
    void widen(const Deviation& o) {
        max = std::max(max, o.max);
        p999 = std::max(p999, o.p999);
        mean = std::max(mean, o.mean);
    }
    bool within_goal() const { return max <= 6 && p999 <= 2 && mean <= 0.25; }
};

inline Deviation deviation(const RgbImage& a, const RgbImage& b) {
    std::vector<uint64_t> histogram(256, 0);
    uint64_t sum = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        const int d = std::abs(int(a.samples[i]) - int(b.samples[i]));
        ++histogram[size_t(d)];
        sum += uint64_t(d);
    }
    Deviation r;
    const uint64_t n = a.samples.size();
    r.mean = n ? double(sum) / double(n) : 0;
    uint64_t below = 0;
    bool percentile_found = false;
    for (int d = 0; d < 256; ++d) {
        if (histogram[size_t(d)] == 0) continue;
        r.max = d;
        below += histogram[size_t(d)];
        if (!percentile_found && double(below) >= 0.999 * double(n)) {
            r.p999 = d;
            percentile_found = true;
        }
    }
    return r;
}

}  // namespace tvq::testing
