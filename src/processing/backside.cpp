/*
 * Scales a logo and blends it over RGB pixels, either turned onto a canvas's back margin or
 * upright onto white. Both paths convert to RGBA, resample by area average and go through
 * blend_logo_pixel, so transparency looks alike in print and preview. The first changes the
 * caller's canvas in place, the second returns a new image.
 */
#include "processing/backside.h"

#include <algorithm>

#include "processing/resize.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

// Only top or bottom matters here; every other position means the bottom margin.
bool in_top_margin(LogoPosition p) {
    return p == LogoPosition::TopLeft || p == LogoPosition::TopRight ||
           p == LogoPosition::TopCenter;
}

// The logo's pixel over the sheet's: straight alpha times the opacity; nearly clear pixels
// leave the sheet as it is.
void blend_logo_pixel(uint8_t* dst, const uint8_t* src, double opacity) {
    const double a = double(src[3]) / 255.0 * opacity;
    // At full opacity alpha 2 (0.0078) is skipped and alpha 3 (0.0118) is drawn.
    if (a < 0.01) return;
    for (int c = 0; c < 3; ++c) {
        const double v = double(dst[c]) * (1.0 - a) + double(src[c]) * a;
        dst[c] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
}

}  // namespace

void draw_backside_logo(RgbImage& canvas, uint32_t back_margin_px, const DecodedImage& logo,
                        const LogoProfile& profile) {
    const uint64_t bm = back_margin_px;
    // Besides the margin limit, this keeps zero logo sizes out of the divisions below.
    if (bm <= 3 || logo.width == 0 || logo.height == 0) return;
    if (canvas.width == 0 || canvas.height == 0) return;
    const uint64_t W = canvas.width, H = canvas.height;
    // A back margin beyond the sheet cannot hold more than the sheet: the logo never grows
    // past it.
    const uint64_t hmax = std::min<uint64_t>(
        {std::max<uint64_t>(
             4, round_saturate<uint32_t>(double(profile.size_percent) * double(bm) / 100.0)),
         bm, std::max<uint64_t>(H, 4)});
    // The tighter fit wins, which keeps the proportions: a 1000 x 500 logo with W = 2000 and hmax
    // = 150 gets min(2, 0.3) and becomes 300 x 150.
    const double ratio =
        std::min(double(W) / double(logo.width), double(hmax) / double(logo.height));
    const uint32_t nw = std::max(1u, round_saturate<uint32_t>(logo.width * ratio));
    const uint32_t nh = std::max(1u, round_saturate<uint32_t>(logo.height * ratio));
    const RgbaImage scaled = resample(to_rgba(logo), nw, nh, ResampleFilter::AreaAverage);

    // The differences are unsigned, so each is tested first; otherwise a logo larger than its room
    // would wrap to a huge offset.
    const uint64_t x0 = (W > nw ? W - nw : 0) / 2;
    const uint64_t centred = (bm > nh ? bm - nh : 0) / 2;
    // With H = 3000, bm = 300 and nh = 150, y0 is 75 at the top and 2700 + 75 = 2775 at the
    // bottom.
    const uint64_t y0 = in_top_margin(profile.position) ? centred : (H > bm ? H - bm : 0) + centred;
    const double opacity = std::min(1.0, double(profile.opacity) / 100.0);
    for (uint32_t y = 0; y < nh; ++y) {
        const uint64_t cy = y0 + y;
        if (cy >= H) break;
        for (uint32_t x = 0; x < nw; ++x) {
            const uint64_t cx = x0 + x;
            if (cx >= W) break;
            // Turned by 180 degrees: sheet pixel (x, y) shows logo pixel (nw-1-x, nh-1-y).
            blend_logo_pixel(canvas.at(uint32_t(cx), uint32_t(cy)),
                             scaled.at(nw - 1 - x, nh - 1 - y), opacity);
        }
    }
}

RgbImage logo_on_white(const DecodedImage& logo, uint32_t width, uint32_t height) {
    const RgbaImage scaled = resample(to_rgba(logo), width, height, ResampleFilter::AreaAverage);
    RgbImage out = RgbImage::uninitialized(scaled.width, scaled.height);
    // Blending reads the pixel beneath, so the uninitialized buffer must be white first.
    std::fill(out.samples.begin(), out.samples.end(), uint8_t{255});
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x)
            blend_logo_pixel(out.at(x, y), scaled.at(x, y), 1.0);
    }
    return out;
}

}  // namespace tvq
