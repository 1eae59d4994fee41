#include "codecs/tiff_messages.h"

#include <cstdarg>
#include <cstdio>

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
        if (module && *module) self->error_ = std::string(module) + ": ";
        self->error_ += text;
    }
    return 1;  // handled: the process-wide handler stays silent
}

int TiffMessages::on_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace tvq
