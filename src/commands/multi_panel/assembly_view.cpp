/*
 * Builds a JPEG data URL that shows the panels as a group on a wall. Three coordinate systems meet
 * here: full-size source pixels for rectangles and faces, preview pixels for the crops, and output
 * pixels for the tiles. assembly_faces works out the visible parts in full-size pixels, and
 * render_assembly_view takes one scale from their bounding box and places every tile with it,
 * while sx and sy carry the rectangles over to the preview. The wrap is cut away twice, in
 * fractions for the layout and in whole pixels for the crop, so both calculations have to change
 * together.
 */
#include "commands/multi_panel/assembly_view.h"

#include <algorithm>
#include <cstring>

#include "codecs/image_decode.h"
#include "codecs/jpeg_save.h"
#include "commands/export/export_geometry.h"
#include "commands/image_load/heic.h"
#include "commands/image_load/previews.h"
#include "processing/crop.h"
#include "processing/resize.h"
#include "records/json_engine.h"
#include "utils/base64.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr Rgb kWall{230, 230, 230};
constexpr Rgb kOutline{180, 180, 180};
// Share of the group's span added on each side: a group 1000 wide gets 80 left and right, 1160 in
// total.
constexpr double kMargin = 0.08;
constexpr int kQuality = 85;

uint32_t rounded(double v) {
    return round_saturate<uint32_t>(v);
}

// The picture may be smaller than the source. full_width and full_height are the size the panel
// rectangles are measured in, so the ratio between the two gives the step from a rectangle to the
// picture.
struct Preview {
    RgbImage picture;
    uint32_t full_width = 0;
    uint32_t full_height = 0;
};

Result<Preview> obtain_preview(const AssemblyViewRequest& r) {
    Preview p;
    // Without the full size the rectangles could not be scaled to the page's preview, so unless
    // all three values are present the file is loaded instead.
    if (r.source_preview && r.orig_width && r.orig_height) {
        auto decoded = decode_source_preview(*r.source_preview);
        if (!decoded) return decoded.failure();
        p.picture = to_rgb(std::move(decoded).value());
        p.full_width = *r.orig_width;
        p.full_height = *r.orig_height;
    } else {
        auto loaded = load_preview_image(r.image_path);
        if (!loaded) return Failure{"Failed to load image: " + loaded.error()};
        p.picture = to_rgb(std::move(loaded).value());
        // The header of the file the preview was read from (a HEIC source's JPEG copy).
        auto readable = resolve_readable_path(r.image_path);
        auto size = readable ? read_image_size(*readable, std::nullopt) : readable.failure();
        // When no size can be read from the header, the loaded picture's own size stands in and
        // the rectangles are applied to it unscaled.
        p.full_width = size ? size->width : p.picture.width;
        p.full_height = size ? size->height : p.picture.height;
    }
    // on_preview subtracts 1 from both sides in unsigned arithmetic, so an empty picture has to be
    // stopped here.
    if (p.picture.width == 0 || p.picture.height == 0)
        return Failure{"Image decode failed: the image has no pixels"};
    return p;
}

// Signed 64-bit coordinates let a position before the first or beyond the last pixel be recognised
// and dropped instead of wrapping round.
void set_pixel(RgbImage& image, int64_t x, int64_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= int64_t(image.width) || y >= int64_t(image.height)) return;
    uint8_t* p = image.at(uint32_t(x), uint32_t(y));
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Copies the tile onto the picture at (x, y), dropping what falls outside.
void paste(RgbImage& picture, const RgbImage& tile, uint32_t x, uint32_t y) {
    // After this check both subtractions below give at least 1. A tile 300 wide at x 1000 of a
    // 1200 wide picture is cut to 200 columns.
    if (x >= picture.width || y >= picture.height) return;
    const uint32_t w = std::min(tile.width, picture.width - x);
    const uint32_t h = std::min(tile.height, picture.height - y);
    for (uint32_t row = 0; row < h; ++row)
        std::memcpy(picture.at(x, y + row), tile.row(row), size_t(w) * 3);
}

// One-pixel lines just outside the tile, without the corner pixels.
void outline(RgbImage& picture, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    // The end is added up in 64 bits, since x + w could wrap in 32 bits and end the loop too
    // early.
    for (uint64_t col = x; col < uint64_t(x) + w; ++col) {
        if (y > 0) set_pixel(picture, int64_t(col), int64_t(y) - 1, kOutline);
        set_pixel(picture, int64_t(col), int64_t(y) + h, kOutline);
    }
    for (uint64_t row = y; row < uint64_t(y) + h; ++row) {
        if (x > 0) set_pixel(picture, int64_t(x) - 1, int64_t(row), kOutline);
        set_pixel(picture, int64_t(x) + w, int64_t(row), kOutline);
    }
}

// A rectangle in whole preview pixels, at least 1 by 1 so that a crop has something to take.
struct Region {
    uint32_t x = 0, y = 0, width = 1, height = 1;
};

// The rectangle of full-size pixels on the preview, kept inside it and at least one pixel.
Region on_preview(const PanelSourceRect& r, double sx, double sy, uint32_t pw, uint32_t ph) {
    Region g;
    // The origin is limited first, because the sizes are then cut to what is left beyond it. On a
    // preview 1000 wide with sx 0.25, a rectangle at 3600 and 600 wide starts at 900; its 150
    // pixels are cut to 100.
    g.x = std::min(rounded(r.x * sx), pw - 1);
    g.y = std::min(rounded(r.y * sy), ph - 1);
    g.width = std::max(std::min(std::max(rounded(r.width * sx), 1u), pw - g.x), 1u);
    g.height = std::max(std::min(std::max(rounded(r.height * sy), 1u), ph - g.y), 1u);
    return g;
}

// The face inside a region that holds the face and the wrap strips of depth d around it.
Region face_of(const Region& g, double d, const PanelDefinition& p) {
    Region f;
    const double w = g.width, h = g.height;
    // The region's width stands for d + width_mm + d millimetres. With 240 pixels, d 20 and a 200
    // mm panel, the strip is 20 pixels and the face 200.
    f.x = std::min(rounded(w * d / (2 * d + p.width_mm)), g.width - 1);
    f.y = std::min(rounded(h * d / (2 * d + p.height_mm)), g.height - 1);
    f.width = std::max(
        std::min(std::max(rounded(w * p.width_mm / (2 * d + p.width_mm)), 1u), g.width - f.x), 1u);
    f.height = std::max(
        std::min(std::max(rounded(h * p.height_mm / (2 * d + p.height_mm)), 1u), g.height - f.y),
        1u);
    // Up to here the position counts from the region's corner, as the size limits above need it;
    // the crop needs it from the preview's corner.
    f.x += g.x;
    f.y += g.y;
    return f;
}

// Each rectangle holds, beyond its face on every side, what the print wraps over the frame: the
// frame depth under the image wrap, the overlap otherwise. None of it is seen on the wall.
bool face_mode(const CanvasConfig& canvas) {
    return picture_extra_mm(canvas) > 0;
}

// Searches by the index field, not by position, and returns null when nothing matches. The pointer
// leads into rects, so the vector must stay unchanged while it is used.
const PanelSourceRect* rect_of(const std::vector<PanelSourceRect>& rects, uint32_t index) {
    for (const PanelSourceRect& r : rects) {
        if (r.index == index) return &r;
    }
    return nullptr;
}

}  // namespace

std::vector<AssemblyFace> assembly_faces(const MultiPanelConfig& config,
                                         const std::vector<PanelSourceRect>& rects,
                                         const CanvasConfig& canvas) {
    const bool faces_only = face_mode(canvas);
    const double d = picture_extra_mm(canvas);
    std::vector<AssemblyFace> faces;
    for (size_t i = 0; i < config.panels.size(); ++i) {
        const PanelDefinition& p = config.panels[i];
        const PanelSourceRect* r = rect_of(rects, p.index);
        if (!r) continue;
        // The first value is the position in config.panels, not in faces: left-out panels make the
        // two differ, and the renderer finds the panel again through it.
        AssemblyFace f{i, r->x, r->y, r->width, r->height};
        if (faces_only) {
            // With d 20 and a 200 mm panel, a rectangle at x 1000 and 2400 wide gives a face at
            // 1200 that is 2000 wide. Nothing is rounded yet, so neighbouring faces keep their
            // exact distances.
            f.x = r->x + r->width * d / (2 * d + p.width_mm);
            f.y = r->y + r->height * d / (2 * d + p.height_mm);
            f.width = r->width * p.width_mm / (2 * d + p.width_mm);
            f.height = r->height * p.height_mm / (2 * d + p.height_mm);
        }
        faces.push_back(f);
    }
    return faces;
}

Result<AssemblyView> render_assembly_view(const AssemblyViewRequest& r) {
    // The picture comes first, so an unreadable image is reported even when there are no panels
    // either.
    auto preview = obtain_preview(r);
    if (!preview) return preview.failure();
    if (r.rects.empty() || r.config.panels.empty()) return Failure{"No panels to render"};
    const std::vector<AssemblyFace> faces = assembly_faces(r.config, r.rects, r.canvas);
    if (faces.empty()) return Failure{"No faces to render"};

    double min_x = faces[0].x, min_y = faces[0].y;
    double max_right = faces[0].x + faces[0].width, max_bottom = faces[0].y + faces[0].height;
    for (const AssemblyFace& f : faces) {
        min_x = std::min(min_x, f.x);
        min_y = std::min(min_y, f.y);
        max_right = std::max(max_right, f.x + f.width);
        max_bottom = std::max(max_bottom, f.y + f.height);
    }
    // The floor of 1 keeps the divisor of the scale above zero when the faces have no extent.
    const double span_w = std::max(max_right - min_x, 1.0);
    const double span_h = std::max(max_bottom - min_y, 1.0);
    const double margin_x = kMargin * span_w, margin_y = kMargin * span_h;
    const double total_w = span_w + 2 * margin_x, total_h = span_h + 2 * margin_y;
    // One factor for both axes keeps the proportions. A group of 5000 x 2000 becomes 5800 x 2320
    // with its margins and gives a picture of 1200 x 480; a small group is enlarged to the same
    // long edge.
    const double scale = kAssemblyViewEdge / std::max(total_w, total_h);
    // The scale bounds both sides by the long edge, whatever the rectangles hold.
    const uint32_t width = std::clamp(rounded(total_w * scale), 1u, kAssemblyViewEdge);
    const uint32_t height = std::clamp(rounded(total_h * scale), 1u, kAssemblyViewEdge);
    // The buffer starts without defined values, so the loop has to fill every sample; whatever no
    // tile or line covers keeps the wall colour.
    RgbImage picture = RgbImage::uninitialized(width, height);
    for (size_t i = 0; i < picture.samples.size(); i += 3) {
        picture.samples[i] = kWall.r;
        picture.samples[i + 1] = kWall.g;
        picture.samples[i + 2] = kWall.b;
    }

    const DecodedImage source = to_decoded(std::move(preview->picture));
    // Each axis has its own factor because a preview's sides are whole pixels: 4000 x 3001 shrunk
    // to 1000 x 750 gives slightly different ratios.
    const double sx = double(source.width) / double(preview->full_width);
    const double sy = double(source.height) / double(preview->full_height);
    const bool faces_only = face_mode(r.canvas);
    for (const AssemblyFace& f : faces) {
        const PanelDefinition& panel = r.config.panels[f.panel];
        // rect_of cannot return null here, since assembly_faces left out the panels without a
        // rectangle.
        Region region =
            on_preview(*rect_of(r.rects, panel.index), sx, sy, source.width, source.height);
        if (faces_only) region = face_of(region, picture_extra_mm(r.canvas), panel);
        const uint32_t tile_w = std::clamp(rounded(f.width * scale), 1u, kAssemblyViewEdge);
        const uint32_t tile_h = std::clamp(rounded(f.height * scale), 1u, kAssemblyViewEdge);
        // Subtracting min_x puts the leftmost face at 0 and the margin moves it in. The sum is
        // scaled as a whole, so it is rounded only once.
        const uint32_t tile_x = rounded((f.x - min_x + margin_x) * scale);
        const uint32_t tile_y = rounded((f.y - min_y + margin_y) * scale);
        // Cropping before resampling keeps the wrap strip and the neighbouring panels' pixels from
        // blending into the tile's edges.
        const RgbImage tile =
            resample(to_rgb(crop_image(source, region.x, region.y, region.width, region.height)),
                     tile_w, tile_h, ResampleFilter::Triangle);
        paste(picture, tile, tile_x, tile_y);
        // Drawn straight after its tile, so where two faces nearly touch, this line can cover the
        // edge of an earlier tile and a later tile can cover this line.
        outline(picture, tile_x, tile_y, tile_w, tile_h);
    }

    auto jpeg = jpeg_encode_baseline(picture, kQuality);
    if (!jpeg) return Failure{"JPEG encode failed: " + jpeg.error()};
    AssemblyView view;
    view.preview_data_url = "data:image/jpeg;base64," + base64_encode(jpeg.value());
    view.width_px = width;
    view.height_px = height;
    return view;
}

const json::RecordDef<AssemblyView>& record_def(json::Type<AssemblyView>) {
    static const json::RecordDef<AssemblyView> def{
        "AssemblyView",
        {
            json::field("previewDataUrl", &AssemblyView::preview_data_url),
            json::field("widthPx", &AssemblyView::width_px),
            json::field("heightPx", &AssemblyView::height_px),
        }};
    return def;
}

}  // namespace tvq
