/*
 * Builds JSON text in out_, compact or indented, as calls arrive in document order. The stack
 * first_ has one flag per open container, true until something is written in it; commas, line
 * breaks and indentation all follow from it. A member is written as key and then one value, and
 * after_key_ tells that value to add no separator. Too deep a nesting does not stop the calls but
 * sets a lasting flag, so check status before using the text.
 */
#include "records/json_engine.h"

#include <string>

#include "records/json_engine_detail.h"
#include "utils/numbers.h"

namespace tvq::json {

using namespace detail;

// ---- Writer ----

void append_escaped(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass the test for
        // control characters; unsigned, it is copied through unchanged.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case 8:
                out += "\\b";
                break;
            case 9:
                out += "\\t";
                break;
            case 10:
                out += "\\n";
                break;
            case 12:
                out += "\\f";
                break;
            case 13:
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

void Writer::newline_indent(int depth) {
    out_.push_back('\n');
    out_.append(size_t(depth) * 2, ' ');
}

// Runs before every value. After a key the separator is already written; at top level none is
// needed; in an array it adds the comma and, when Pretty, the new line.
void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (first_.empty()) return;
    // An element of the open array.
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
    if (style_ == Style::Pretty) newline_indent(int(first_.size()));
}

// Does the separator work itself, because before_value is silent once after_key_ is set.
void Writer::key(std::string_view k) {
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
        if (style_ == Style::Pretty) newline_indent(int(first_.size()));
    }
    append_escaped(out_, k);
    out_ += style_ == Style::Pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::begin_object() {
    before_value();
    out_.push_back('{');
    // Pushed only after before_value, which must still see the flag of the enclosing container.
    first_.push_back(true);
    if (int(first_.size()) > kMaxDepth) too_deep_ = true;
}

void Writer::end_object() {
    bool empty = first_.back();
    first_.pop_back();
    // Popped first, so the brace lines up with the line that opened the object. An empty object
    // stays on one line as {}.
    if (style_ == Style::Pretty && !empty) newline_indent(int(first_.size()));
    out_.push_back('}');
}

void Writer::begin_array() {
    before_value();
    out_.push_back('[');
    first_.push_back(true);
    if (int(first_.size()) > kMaxDepth) too_deep_ = true;
}

void Writer::end_array() {
    bool empty = first_.back();
    first_.pop_back();
    if (style_ == Style::Pretty && !empty) newline_indent(int(first_.size()));
    out_.push_back(']');
}

void Writer::null_value() {
    before_value();
    out_ += "null";
}

void Writer::bool_value(bool v) {
    before_value();
    out_ += v ? "true" : "false";
}

void Writer::int_value(int64_t v) {
    before_value();
    append_int(out_, v);
}

void Writer::uint_value(uint64_t v) {
    before_value();
    append_uint(out_, v);
}

void Writer::float_value(double v) {
    before_value();
    append_float_json(out_, v);
}

void Writer::string_value(std::string_view v) {
    before_value();
    append_escaped(out_, v);
}

void Writer::any_value(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            bool_value(v.get<bool>());
            return;
        case nlohmann::json::value_t::number_integer:
            int_value(v.get<int64_t>());
            return;
        case nlohmann::json::value_t::number_unsigned:
            uint_value(v.get<uint64_t>());
            return;
        case nlohmann::json::value_t::number_float:
            float_value(v.get<double>());
            return;
        case nlohmann::json::value_t::string:
            string_value(v.get_ref<const std::string&>());
            return;
        case nlohmann::json::value_t::array:
            begin_array();
            // Past the limit the children are left out, which bounds the recursion, but the
            // closing bracket is still written to keep first_ balanced.
            if (!too_deep_)
                for (const auto& e : v) any_value(e);
            end_array();
            return;
        case nlohmann::json::value_t::object:
            begin_object();
            if (!too_deep_)
                for (const auto& [k, e] : v.items()) {
                    key(k);
                    any_value(e);
                }
            end_object();
            return;
        default:
            // Covers null and also the kinds JSON cannot express, such as binary.
            null_value();
            return;
    }
}

Status Writer::status() const {
    if (too_deep_) return Failure{std::string(kRecursion)};
    return ok_status();
}

}  // namespace tvq::json
