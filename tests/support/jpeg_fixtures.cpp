/*
 * Makes JPEG streams with chosen sampling, restart and scan settings, and decodes or walks streams
 * so tests can check them. encode_jpeg_fixture drives libjpeg through a Compressor,
 * libjpeg_strict_rgb through a Decompressor, and turbojpeg_rgb uses the TurboJPEG interface. These
 * three return an empty vector on failure, and the two decoders count a warning as failure.
 * jpeg_markers reads only the marker structure and decodes no pixels.
 */
#include "support/jpeg_fixtures.h"

#include <turbojpeg.h>

#include "codecs/libjpeg_errors.h"

namespace tvq::testing {
namespace {

struct Compressor {
    jpeg_compress_struct cinfo{};
    LibjpegErrors err{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    bool created = false;
    ~Compressor() {
        if (created) jpeg_destroy_compress(&cinfo);
        free(out);
    }
};

bool compress(Compressor& c, const RgbImage& image, const JpegFixtureLayout& layout) {
    c.cinfo.err = install_libjpeg_errors(c.err);
    // A libjpeg error jumps back here. What needs releasing lives in the caller's Compressor, so
    // its destructor still runs after the jump.
    if (setjmp(c.err.jump)) return false;
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    jpeg_mem_dest(&c.cinfo, &c.out, &c.size);
    c.cinfo.image_width = image.width;
    c.cinfo.image_height = image.height;
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, layout.quality, TRUE);
    if (layout.grey) {
        jpeg_set_colorspace(&c.cinfo, JCS_GRAYSCALE);
    } else {
        // Only the luma factors are set; chroma keeps 1 x 1 from the defaults, so 2 x 2 here means
        // 4:2:0. This has to follow jpeg_set_defaults, which would reset them.
        c.cinfo.comp_info[0].h_samp_factor = layout.h_samp;
        c.cinfo.comp_info[0].v_samp_factor = layout.v_samp;
    }
    // A nonzero restart_in_rows replaces restart_interval when compression starts.
    c.cinfo.restart_in_rows = int(layout.restart_rows);
    c.cinfo.restart_interval = layout.restart_interval;
    if (layout.progressive) jpeg_simple_progression(&c.cinfo);
    jpeg_start_compress(&c.cinfo, TRUE);
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(c.cinfo.next_scanline));
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    LibjpegErrors err{};
    std::vector<uint8_t> rgb;
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

bool decompress(Decompressor& d, std::span<const uint8_t> jpeg) {
    d.cinfo.err = install_libjpeg_errors(d.err);
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.cinfo);
    const size_t stride = size_t(d.cinfo.output_width) * 3;
    d.rgb.resize(stride * d.cinfo.output_height);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = d.rgb.data() + stride * d.cinfo.output_scanline;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    // libjpeg carries on past damaged data with a warning, so reaching the end does not prove the
    // stream intact.
    return d.err.warnings == 0;
}

}  // namespace

std::vector<uint8_t> encode_jpeg_fixture(const RgbImage& image, const JpegFixtureLayout& layout) {
    Compressor c;
    if (!compress(c, image, layout)) return {};
    return std::vector<uint8_t>(c.out, c.out + c.size);
}

std::vector<uint8_t> turbojpeg_rgb(std::span<const uint8_t> jpeg, int denominator) {
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    std::vector<uint8_t> rgb;
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tj && tjDecompressHeader3(tj, jpeg.data(), size, &w, &h, &sub, &cs) == 0) {
        // Rounds up as scaled JPEG decoding does: 17 pixels at a denominator of 8 give 24 / 8 = 3.
        const int sw = (w + denominator - 1) / denominator;
        const int sh = (h + denominator - 1) / denominator;
        rgb.resize(size_t(sw) * sh * 3);
        if (tjDecompress2(tj, jpeg.data(), size, rgb.data(), sw, sw * 3, sh, TJPF_RGB,
                          TJFLAG_STOPONWARNING) != 0) {
            rgb.clear();
        }
    }
    if (tj) tjDestroy(tj);
    return rgb;
}

std::vector<uint8_t> libjpeg_strict_rgb(std::span<const uint8_t> jpeg) {
    Decompressor d;
    if (!decompress(d, jpeg)) return {};
    return std::move(d.rgb);
}

std::vector<JpegMarker> jpeg_markers(std::span<const uint8_t> jpeg) {
    std::vector<JpegMarker> out;
    size_t pos = 0;
    bool in_scan = false;
    while (pos + 1 < jpeg.size()) {
        // 0xFF 0x00 is an escaped data byte and the first of two 0xFF bytes is fill, so neither
        // starts a marker; inside a scan the walk moves one byte on.
        if (jpeg[pos] != 0xFF || jpeg[pos + 1] == 0x00 || jpeg[pos + 1] == 0xFF) {
            if (!in_scan) break;  // the header holds nothing but segments
            ++pos;
            continue;
        }
        const uint8_t code = jpeg[pos + 1];
        out.push_back({code, pos});
        // Start, end and restart markers have no length field to step by.
        const bool standalone = code == 0xD8 || code == 0xD9 || (code >= 0xD0 && code <= 0xD7);
        if (standalone || pos + 3 >= jpeg.size()) {
            pos += 2;
        } else {
            // Length bytes 0x00 0x11 mean 17, so the walk moves 19 bytes, past the marker and its
            // payload.
            pos += 2 + (size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
        }
        // Stays set, so between the scans of a progressive file tables are still stepped over by
        // length and entropy data byte by byte.
        if (code == 0xDA) in_scan = true;
        if (code == 0xD9) break;
    }
    return out;
}

}  // namespace tvq::testing
