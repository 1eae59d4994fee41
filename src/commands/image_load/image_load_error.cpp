/*
 * Turns a failure kind and its carried text into the full message that image_load_failure wraps in
 * a Failure.
 */
#include "commands/image_load/image_load_error.h"

namespace tvq {

std::string image_load_message(ImageLoadError kind, std::string_view carried) {
    std::string text(carried);
    switch (kind) {
        case ImageLoadError::FileNotFound:
            return "File not found: " + text;
        case ImageLoadError::UnsupportedFormat:
            return "Unsupported format: " + text + ". Supported: JPEG, PNG, TIFF, WebP, HEIC";
        case ImageLoadError::ReadImage:
            return "Failed to read image: " + text;
        case ImageLoadError::Thumbnail:
            return "Failed to generate thumbnail: " + text;
        case ImageLoadError::Metadata:
            return "Failed to read metadata: " + text;
    }
    // Reached only by a value that is no enumerator; without a default label, compilers can warn
    // when a new kind lacks its case.
    return text;
}

}  // namespace tvq
