#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tvq {

// The failures of image input; each becomes its message template with the carried text.
enum class ImageLoadError {
    FileNotFound,       // "File not found: {}" (the path as passed)
    UnsupportedFormat,  // "Unsupported format: {}. Supported: JPEG, PNG, TIFF, WebP, HEIC"
    ReadImage,          // "Failed to read image: {}"
    Thumbnail,          // "Failed to generate thumbnail: {}"
    Metadata,           // "Failed to read metadata: {}"
};

std::string image_load_message(ImageLoadError kind, std::string_view carried);

inline Failure image_load_failure(ImageLoadError kind, std::string_view carried) {
    return Failure{image_load_message(kind, carried)};
}

}  // namespace tvq
