/*
 * Turns libjpeg's fatal errors into a longjmp with the message kept, counts its warnings, and
 * supplies a skip routine for source managers.
 */
#include "codecs/libjpeg_errors.h"

namespace tvq {
namespace {

[[noreturn]] void on_error(j_common_ptr cinfo) {
    // The cast holds because pub is the first member of LibjpegErrors, so both share one address.
    auto* errors = reinterpret_cast<LibjpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
    if (level < 0) ++reinterpret_cast<LibjpegErrors*>(cinfo->err)->warnings;
}

void on_output(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* install_libjpeg_errors(LibjpegErrors& errors) {
    jpeg_error_mgr* pub = jpeg_std_error(&errors.pub);
    pub->error_exit = on_error;
    pub->emit_message = on_message;
    pub->output_message = on_output;
    return pub;
}

void skip_input_by_filling(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    size_t left = size_t(count);
    while (left > src->bytes_in_buffer) {
        // With 10 bytes buffered and 25 to skip, 15 remain for the refilled buffer.
        left -= src->bytes_in_buffer;
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += left;
    src->bytes_in_buffer -= left;
}

}  // namespace tvq
