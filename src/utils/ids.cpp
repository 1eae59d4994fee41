/*
 * Creates random identifiers with libuuid and writes local dates digit by digit, so the locale has
 * no influence.
 */
#include "utils/ids.h"

#include <uuid/uuid.h>

#include <charconv>

namespace tvq {
namespace {

// Pads 7 to "07" for width 2; longer numbers are not cut.
void append_padded(std::string& out, int value, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    for (int n = static_cast<int>(end - buf); n < width; ++n) out += '0';
    out.append(buf, end);
}

}  // namespace

std::string random_uuid_v4() {
    uuid_t raw;
    uuid_generate_random(raw);
    // Room for 36 characters and the closing NUL.
    char text[37];
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

std::string local_date_text(std::time_t when) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) return "1970-01-01";
    std::string out;
    append_padded(out, local.tm_year + 1900, 4);
    out += '-';
    append_padded(out, local.tm_mon + 1, 2);
    out += '-';
    append_padded(out, local.tm_mday, 2);
    return out;
}

}  // namespace tvq
