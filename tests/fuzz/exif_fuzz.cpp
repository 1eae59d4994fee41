// The metadata readers: the input as a bare TIFF/EXIF block, and as a whole file (JPEG APP1,
// PNG eXIf, WebP EXIF or TIFF, told apart by content) through the EXIF, order-information and
// image-information readers.

#include <cstddef>
#include <cstdint>

#include "codecs/image_decode.h"
#include "commands/image_load/image_info.h"
#include "commands/image_load/order_metadata.h"
#include "fuzz/fuzz_support.h"
#include "utils/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (auto exif = tvq::parse_exif(bytes)) {
        for (const tvq::ExifField& field : exif->fields) (void)field.first_unsigned();
    }
    const char* extension = "jpg";
    if (const auto format = tvq::format_from_content(bytes)) {
        extension = *format == tvq::ImageFormat::Png    ? "png"
                    : *format == tvq::ImageFormat::Tiff ? "tif"
                    : *format == tvq::ImageFormat::WebP ? "webp"
                                                        : "jpg";
    }
    const std::string path = tvq::fuzz::scratch_file(bytes, extension);
    (void)tvq::read_exif_file(path);
    (void)tvq::read_order_metadata(path);
    (void)tvq::read_image_info(path);
    return 0;
}
