#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>

namespace tvq {

// The error handling every libjpeg user of the program shares. libjpeg reports a fatal error
// through error_exit, which must not return: this one keeps the message and jumps back to the
// setjmp on `jump`. Warnings (corrupt or truncated data) are counted and trace output dropped.
// The frame that calls setjmp must hold no C++ object with a destructor.
struct LibjpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    int warnings = 0;
};

// Fills in libjpeg's defaults and the handlers above; the result goes into cinfo.err.
jpeg_error_mgr* install_libjpeg_errors(LibjpegErrors& errors);

// The skip_input_data of every source manager of ours: passes over `count` bytes, refilling
// through the source's own fill_input_buffer as often as it takes.
void skip_input_by_filling(j_decompress_ptr cinfo, long count);

}  // namespace tvq
