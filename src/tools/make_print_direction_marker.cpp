// Draws the print-direction picture: black line art on a transparent ground, a roll lying
// across the top with its end rings at the left, the sheet hanging down from it, and a solid
// arrow on the sheet pointing down and slightly to the right. Writes a 1021 x 1021 RGBA PNG
// (sRGB chunk, 72 dpi). Run: make_print_direction_marker resources/print_direction_marker.png
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <png.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSize = 1021;
constexpr double kStroke = 46.0;  // thick enough to stay visible at 50 px
constexpr double kCircle = 0.5522847498;

FT_Vector at(double x, double y) {
    // Picture coordinates (y down) to 26.6 outline coordinates (y up).
    return FT_Vector{FT_Pos(std::lround(x * 64.0)), FT_Pos(std::lround((kSize - y) * 64.0))};
}

struct Canvas {
    FT_Library library = nullptr;
    std::vector<double> alpha = std::vector<double>(size_t(kSize) * kSize, 0.0);

    // Unites the coverage of one outline with what is drawn so far.
    void fill(FT_Outline& outline) {
        std::vector<unsigned char> cover(size_t(kSize) * kSize, 0);
        FT_Bitmap bitmap{};
        bitmap.width = kSize;
        bitmap.rows = kSize;
        bitmap.pitch = kSize;
        bitmap.buffer = cover.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Get_Bitmap(library, &outline, &bitmap);
        for (size_t i = 0; i < cover.size(); ++i) {
            const double a = cover[i] / 255.0;
            alpha[i] = 1.0 - (1.0 - alpha[i]) * (1.0 - a);
        }
    }

    // Strokes the path that `draw` builds with round caps and joins.
    void stroke(const std::function<void(FT_Stroker)>& draw, double width = kStroke) {
        FT_Stroker stroker;
        FT_Stroker_New(library, &stroker);
        FT_Stroker_Set(stroker, FT_Fixed(width / 2 * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        draw(stroker);
        FT_UInt points = 0, contours = 0;
        FT_Stroker_GetCounts(stroker, &points, &contours);
        FT_Outline outline;
        FT_Outline_New(library, points, FT_Int(contours), &outline);
        outline.n_points = 0;
        outline.n_contours = 0;
        FT_Stroker_Export(stroker, &outline);
        fill(outline);
        FT_Outline_Done(library, &outline);
        FT_Stroker_Done(stroker);
    }

    void polygon(const std::vector<std::pair<double, double>>& corners) {
        FT_Outline outline;
        FT_Outline_New(library, FT_UInt(corners.size()), 1, &outline);
        for (size_t i = 0; i < corners.size(); ++i) {
            outline.points[i] = at(corners[i].first, corners[i].second);
            outline.tags[i] = FT_CURVE_TAG_ON;
        }
        outline.contours[0] = short(corners.size() - 1);
        fill(outline);
        FT_Outline_Done(library, &outline);
    }
};

void line(FT_Stroker s, double x0, double y0, double x1, double y1) {
    FT_Vector a = at(x0, y0), b = at(x1, y1);
    FT_Stroker_BeginSubPath(s, &a, true);
    FT_Stroker_LineTo(s, &b);
    FT_Stroker_EndSubPath(s);
}

void cubic(FT_Stroker s, double x1, double y1, double x2, double y2, double x3, double y3) {
    FT_Vector c1 = at(x1, y1), c2 = at(x2, y2), p = at(x3, y3);
    FT_Stroker_CubicTo(s, &c1, &c2, &p);
}

void ellipse(FT_Stroker s, double cx, double cy, double rx, double ry) {
    const double kx = rx * kCircle, ky = ry * kCircle;
    FT_Vector start = at(cx + rx, cy);
    FT_Stroker_BeginSubPath(s, &start, false);
    cubic(s, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubic(s, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubic(s, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubic(s, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    FT_Stroker_EndSubPath(s);
}

// The right half of an ellipse, from its top to its bottom.
void right_half(FT_Stroker s, double cx, double cy, double rx, double ry) {
    const double kx = rx * kCircle, ky = ry * kCircle;
    FT_Vector start = at(cx, cy - ry);
    FT_Stroker_BeginSubPath(s, &start, true);
    cubic(s, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    cubic(s, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    FT_Stroker_EndSubPath(s);
}

void draw_picture(Canvas& c) {
    // The roll: a cylinder across the top, seen from its left end.
    const double top = 95, bottom = 285, cy = (top + bottom) / 2, ry = (bottom - top) / 2;
    const double left = 190, right = 860, rx = 64;
    c.stroke([&](FT_Stroker s) { ellipse(s, left, cy, rx, ry); });
    c.stroke([&](FT_Stroker s) { ellipse(s, left, cy, rx * 0.3, ry * 0.3); }, kStroke * 0.6);
    c.stroke([&](FT_Stroker s) { line(s, left, top, right, top); });
    c.stroke([&](FT_Stroker s) { line(s, left, bottom, right, bottom); });
    c.stroke([&](FT_Stroker s) { right_half(s, right, cy, rx, ry); });
    // The sheet, running off the front of the roll and hanging down.
    const double sheet_left = 250, sheet_right = 880, sheet_bottom = 935;
    c.stroke([&](FT_Stroker s) {
        FT_Vector a = at(sheet_left, bottom), b = at(sheet_left, sheet_bottom),
                  d = at(sheet_right, sheet_bottom), e = at(sheet_right, cy + 20);
        FT_Stroker_BeginSubPath(s, &a, true);
        FT_Stroker_LineTo(s, &b);
        FT_Stroker_LineTo(s, &d);
        FT_Stroker_LineTo(s, &e);
        FT_Stroker_EndSubPath(s);
    });
    // The arrow along the sheet, away from the roll: down and a little to the right.
    const double x0 = 500, y0 = 385, x1 = 640, y1 = 860;  // tail centre, tip
    const double len = std::hypot(x1 - x0, y1 - y0);
    const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;  // along
    const double nx = -uy, ny = ux;                           // across
    const double shaft = 42, head = 118, head_len = 200;
    const double bx = x1 - ux * head_len, by = y1 - uy * head_len;
    c.polygon({
        {x0 + nx * shaft, y0 + ny * shaft},
        {bx + nx * shaft, by + ny * shaft},
        {bx + nx * head, by + ny * head},
        {x1, y1},
        {bx - nx * head, by - ny * head},
        {bx - nx * shaft, by - ny * shaft},
        {x0 - nx * shaft, y0 - ny * shaft},
    });
}

bool write_png(const char* path, const Canvas& c) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);  // 72 dpi
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(kSize) * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double a = c.alpha[size_t(y) * kSize + x];
            row[size_t(x) * 4 + 0] = 0;
            row[size_t(x) * 4 + 1] = 0;
            row[size_t(x) * 4 + 2] = 0;
            row[size_t(x) * 4 + 3] = png_byte(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.png\n", argv[0]);
        return 2;
    }
    Canvas canvas;
    if (FT_Init_FreeType(&canvas.library) != 0) return 1;
    draw_picture(canvas);
    FT_Done_FreeType(canvas.library);
    if (!write_png(argv[1], canvas)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
