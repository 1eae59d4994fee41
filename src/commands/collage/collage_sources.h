#pragma once

#include "processing/collage.h"

namespace tvq {

// The collage's image files as the commands read them: HEIC and HEIF through their JPEG
// copies, a JPEG that only has to cover a smaller edge (the preview's) decoded at the smallest
// TurboJPEG scale that still covers it, and a print's JPEG read as it is decoded in full.
CollageSourceOpener collage_file_sources();

}  // namespace tvq
