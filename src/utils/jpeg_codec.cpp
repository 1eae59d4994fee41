#include "utils/jpeg_codec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <new>

namespace tvq {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace output stay silent.
void on_message(j_common_ptr, int) {}
void on_output(j_common_ptr) {}

// Writes straight into a vector, doubling it when full, so the output is never copied.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
};

constexpr size_t kMinChunk = 64 * 1024;

void init_destination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    auto& out = *dest->out;
    out.resize(std::max(out.capacity(), kMinChunk));
    dest->pub.next_output_byte = out.data();
    dest->pub.free_in_buffer = out.size();
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    auto& out = *dest->out;
    const size_t used = out.size();  // libjpeg calls this only when the buffer is full
    bool grown = true;
    try {
        out.resize(used * 2);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Outside the handler: longjmp must not leave a catch block.
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->pub.next_output_byte = out.data() + used;
    dest->pub.free_in_buffer = out.size() - used;
    return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

// Everything that must survive a longjmp lives here, outside the frame that calls setjmp.
struct Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    VectorDestination dest{};
    std::vector<uint8_t> out;
    bool created = false;

    ~Encoder() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

// Returns false with `enc.err.message` set on failure. No C++ object with a destructor is
// created between setjmp and the last libjpeg call.
bool run_encoder(Encoder& enc, const RgbImage& image, int quality) {
    enc.cinfo.err = jpeg_std_error(&enc.err.pub);
    enc.err.pub.error_exit = on_error;
    enc.err.pub.output_message = on_output;
    enc.err.pub.emit_message = on_message;
    if (setjmp(enc.err.jump)) return false;

    jpeg_create_compress(&enc.cinfo);
    enc.created = true;
    enc.dest.pub.init_destination = init_destination;
    enc.dest.pub.empty_output_buffer = empty_output_buffer;
    enc.dest.pub.term_destination = term_destination;
    enc.dest.out = &enc.out;
    enc.cinfo.dest = &enc.dest.pub;

    enc.cinfo.image_width = image.width;
    enc.cinfo.image_height = image.height;
    enc.cinfo.input_components = 3;
    enc.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&enc.cinfo);
    jpeg_set_quality(&enc.cinfo, quality, TRUE);
    jpeg_start_compress(&enc.cinfo, TRUE);

    constexpr JDIMENSION kBatch = 16;
    JSAMPROW rows[kBatch];
    while (enc.cinfo.next_scanline < enc.cinfo.image_height) {
        const JDIMENSION first = enc.cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBatch, enc.cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = const_cast<JSAMPROW>(image.row(first + i));
        }
        jpeg_write_scanlines(&enc.cinfo, rows, count);
    }
    jpeg_finish_compress(&enc.cinfo);
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> encode_baseline_jpeg(const RgbImage& image, int quality,
                                                  size_t initial_capacity) {
    if (quality < 1 || quality > 100) {
        return Failure{"JPEG quality must be from 1 to 100"};
    }
    if (image.samples.size() != size_t(image.width) * image.height * 3) {
        return Failure{"Image buffer does not match its size"};
    }
    Encoder enc;
    try {
        enc.out.reserve(initial_capacity);
    } catch (const std::bad_alloc&) {
        return Failure{"Insufficient memory"};
    }
    if (!run_encoder(enc, image, quality)) return Failure{enc.err.message};
    return std::move(enc.out);
}

}  // namespace tvq
