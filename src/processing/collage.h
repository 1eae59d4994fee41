#pragma once

// The collage drawing: several images, each in a frame of its own size and place, cropped,
// turned, bordered, shadowed and blended over a background colour or image, at one resolution.
// Wrapping the sides, margins, print aids and files are the exports' business.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/image_decode.h"
#include "codecs/jpeg_load.h"
#include "records/collage.h"
#include "utils/image.h"

namespace tvq {

// A picture as read for the collage, with the pixel size of the full-size image that crop
// rectangles refer to (the picture itself may be a reduced copy).
struct CollageSource {
    RgbImage picture;
    uint32_t full_width = 0;
    uint32_t full_height = 0;
};

// How the drawing reaches image files, so that the commands can add what files need (HEIC
// conversion, decoding at a reduced scale) and tests can hand pictures over directly.
struct CollageSourceOpener {
    // The image at the path; when `cover_edge` > 0 the picture may be a reduced copy whose
    // long edge still reaches `cover_edge` (or the whole image when it is smaller). None when
    // it cannot be read.
    std::function<std::optional<CollageSource>(const std::string& path, uint32_t cover_edge)> open;
    // The full-size pixel size from the file's header; none when it cannot be read.
    std::function<std::optional<ImageSize>(const std::string& path)> read_size;
    // The image at the path as a JPEG read while it is decoded in full, `on_rows` told from the
    // decode's thread how many rows are there; none where it is no such file (`open` then
    // reads it whole). May be left empty.
    std::function<std::optional<StreamedJpeg>(const std::string& path,
                                              std::function<void(uint32_t rows)> on_rows)>
        stream;
};

// The rectangle to draw and the background's placement.
struct CollageArea {
    double width_mm = 0;
    double height_mm = 0;
    double dpi = 0;
    double pos_x = 0.5;  // background focus, limited to 0..1
    double pos_y = 0.5;
    double scale = 1.0;  // background enlargement, at least 1
    // Sources larger than this on their long side are reduced first (the preview's limit).
    std::optional<uint32_t> source_limit;
};

// The rendered size: W x H pixels (each at least 1 when drawn).
struct CollageCanvasSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
CollageCanvasSize collage_canvas_size(const CollageArea& area);

// Where the background image lies once cover-scaled: its scaled size and the part of it that
// starts at the canvas's top-left corner.
struct CollageBackgroundFit {
    uint32_t scaled_width = 0;
    uint32_t scaled_height = 0;
    uint64_t x0 = 0;
    uint64_t y0 = 0;
};
CollageBackgroundFit collage_background_fit(const CollageArea& area, uint32_t image_width,
                                            uint32_t image_height);

// Draws the collage: the background colour (white without one), the background image over it,
// then the items in ascending zIndex (equal values in list order), each with its shadow,
// border and image finished before the next. Items whose image cannot be read or whose frame
// has no pixel are left out. Never fails.
RgbImage render_collage(const std::vector<CollageItem>& items,
                        const std::optional<std::string>& background_color,
                        const CollageSource* background, const CollageArea& area,
                        const CollageSourceOpener& sources);

// The sample memory the drawing holds beside the sources being decoded: the canvas, the scaled
// background, every item's picture and the largest shadow masks. Checked against the memory
// available before drawing; the decodes themselves are let run side by side only as far as
// they fit beside it.
uint64_t collage_render_bytes(const std::vector<CollageItem>& items, const CollageArea& area,
                              std::optional<ImageSize> background_size);

namespace collage {

// A colour text of the collage records: leading '#'s dropped, then three pairs of bytes each
// read as two hexadecimal digits or '+' and one digit; (230, 230, 230) for fewer than six
// bytes, 230 for a channel whose pair is not valid; bytes past the sixth ignored.
Rgb parse_hex_color(std::string_view text);

}  // namespace collage

}  // namespace tvq
