#pragma once

#include "processing/collage.h"

namespace tvq {

// The collage's image files as the commands read them: HEIC and HEIF through their JPEG
// copies, and a JPEG that only has to cover a smaller edge decoded at the smallest TurboJPEG
// scale that still covers it.
CollageSourceOpener collage_file_sources();

}  // namespace tvq
