/*
 * Decodes a PNG into interleaved integer samples, or reads just its size, through libpng. Both
 * entry points keep a PngState on their stack and give libpng its address, so a fatal error can
 * leave its text there and jump back into the helper that is running. The helpers answer false
 * after such a jump, and the state's destructor frees libpng's structures on every return.
 */
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "codecs/decoders.h"

namespace tvq {

using namespace decode_detail;

namespace {

struct PngState {
    // Valid only while the helper that called setjmp is still running, so libpng calls that can
    // fail belong inside such a helper.
    std::jmp_buf jump;
    std::string message;
    png_structp png = nullptr;
    png_infop info = nullptr;
    DecodedImage image;
    std::vector<png_bytep> rows;
    Status status = ok_status();

    ~PngState() {
        // Either pointer may still be null when creating it failed.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

[[noreturn]] void png_on_error(png_structp png, png_const_charp msg) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->message = msg ? msg : "unknown error";
    std::longjmp(state->jump, 1);
}

void png_on_warning(png_structp, png_const_charp) {}

// Reads the header and sets up the transforms; answers whether the header was usable. Holds
// no object with a destructor, since libpng leaves it by longjmp.
bool png_read_header(PngState& s, FILE* f, bool pixels) {
    if (setjmp(s.jump)) return false;
    png_init_io(s.png, f);
    // The codec's own limits are on memory, not on the pixel counts.
    png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);
    png_read_info(s.png, s.info);
    // The size alone needs no transforms.
    if (!pixels) return true;
    const int color_type = png_get_color_type(s.png, s.info);
    const int bit_depth = png_get_bit_depth(s.png, s.info);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    // Scales to the full 8-bit range: a 2-bit 3 becomes 255.
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    // Transparency kept in a separate chunk becomes an alpha channel, so a palette image may end
    // up with four channels.
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (bit_depth == 16) png_set_swap(s.png);  // native order on this little-endian platform
    png_set_interlace_handling(s.png);
    // From here on libpng reports channels, depth and row bytes as they are after the transforms,
    // which png_load relies on for its layout.
    png_read_update_info(s.png, s.info);
    return true;
}

bool png_read_pixels(PngState& s) {
    // Set anew, because the frame that png_read_header's jump would return to is gone.
    if (setjmp(s.jump)) return false;
    png_read_image(s.png, s.rows.data());
    return true;
}

}  // namespace

Result<DecodedImage> png_load(FILE* f) {
    PngState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, png_on_error, png_on_warning);
    if (!s.png) return Failure{"PNG decoder could not be created"};
    s.info = png_create_info_struct(s.png);
    if (!s.info) return Failure{"PNG decoder could not be created"};
    if (!png_read_header(s, f, true)) return Failure{"PNG decoding failed: " + s.message};

    const uint32_t width = png_get_image_width(s.png, s.info);
    const uint32_t height = png_get_image_height(s.png, s.info);
    const int channels = png_get_channels(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    const auto layout = integer_layout(channels, depth);
    if (!layout) return Failure{"PNG decoding failed: unsupported sample layout"};
    if (auto st = check_nonempty(width, height); !st) return st.failure();
    const uint64_t bpp = uint64_t(channels) * (depth / 8);
    if (auto st = check_decode_limit(width, height, bpp); !st) return st.failure();
    // libpng writes this many bytes through each row pointer, so a different size would not fit
    // the buffer. A 100-pixel row of 16-bit RGBA has 8 bytes a pixel, 800 in all.
    if (png_get_rowbytes(s.png, s.info) != width * bpp) {
        return Failure{"PNG decoding failed: unexpected row size"};
    }
    if (auto st = allocate(s.image, width, height, *layout); !st) return st.failure();
    s.rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) {
        // The rows point straight into the samples, which must not be reallocated until the read
        // is done.
        s.rows[y] = s.image.samples.data() + size_t(y) * width * bpp;
    }
    if (!png_read_pixels(s)) return Failure{"PNG decoding failed: " + s.message};
    // A member is not moved implicitly on return, so without std::move the pixels would be copied.
    return std::move(s.image);
}

Result<ImageSize> png_load_size(FILE* f) {
    PngState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, png_on_error, png_on_warning);
    if (!s.png) return Failure{"PNG decoder could not be created"};
    s.info = png_create_info_struct(s.png);
    if (!s.info) return Failure{"PNG decoder could not be created"};
    if (!png_read_header(s, f, false)) return Failure{"PNG decoding failed: " + s.message};
    return ImageSize{png_get_image_width(s.png, s.info), png_get_image_height(s.png, s.info)};
}

}  // namespace tvq
