#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/json_engine.h"

namespace tvq::testing {

// What a reader made of an input: the compact text of the value it read, or "error: " and
// its message. Tables of (input, outcome) then show both the successes and the messages.
template <typename T>
std::string outcome(const Result<T>& r) {
    if (!r) return "error: " + r.error();
    return json::to_compact(r.value());
}

template <typename T>
std::string value_outcome(std::string_view input) {
    return outcome(json::from_value<T>(nlohmann::json::parse(input)));
}

template <typename T>
std::string text_outcome(std::string_view input) {
    return outcome(json::from_text<T>(input));
}

struct OutcomeCase {
    const char* input;
    const char* expected;
};

}  // namespace tvq::testing
