#pragma once

// What the JSON engine's readers, writer and shared algorithms have in common: one buffered
// value (a tagged enumeration's variant is read once its tag is known) and the conversions
// between nlohmann's values, buffered content and the engine's kinds.

#include <string>
#include <string_view>
#include <vector>

#include "records/json_engine.h"

namespace tvq::json::detail {

inline constexpr std::string_view kRecursion = "recursion limit exceeded";

struct ContentEntry;

// One value with its keys in the order they were read.
struct Content {
    Kind kind = Kind::Null;
    bool boolean = false;
    Number number;
    std::string string;
    std::vector<Content> items;
    std::vector<ContentEntry> entries;
};

// A key and its value. Not a std::pair: a pair holding the type being defined is refused by
// stricter standard libraries (clang's checks in the fuzz build).
struct ContentEntry {
    ContentEntry(std::string key, Content value)
        : first(std::move(key)), second(std::move(value)) {}
    std::string first;
    Content second;
};

// "unit value", "boolean `true`", "integer `3`", "string \"a\"", "sequence", "map".
std::string describe_content(const Content& c);

Number number_of(const nlohmann::json& v);
Kind kind_of(const nlohmann::json& v);

// Converts a parsed value to content, refusing nesting past the limit.
Status to_content(const nlohmann::json& v, int depth, Content& out);

// Content to a DOM: objects sorted, a repeated key keeps its last value. The content's
// depth was checked when it was built.
nlohmann::json to_json(const Content& c);

// Whether the value nests no deeper than the limit, counting from `depth`.
bool within_depth(const nlohmann::json& v, int depth);

}  // namespace tvq::json::detail
