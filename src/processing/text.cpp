#include "processing/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resources/roboto_regular_ttf.h"

namespace tvq {
namespace {

// The font's horizontal-header metrics in font units; the text size spans the two.
constexpr double kAscender = 1900.0;
constexpr double kDescender = -500.0;
constexpr double kLineSpan = kAscender - kDescender;

// Texts beyond this size in pixels are measured but not drawn: no canvas the program makes
// is that large, and it bounds the coverage buffer of one glyph.
constexpr uint32_t kMaxDrawnSize = 8192;

[[noreturn]] void broken_font(const char* what) {
    std::fprintf(stderr, "embedded font must load: %s\n", what);
    std::abort();
}

// Decodes UTF-8; a byte that starts no valid sequence reads as U+FFFD.
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
        }
        bool valid = len > 0 && i + len <= s.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (valid && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                      (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

}  // namespace

struct Typeface::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    Face() {
        if (FT_Init_FreeType(&library) != 0) broken_font("FreeType did not start");
        const auto bytes = resources::roboto_regular_ttf();
        if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) {
            broken_font("the font does not parse");
        }
    }
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Loads a glyph's outline and metrics in font units, without hinting.
    bool load(FT_UInt glyph) const {
        return FT_Load_Glyph(face, glyph,
                             FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    }

    double kerning(FT_UInt left, FT_UInt right) const {
        if (!FT_HAS_KERNING(face)) return 0.0;
        FT_Vector k{};
        if (FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0.0;
        return double(k.x);
    }

    // Advances the caret over the text, calling f(glyph, caret) for every glyph placed.
    template <typename F>
    double lay_out(std::string_view utf8, double scale, double caret, F&& f) const {
        FT_UInt previous = 0;
        bool first = true;
        for (const char32_t cp : code_points(utf8)) {
            const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(cp));
            if (!first) caret += scale * kerning(previous, glyph);
            first = false;
            previous = glyph;
            if (!load(glyph)) continue;
            const double advance = double(face->glyph->metrics.horiAdvance);
            f(face->glyph, caret);
            caret += scale * advance;
        }
        return caret;
    }

    // Renders one glyph's coverage and hands every pixel inside the image with coverage above
    // zero to visit(column, row, coverage 0..1). `caret` and `baseline` are measured from the
    // text's whole-pixel origin (x, y), so that moving a text by whole pixels moves its pixels
    // exactly, wherever it is drawn. `margin` widens the clip by that many pixels on every
    // side, for effects that reach beyond a glyph's own pixels.
    template <typename Visit>
    void cover_glyph(FT_GlyphSlot slot, const RgbImage& image, int64_t x, int64_t y, double caret,
                     double baseline, double scale, int64_t margin, Visit&& visit) const {
        FT_Outline& outline = slot->outline;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || outline.n_points == 0) return;
        // Place the outline relative to the whole pixel (ix, iy), keeping the fraction, in
        // 26.6 coordinates with y up.
        const double fx = std::floor(caret), fy = std::floor(baseline);
        const int64_t ix = x + int64_t(fx), iy = y + int64_t(fy);
        const double dx = caret - fx, dy = baseline - fy;
        for (int i = 0; i < outline.n_points; ++i) {
            FT_Vector& p = outline.points[i];
            p.x = FT_Pos(std::lround((double(p.x) * scale + dx) * 64.0));
            p.y = FT_Pos(std::lround((double(p.y) * scale - dy) * 64.0));
        }
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        // Pixel columns and canvas rows the glyph's box covers (y up: row j is canvas row
        // iy - j - 1).
        const int64_t col0 = ix + (box.xMin >> 6), col1 = ix + ((box.xMax + 63) >> 6);
        const int64_t row0 = iy - ((box.yMax + 63) >> 6), row1 = iy - (box.yMin >> 6);
        const int64_t c0 = std::max<int64_t>(col0, -margin);
        const int64_t c1 = std::min<int64_t>(col1, int64_t(image.width) + margin);
        const int64_t r0 = std::max<int64_t>(row0, -margin);
        const int64_t r1 = std::min<int64_t>(row1, int64_t(image.height) + margin);
        if (c0 >= c1 || r0 >= r1) return;
        // Render the glyph's whole box and skip what lies outside the image afterwards: the
        // rasteriser's own clipping can shift the coverage of pixels near a clipped edge, and
        // a label must look the same wherever the sheet's edge cuts it. Shift the box's
        // bottom-left corner to the origin.
        FT_Outline_Translate(&outline, FT_Pos(-(col0 - ix) * 64), FT_Pos(-(iy - row1) * 64));
        const auto width = unsigned(col1 - col0), rows = unsigned(row1 - row0);
        std::vector<unsigned char> coverage(size_t(width) * rows, 0);
        FT_Bitmap bitmap{};
        bitmap.width = width;
        bitmap.rows = rows;
        bitmap.pitch = int(width);
        bitmap.buffer = coverage.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) != 0) return;
        for (int64_t row = r0; row < r1; ++row) {
            const unsigned char* cov = coverage.data() + size_t(row - row0) * width;
            for (int64_t col = c0; col < c1; ++col) {
                const unsigned char a = cov[col - col0];
                if (a != 0) visit(col, row, float(a) / 255.0f);
            }
        }
    }
};

namespace {

// Each pixel whose coverage exceeds 0.01 becomes old x (1 - a) + colour x a.
void blend_pixel(RgbImage& image, int64_t col, int64_t row, float a, Rgb colour) {
    if (a <= 0.01f) return;
    uint8_t* px = image.at(uint32_t(col), uint32_t(row));
    const float c[3] = {float(colour.r), float(colour.g), float(colour.b)};
    for (int k = 0; k < 3; ++k) {
        const float v = float(px[k]) * (1.0f - a) + c[k] * a;
        px[k] = uint8_t(std::clamp(v, 0.0f, 255.0f));
    }
}

}  // namespace

Typeface::Typeface() : face_(std::make_unique<Face>()) {}
Typeface::~Typeface() = default;

uint32_t Typeface::text_width(std::string_view utf8, uint32_t size) const {
    const double scale = double(size) / kLineSpan;
    const double end = face_->lay_out(utf8, scale, 0.0, [](FT_GlyphSlot, double) {});
    const double w = std::ceil(end);
    if (!(w > 0)) return 0;
    return w >= 4294967295.0 ? 4294967295u : uint32_t(w);
}

void Typeface::draw(RgbImage& image, int64_t x, int64_t y, std::string_view utf8, uint32_t size,
                    Rgb colour) const {
    if (size == 0 || size > kMaxDrawnSize || image.width == 0 || image.height == 0) return;
    const double scale = double(size) / kLineSpan;
    const double baseline = kAscender * scale;
    face_->lay_out(utf8, scale, 0.0, [&](FT_GlyphSlot slot, double caret) {
        face_->cover_glyph(
            slot, image, x, y, caret, baseline, scale, 0,
            [&](int64_t col, int64_t row, float a) { blend_pixel(image, col, row, a, colour); });
    });
}

void Typeface::draw_halo(RgbImage& image, int64_t x, int64_t y, std::string_view utf8,
                         uint32_t size, Rgb colour, uint32_t radius) const {
    if (size == 0 || size > kMaxDrawnSize || image.width == 0 || image.height == 0) return;
    const double scale = double(size) / kLineSpan;
    const double baseline = kAscender * scale;
    const auto r = int64_t(std::min<uint32_t>(radius, kMaxDrawnSize));
    const int64_t w = image.width, h = image.height;
    face_->lay_out(utf8, scale, 0.0, [&](FT_GlyphSlot slot, double caret) {
        face_->cover_glyph(slot, image, x, y, caret, baseline, scale, r,
                           [&](int64_t col, int64_t row, float a) {
                               if (a <= 0.05f) return;
                               const int64_t x0 = std::max<int64_t>(col - r, 0);
                               const int64_t x1 = std::min<int64_t>(col + r + 1, w);
                               for (int64_t j = std::max<int64_t>(row - r, 0);
                                    j < std::min<int64_t>(row + r + 1, h); ++j) {
                                   for (int64_t i = x0; i < x1; ++i) {
                                       uint8_t* px = image.at(uint32_t(i), uint32_t(j));
                                       px[0] = colour.r;
                                       px[1] = colour.g;
                                       px[2] = colour.b;
                                   }
                               }
                           });
    });
}

void draw_text(RgbImage& image, uint32_t x, uint32_t y, std::string_view utf8, uint32_t size,
               Rgb colour) {
    Typeface().draw(image, x, y, utf8, size, colour);
}

uint32_t text_width(std::string_view utf8, uint32_t size) {
    return Typeface().text_width(utf8, size);
}

}  // namespace tvq
