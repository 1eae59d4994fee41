#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tvq {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of a code point up to U+10FFFF (1 to 4 bytes); the caller keeps
// surrogates out.
void append_utf8(std::string& out, char32_t code_point);

// Bytes as UTF-8 text, each maximal invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// A path as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// How much of an outside value a message repeats, in bytes of the value.
inline constexpr size_t kEchoLimit = 200;

// Whether an echoed value stands inside double quotes, so `"` and `\` are escaped too.
enum class EchoQuoting { Bare, Quoted };

// Outside input (a name, an id, a path) as a message may repeat it: control characters escaped
// as "\n", "\t", "\r", "\0" or "\u{1b}" (C1 controls too), bytes that are not UTF-8 as U+FFFD,
// and anything past `limit` bytes cut off with "…", so an answer stays one readable line.
std::string echo_text(std::string_view input, EchoQuoting quoting = EchoQuoting::Bare,
                      size_t limit = kEchoLimit);
std::string echo_path(const std::filesystem::path& path);

}  // namespace tvq
