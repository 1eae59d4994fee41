#pragma once

#include <cstdint>

#include "records/logo_profile.h"
#include "utils/image.h"

namespace tvq {

// Blends the logo into the top or bottom back margin (by the profile's position), centred
// across the sheet and within the band, turned by 180 degrees to read upright on the back of
// the stretched canvas, at the profile's size (per cent of the back margin) and opacity.
// Draws nothing when the back margin is 3 pixels or less, or the logo is empty.
void draw_backside_logo(RgbImage& canvas, uint32_t back_margin_px, const DecodedImage& logo,
                        const LogoProfile& profile);

// The logo as it prints on the white back margin at full opacity, scaled as the print scales
// it to width x height pixels: transparent parts show the white, not the colour samples that
// happen to sit under them.
RgbImage logo_on_white(const DecodedImage& logo, uint32_t width, uint32_t height);

}  // namespace tvq
