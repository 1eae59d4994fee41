#pragma once

#include <ctime>
#include <string>

namespace tvq {

// A random version-4 UUID in its 36-character lower-case hyphenated form.
std::string random_uuid_v4();

// A local calendar date as "YYYY-MM-DD", from the given time (now by default), without the
// locale.
std::string local_date_text(std::time_t when = std::time(nullptr));

}  // namespace tvq
