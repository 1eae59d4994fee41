#include "codecs/tiff_messages.h"

#include <cstdarg>
#include <cstdio>

#include "utils/utf8.h"

namespace tvq {

TiffMessages::TiffMessages() : options_(TIFFOpenOptionsAlloc()) {
    if (options_) {
        TIFFOpenOptionsSetErrorHandlerExtR(options_, &TiffMessages::on_error, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options_, &TiffMessages::on_warning, this);
    }
}

TiffMessages::~TiffMessages() {
    if (options_) TIFFOpenOptionsFree(options_);
}

std::string TiffMessages::error_or(const std::string& fallback) const {
    return error_.empty() ? fallback : error_;
}

int TiffMessages::on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* self = static_cast<TiffMessages*>(user);
    if (self->error_.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        // libtiff names the file (the path as given) and may quote the file's own bytes.
        if (module && *module) self->error_ = echo_text(module) + ": ";
        self->error_ += echo_text(text, EchoQuoting::Bare, sizeof text);
    }
    return 1;  // handled: the process-wide handler stays silent
}

int TiffMessages::on_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace tvq
