/*
 * Offers the same reading calls as the text reader over an nlohmann::json value already in memory.
 * There is no cursor: each child gets its own ValueReader on the element, one level deeper, so
 * taking or skipping a value changes nothing for its siblings.
 */
#include "records/json_engine.h"

#include <string>

#include "records/json_engine_detail.h"

namespace tvq::json {

using namespace detail;

// ---- ValueReader ----

Result<Kind> ValueReader::peek() {
    // Binary values have no JSON text form and are refused before a Kind is looked up.
    if (value_->is_binary()) return Failure{"invalid type: byte array"};
    return kind_of(*value_);
}

Status ValueReader::take_null() {
    return ok_status();
}
Result<bool> ValueReader::take_bool() {
    // Relies on an earlier peek: nlohmann's get throws on a value that is not a boolean, as
    // get_ref below does for strings.
    return value_->get<bool>();
}
Result<Number> ValueReader::take_number() {
    return number_of(*value_);
}
Result<std::string> ValueReader::take_string() {
    return value_->get_ref<const std::string&>();
}

Result<nlohmann::json> ValueReader::take_any() {
    if (!within_depth(*value_, depth_)) return Failure{std::string(kRecursion)};
    return *value_;
}

Status ValueReader::skip() {
    return ok_status();
}

Status ValueReader::read_object(const EntryFn& entry) {
    if (depth_ + 1 > kMaxDepth) return fail(std::string(kRecursion));
    for (const auto& [k, v] : value_->items()) {
        ValueReader child(v, depth_ + 1);
        Status st = entry(k, child);
        if (!st) return st;
    }
    return ok_status();
}

Status ValueReader::read_array(const ElementFn& element) {
    if (depth_ + 1 > kMaxDepth) return fail(std::string(kRecursion));
    for (size_t i = 0; i < value_->size(); ++i) {
        ValueReader child((*value_)[i], depth_ + 1);
        auto more = element(i, child);
        if (!more) return more.failure();
        // The callback accepts no element at this index, so the array is too long.
        if (!*more) return fail(invalid_length_message(value_->size(), "fewer elements in array"));
    }
    return ok_status();
}

Failure ValueReader::invalid_type(std::string_view expected) {
    return Failure{invalid_type_message(describe(*value_), expected)};
}

Status ValueReader::take_content(Content& out) {
    return to_content(*value_, depth_, out);
}

}  // namespace tvq::json
