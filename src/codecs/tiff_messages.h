#pragma once

#include <tiffio.h>

#include <string>

namespace tvq {

// Open options that route libtiff's errors and warnings for one file here instead of to the
// process-wide handlers (which print to stderr and are shared by every thread). Keeps the first
// error, "module: message", since later ones are usually its consequences.
class TiffMessages {
  public:
    TiffMessages();
    ~TiffMessages();
    TiffMessages(const TiffMessages&) = delete;
    TiffMessages& operator=(const TiffMessages&) = delete;

    TIFFOpenOptions* options() const { return options_; }
    bool has_error() const { return !error_.empty(); }
    // The first error, or `fallback` when libtiff reported none.
    std::string error_or(const std::string& fallback) const;

  private:
    static int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap);
    static int on_warning(TIFF*, void*, const char*, const char*, va_list);

    TIFFOpenOptions* options_;
    std::string error_;
};

}  // namespace tvq
