/*
 * Turns an RGB image clockwise into a new image with width and height exchanged, filling it in
 * parallel.
 */
#include "processing/quarter_turn.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

namespace tvq {

RgbImage quarter_turn_clockwise(const RgbImage& image) {
    const uint32_t w = image.width, h = image.height;
    // The pixels may start uninitialised because the loops below write each of them exactly once.
    RgbImage out = RgbImage::uninitialized(h, w);
    constexpr uint32_t kTile = 64;
    // Output rows are input columns: work in tiles so both sides stay in the cache.
    tbb::parallel_for(tbb::blocked_range<uint32_t>(0, w, kTile),
                      [&](const tbb::blocked_range<uint32_t>& rows) {
                          for (uint32_t y0 = 0; y0 < h; y0 += kTile) {
                              const uint32_t y1 = std::min(h, y0 + kTile);
                              for (uint32_t x = rows.begin(); x < rows.end(); ++x) {
                                  // Tasks own separate ranges of output rows, so they write
                                  // without locking.
                                  uint8_t* dst = out.row(x);
                                  for (uint32_t y = y0; y < y1; ++y) {
                                      const uint8_t* s = image.at(x, y);
                                      // Source rows fill the output from right to left: with h =
                                      // 3, row 0 goes to column 2 and row 2 to column 0.
                                      uint8_t* d = dst + size_t(h - 1 - y) * 3;
                                      d[0] = s[0];
                                      d[1] = s[1];
                                      d[2] = s[2];
                                  }
                              }
                          }
                      });
    return out;
}

}  // namespace tvq
