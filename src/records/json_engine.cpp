#include "records/json_engine.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "utils/numbers.h"
#include "utils/utf8.h"

namespace tvq::json {

// ---- Content: one buffered value with its keys in the order they were read ----

namespace detail {

struct ContentEntry;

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

}  // namespace detail

using detail::Content;

namespace {

constexpr std::string_view kRecursion = "recursion limit exceeded";

std::string describe_content(const Content& c) {
    switch (c.kind) {
        case Kind::Null:
            return "unit value";
        case Kind::Bool:
            return c.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::Number:
            return describe_number(c.number);
        case Kind::String:
            return describe_string(c.string);
        case Kind::Array:
            return "sequence";
        case Kind::Object:
            return "map";
    }
    return "unit value";
}

Number number_of(const nlohmann::json& v) {
    Number n;
    if (v.is_number_unsigned()) {
        n.form = Number::Form::Unsigned;
        n.u = v.get<uint64_t>();
    } else if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i >= 0) {
            n.form = Number::Form::Unsigned;
            n.u = uint64_t(i);
        } else {
            n.form = Number::Form::Negative;
            n.i = i;
        }
    } else {
        n.form = Number::Form::Float;
        n.f = v.get<double>();
    }
    return n;
}

Kind kind_of(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            return Kind::Bool;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return Kind::Number;
        case nlohmann::json::value_t::string:
            return Kind::String;
        case nlohmann::json::value_t::array:
            return Kind::Array;
        case nlohmann::json::value_t::object:
            return Kind::Object;
        default:
            return Kind::Null;
    }
}

// Converts a parsed value to content, refusing nesting past the limit.
Status to_content(const nlohmann::json& v, int depth, Content& out) {
    out.kind = kind_of(v);
    switch (out.kind) {
        case Kind::Null:
            return ok_status();
        case Kind::Bool:
            out.boolean = v.get<bool>();
            return ok_status();
        case Kind::Number:
            out.number = number_of(v);
            return ok_status();
        case Kind::String:
            out.string = v.get_ref<const std::string&>();
            return ok_status();
        case Kind::Array:
            if (depth + 1 > kMaxDepth) return Failure{std::string(kRecursion)};
            out.items.resize(v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                Status st = to_content(v[i], depth + 1, out.items[i]);
                if (!st) return st;
            }
            return ok_status();
        case Kind::Object:
            if (depth + 1 > kMaxDepth) return Failure{std::string(kRecursion)};
            for (const auto& [k, e] : v.items()) {
                out.entries.emplace_back(k, Content{});
                Status st = to_content(e, depth + 1, out.entries.back().second);
                if (!st) return st;
            }
            return ok_status();
    }
    return ok_status();
}

// Content to a DOM: objects sorted, a repeated key keeps its last value. The content's
// depth was checked when it was built.
nlohmann::json to_json(const Content& c) {
    switch (c.kind) {
        case Kind::Null:
            return nullptr;
        case Kind::Bool:
            return c.boolean;
        case Kind::Number:
            switch (c.number.form) {
                case Number::Form::Unsigned:
                    return c.number.u;
                case Number::Form::Negative:
                    return c.number.i;
                case Number::Form::Float:
                    return c.number.f;
            }
            return nullptr;
        case Kind::String:
            return c.string;
        case Kind::Array: {
            nlohmann::json a = nlohmann::json::array();
            for (const auto& e : c.items) a.push_back(to_json(e));
            return a;
        }
        case Kind::Object: {
            nlohmann::json o = nlohmann::json::object();
            for (const auto& [k, e] : c.entries) o[k] = to_json(e);
            return o;
        }
    }
    return nullptr;
}

bool within_depth(const nlohmann::json& v, int depth) {
    if (!v.is_structured()) return true;
    if (depth + 1 > kMaxDepth) return false;
    for (const auto& e : v) {
        if (!within_depth(e, depth + 1)) return false;
    }
    return true;
}

std::string elements_in_sequence(size_t n) {
    if (n == 1) return "1 element in sequence";
    return uint_text(n) + " elements in sequence";
}

// A reader over buffered content (the fields of a tagged enumeration's variant).
class ContentReader : public Reader {
  public:
    ContentReader(const Content& c, int depth) : c_(&c), depth_(depth) {}
    Mode mode() const override { return Mode::Content; }
    Result<Kind> peek() override { return c_->kind; }
    Status take_null() override { return ok_status(); }
    Result<bool> take_bool() override { return c_->boolean; }
    Result<Number> take_number() override { return c_->number; }
    Result<std::string> take_string() override { return c_->string; }
    Result<nlohmann::json> take_any() override { return to_json(*c_); }
    Status skip() override { return ok_status(); }
    Status read_object(const EntryFn& entry) override {
        if (depth_ + 1 > kMaxDepth) return fail(std::string(kRecursion));
        for (const auto& [k, v] : c_->entries) {
            ContentReader child(v, depth_ + 1);
            Status st = entry(k, child);
            if (!st) return st;
        }
        return ok_status();
    }
    Status read_array(const ElementFn& element) override {
        if (depth_ + 1 > kMaxDepth) return fail(std::string(kRecursion));
        for (size_t i = 0; i < c_->items.size(); ++i) {
            ContentReader child(c_->items[i], depth_ + 1);
            auto more = element(i, child);
            if (!more) return more.failure();
            if (!*more)
                return fail(invalid_length_message(c_->items.size(), elements_in_sequence(i)));
        }
        return ok_status();
    }
    Failure fail(std::string message) override { return Failure{std::move(message)}; }
    Failure invalid_type(std::string_view expected) override {
        return Failure{invalid_type_message(describe_content(*c_), expected)};
    }
    Status take_content(Content& out) override {
        out = *c_;
        return ok_status();
    }

  private:
    const Content* c_;
    int depth_;
};

}  // namespace

// ---- Descriptions and messages ----

double Number::as_double() const {
    switch (form) {
        case Form::Unsigned:
            return double(u);
        case Form::Negative:
            return double(i);
        case Form::Float:
            return f;
    }
    return f;
}

std::string describe_number(const Number& n) {
    switch (n.form) {
        case Number::Form::Unsigned:
            return "integer `" + uint_text(n.u) + "`";
        case Number::Form::Negative:
            return "integer `" + int_text(n.i) + "`";
        case Number::Form::Float:
            return "floating point `" + float_point_text(n.f) + "`";
    }
    return {};
}

std::string describe_string(std::string_view s) {
    // Escaped and cut like every echo of outside input, so a message stays one short line.
    return "string \"" + echo_text(s, EchoQuoting::Quoted) + "\"";
}

std::string describe(const nlohmann::json& v) {
    switch (kind_of(v)) {
        case Kind::Null:
            return "unit value";
        case Kind::Bool:
            return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Kind::Number:
            return describe_number(number_of(v));
        case Kind::String:
            return describe_string(v.get_ref<const std::string&>());
        case Kind::Array:
            return "sequence";
        case Kind::Object:
            return "map";
    }
    return "unit value";
}

std::string invalid_type_message(std::string_view found, std::string_view expected) {
    std::string m = "invalid type: ";
    m += found;
    m += ", expected ";
    m += expected;
    return m;
}

std::string invalid_value_message(std::string_view found, std::string_view expected) {
    std::string m = "invalid value: ";
    m += found;
    m += ", expected ";
    m += expected;
    return m;
}

std::string invalid_length_message(size_t n, std::string_view expected) {
    std::string m = "invalid length ";
    append_uint(m, n);
    m += ", expected ";
    m += expected;
    return m;
}

std::string missing_field_message(std::string_view key) {
    std::string m = "missing field `";
    m += key;
    m += "`";
    return m;
}

std::string duplicate_field_message(std::string_view key) {
    std::string m = "duplicate field `";
    m += key;
    m += "`";
    return m;
}

std::string unknown_variant_message(std::string_view text,
                                    const std::vector<std::string_view>& variants) {
    std::string m = "unknown variant `";
    m += echo_text(text);
    m += "`, ";
    auto quoted = [](std::string_view v) { return "`" + std::string(v) + "`"; };
    if (variants.empty()) {
        m += "there are no variants";
    } else if (variants.size() == 1) {
        m += "expected " + quoted(variants[0]);
    } else if (variants.size() == 2) {
        m += "expected " + quoted(variants[0]) + " or " + quoted(variants[1]);
    } else {
        m += "expected one of ";
        for (size_t i = 0; i < variants.size(); ++i) {
            if (i) m += ", ";
            m += quoted(variants[i]);
        }
    }
    return m;
}

// ---- Writer ----

void append_escaped(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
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
    first_.push_back(true);
    if (int(first_.size()) > kMaxDepth) too_deep_ = true;
}

void Writer::end_object() {
    bool empty = first_.back();
    first_.pop_back();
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
            null_value();
            return;
    }
}

Status Writer::status() const {
    if (too_deep_) return Failure{std::string(kRecursion)};
    return ok_status();
}

// ---- ValueReader ----

Result<Kind> ValueReader::peek() {
    if (value_->is_binary()) return Failure{"invalid type: byte array"};
    return kind_of(*value_);
}

Status ValueReader::take_null() {
    return ok_status();
}
Result<bool> ValueReader::take_bool() {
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

// ---- TextReader ----

namespace {

bool is_ws(int c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Failure TextReader::error_at(size_t index, std::string message) {
    // Lines and columns as the text reader reports them: the column is the number of bytes
    // of the line before `index`.
    size_t start_of_line = 0;
    size_t line = 1;
    for (size_t i = 0; i < index && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++line;
            start_of_line = i + 1;
        }
    }
    message += " at line ";
    append_uint(message, line);
    message += " column ";
    append_uint(message, index - start_of_line);
    return Failure{std::move(message)};
}

Failure TextReader::fail(std::string message) {
    return error_here(std::move(message));
}

Failure TextReader::fail_at_key(std::string message) {
    return error_at(key_end_, std::move(message));
}

int TextReader::peek_byte() {
    while (index_ < text_.size() && is_ws(static_cast<unsigned char>(text_[index_]))) ++index_;
    if (index_ >= text_.size()) return -1;
    return static_cast<unsigned char>(text_[index_]);
}

Status TextReader::enter() {
    if (depth_ + 1 > kMaxDepth) return error_peek(std::string(kRecursion));
    ++depth_;
    return ok_status();
}

Result<Kind> TextReader::peek() {
    int c = peek_byte();
    switch (c) {
        case -1:
            return error_peek("EOF while parsing a value");
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Bool;
        case '"':
            return Kind::String;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        default:
            if (c == '-' || is_digit(c)) return Kind::Number;
            return error_peek("expected value");
    }
}

Status TextReader::parse_ident(std::string_view rest) {
    for (char want : rest) {
        if (index_ >= text_.size()) return error_here("EOF while parsing a value");
        char got = text_[index_++];
        if (got != want) return error_here("expected ident");
    }
    return ok_status();
}

Status TextReader::take_null() {
    auto k = peek();
    if (!k) return k.failure();
    ++index_;
    return parse_ident("ull");
}

Result<bool> TextReader::take_bool() {
    auto k = peek();
    if (!k) return k.failure();
    bool v = text_[index_++] == 't';
    Status st = parse_ident(v ? "rue" : "alse");
    if (!st) return st.failure();
    return v;
}

Result<Number> TextReader::take_number() {
    if (peek_byte() < 0) return error_peek("EOF while parsing a value");
    size_t start = index_;
    bool negative = false;
    if (text_[index_] == '-') {
        negative = true;
        ++index_;
    }
    auto at = [&](size_t i) -> int {
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1;
    };
    if (index_ >= text_.size()) return error_here("EOF while parsing a value");
    int first = at(index_);
    if (first == '0') {
        ++index_;
        if (is_digit(at(index_))) return error_peek("invalid number");
    } else if (is_digit(first)) {
        while (is_digit(at(index_))) ++index_;
    } else {
        ++index_;
        return error_here("invalid number");
    }
    size_t int_end = index_;
    bool is_float = false;
    if (at(index_) == '.') {
        is_float = true;
        ++index_;
        if (!is_digit(at(index_))) {
            if (index_ >= text_.size()) return error_peek("EOF while parsing a value");
            return error_peek("invalid number");
        }
        while (is_digit(at(index_))) ++index_;
    }
    int64_t exponent = 0;
    if (at(index_) == 'e' || at(index_) == 'E') {
        is_float = true;
        ++index_;
        bool exp_negative = false;
        if (at(index_) == '+' || at(index_) == '-') {
            exp_negative = at(index_) == '-';
            ++index_;
        }
        if (index_ >= text_.size()) return error_here("EOF while parsing a value");
        if (!is_digit(at(index_))) {
            ++index_;
            return error_here("invalid number");
        }
        while (is_digit(at(index_))) {
            if (exponent < 100000) exponent = exponent * 10 + (at(index_) - '0');
            ++index_;
        }
        if (exp_negative) exponent = -exponent;
    }
    std::string_view token = text_.substr(start, index_ - start);
    Number n;
    if (!is_float) {
        std::string_view digits =
            text_.substr(start + (negative ? 1 : 0), int_end - start - (negative ? 1 : 0));
        uint64_t magnitude = 0;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (res.ec == std::errc()) {
            if (!negative) {
                n.form = Number::Form::Unsigned;
                n.u = magnitude;
                return n;
            }
            // -0 and magnitudes past the signed range are floats.
            if (magnitude != 0 && magnitude <= uint64_t(INT64_MAX) + 1) {
                n.form = Number::Form::Negative;
                n.i = magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
                return n;
            }
        }
    }
    n.form = Number::Form::Float;
    auto res = std::from_chars(token.data(), token.data() + token.size(), n.f);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow is refused; underflow reads as zero.
        size_t lead = start + (negative ? 1 : 0);
        while (lead < int_end && text_[lead] == '0') ++lead;
        int64_t magnitude = int64_t(int_end - lead) + exponent;
        if (lead == int_end) {
            // Integer part zero: count leading zeros of the fraction.
            size_t frac = int_end + 1;
            int64_t zeros = 0;
            while (frac < text_.size() && text_[frac] == '0') {
                ++zeros;
                ++frac;
            }
            magnitude = exponent - zeros;
        }
        if (magnitude > 0) return error_here("number out of range");
        n.f = negative ? -0.0 : 0.0;
    } else if (res.ec != std::errc()) {
        return error_here("invalid number");
    }
    return n;
}

Result<std::string> TextReader::parse_string() {
    // At the opening quote.
    ++index_;
    std::string out;
    auto hex4 = [&](uint32_t& v) -> Status {
        v = 0;
        for (int k = 0; k < 4; ++k) {
            if (index_ >= text_.size()) return error_here("EOF while parsing a string");
            char c = text_[index_++];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return error_here("invalid escape");
            v = v * 16 + uint32_t(d);
        }
        return ok_status();
    };
    auto put = [&](uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    };
    while (true) {
        if (index_ >= text_.size()) return error_here("EOF while parsing a string");
        unsigned char c = static_cast<unsigned char>(text_[index_]);
        if (c == '"') {
            ++index_;
            return out;
        }
        if (c == '\\') {
            ++index_;
            if (index_ >= text_.size()) return error_here("EOF while parsing a string");
            char e = text_[index_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    uint32_t cp;
                    Status st = hex4(cp);
                    if (!st) return st.failure();
                    if (cp >= 0xDC00 && cp <= 0xDFFF)
                        return error_here("lone leading surrogate in hex escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (index_ >= text_.size()) return error_here("EOF while parsing a string");
                        if (text_[index_++] != '\\')
                            return error_here("unexpected end of hex escape");
                        if (index_ >= text_.size()) return error_here("EOF while parsing a string");
                        if (text_[index_++] != 'u')
                            return error_here("unexpected end of hex escape");
                        uint32_t low;
                        st = hex4(low);
                        if (!st) return st.failure();
                        if (low < 0xDC00 || low > 0xDFFF)
                            return error_here("lone leading surrogate in hex escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put(cp);
                    break;
                }
                default:
                    return error_here("invalid escape");
            }
            continue;
        }
        if (c < 0x20) {
            ++index_;
            return error_here("control character (\\u0000-\\u001F) found while parsing a string");
        }
        if (c < 0x80) {
            out.push_back(char(c));
            ++index_;
            continue;
        }
        // A UTF-8 sequence: copy it when valid.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::string_view seq = text_.substr(index_, len);
        if (seq.size() < len || c < 0xC2 || c > 0xF4 || !is_valid_utf8(seq)) {
            ++index_;
            return error_here("invalid unicode code point");
        }
        out.append(seq);
        index_ += len;
    }
}

Result<std::string> TextReader::take_string() {
    if (peek_byte() != '"') return error_peek("expected value");
    return parse_string();
}

Status TextReader::read_object(const EntryFn& entry) {
    if (peek_byte() != '{') return error_peek("expected value");
    Status st = enter();
    if (!st) return st;
    ++index_;
    bool first = true;
    while (true) {
        int c = peek_byte();
        if (c == '}') break;
        if (c == ',' && !first) {
            ++index_;
            c = peek_byte();
        } else if (c == -1) {
            return error_peek("EOF while parsing an object");
        } else if (first) {
            first = false;
        } else {
            return error_peek("expected `,` or `}`");
        }
        if (c == '}') return error_peek("trailing comma");
        if (c == -1) return error_peek("EOF while parsing a value");
        if (c != '"') return error_peek("key must be a string");
        auto key = parse_string();
        if (!key) return key.failure();
        c = peek_byte();
        key_end_ = index_;
        if (c == -1) return error_peek("EOF while parsing an object");
        if (c != ':') return error_peek("expected `:`");
        ++index_;
        peek_byte();
        size_t before = index_;
        st = entry(*key, *this);
        if (!st) return st;
        if (index_ == before) {
            st = skip();
            if (!st) return st;
        }
    }
    ++index_;
    leave();
    return ok_status();
}

Status TextReader::read_array(const ElementFn& element) {
    if (peek_byte() != '[') return error_peek("expected value");
    Status st = enter();
    if (!st) return st;
    ++index_;
    bool first = true;
    for (size_t i = 0;; ++i) {
        int c = peek_byte();
        if (c == ']') break;
        if (c == ',' && !first) {
            ++index_;
            c = peek_byte();
            if (c == ']') return error_peek("trailing comma");
        } else if (c == -1) {
            return error_peek("EOF while parsing a list");
        } else if (first) {
            first = false;
        } else {
            return error_peek("expected `,` or `]`");
        }
        if (c == -1) return error_peek("EOF while parsing a value");
        size_t before = index_;
        auto more = element(i, *this);
        if (!more) return more.failure();
        if (!*more) return error_peek("trailing characters");
        if (index_ == before) {
            st = skip();
            if (!st) return st;
        }
    }
    ++index_;
    leave();
    return ok_status();
}

Status TextReader::take_content(Content& out) {
    auto k = peek();
    if (!k) return k.failure();
    out.kind = *k;
    switch (*k) {
        case Kind::Null:
            return take_null();
        case Kind::Bool: {
            auto b = take_bool();
            if (!b) return b.failure();
            out.boolean = *b;
            return ok_status();
        }
        case Kind::Number: {
            auto n = take_number();
            if (!n) return n.failure();
            out.number = *n;
            return ok_status();
        }
        case Kind::String: {
            auto s = take_string();
            if (!s) return s.failure();
            out.string = std::move(*s);
            return ok_status();
        }
        case Kind::Array:
            return read_array([&](size_t, Reader& el) -> Result<bool> {
                out.items.emplace_back();
                Status st = el.take_content(out.items.back());
                if (!st) return st.failure();
                return true;
            });
        case Kind::Object:
            return read_object([&](const std::string& key, Reader& v) -> Status {
                out.entries.emplace_back(key, Content{});
                return v.take_content(out.entries.back().second);
            });
    }
    return ok_status();
}

Result<nlohmann::json> TextReader::take_any() {
    Content c;
    Status st = take_content(c);
    if (!st) return st.failure();
    return to_json(c);
}

Status TextReader::skip() {
    Content c;
    return take_content(c);
}

Failure TextReader::invalid_type(std::string_view expected) {
    int c = peek_byte();
    if (c == -1) return error_peek("EOF while parsing a value");
    std::string found;
    if (c == '[') {
        found = "sequence";
    } else if (c == '{') {
        found = "map";
    } else {
        Content content;
        auto k = peek();
        if (!k) return k.failure();
        Status st = take_content(content);
        if (!st) return st.failure();
        found = describe_content(content);
    }
    return error_here(invalid_type_message(found, expected));
}

Status TextReader::finish() {
    if (peek_byte() != -1) return error_peek("trailing characters");
    return ok_status();
}

// ---- Generic algorithms ----

namespace detail {

namespace {

std::string positional_name(std::string_view name, size_t n) {
    std::string s = "struct ";
    s += name;
    s += " with ";
    append_uint(s, n);
    s += n == 1 ? " element" : " elements";
    return s;
}

}  // namespace

Status read_record(Reader& in, std::string_view name, size_t field_count,
                   const std::function<std::string_view(size_t)>& key_of,
                   const std::function<Presence(size_t)>& presence_of,
                   const std::function<Status(size_t, Reader&)>& read_field,
                   const std::function<void(size_t)>& set_default) {
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k == Kind::Object) {
        std::vector<bool> seen(field_count, false);
        Status st = in.read_object([&](const std::string& key, Reader& v) -> Status {
            size_t idx = field_count;
            for (size_t i = 0; i < field_count; ++i) {
                if (key_of(i) == key) {
                    idx = i;
                    break;
                }
            }
            if (idx == field_count) return v.skip();
            if (seen[idx]) return v.fail_at_key(duplicate_field_message(key));
            seen[idx] = true;
            return read_field(idx, v);
        });
        if (!st) return st;
        for (size_t i = 0; i < field_count; ++i) {
            if (seen[i]) continue;
            if (presence_of(i) == Presence::Required)
                return in.fail(missing_field_message(key_of(i)));
        }
        for (size_t i = 0; i < field_count; ++i)
            if (!seen[i]) set_default(i);
        return ok_status();
    }
    if (*k == Kind::Array) {
        size_t count = 0;
        Status st = in.read_array([&](size_t i, Reader& el) -> Result<bool> {
            if (i >= field_count) return false;
            Status fs = read_field(i, el);
            if (!fs) return fs.failure();
            count = i + 1;
            return true;
        });
        if (!st) return st;
        for (size_t i = count; i < field_count; ++i) {
            if (presence_of(i) != Presence::Defaulted)
                return in.fail(invalid_length_message(i, positional_name(name, field_count)));
            set_default(i);
        }
        return ok_status();
    }
    return in.invalid_type("struct " + std::string(name));
}

Status read_variant_fields(Reader& content, bool positional, std::string_view enum_name,
                           std::string_view type_name, size_t field_count,
                           const std::function<std::string_view(size_t)>& key_of,
                           const std::function<Status(size_t, Reader&)>& read_field) {
    (void)positional;
    std::string name = "variant ";
    name += enum_name;
    name += "::";
    name += type_name;
    return read_record(
        content, name, field_count, key_of, [](size_t) { return Presence::Required; }, read_field,
        [](size_t) {});
}

Result<size_t> read_plain_enum(Reader& in, const PlainEnumDef& def) {
    auto match = [&](const std::string& text) -> std::optional<size_t> {
        for (size_t i = 0; i < def.texts.size(); ++i)
            if (def.texts[i] == text) return i;
        return std::nullopt;
    };
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k == Kind::String) {
        auto s = in.take_string();
        if (!s) return s.failure();
        auto m = match(*s);
        if (!m) return in.fail(unknown_variant_message(*s, def.texts));
        return *m;
    }
    if (*k == Kind::Object) {
        // Text and values give the same messages for the object form: the whole object is
        // read first, so an entry too many counts before a wrong key or value.
        Content c;
        Status st = in.take_content(c);
        if (!st) return st.failure();
        if (c.entries.size() != 1)
            return in.fail(invalid_value_message("map", "map with a single key"));
        auto m = match(c.entries[0].first);
        if (!m) return in.fail(unknown_variant_message(c.entries[0].first, def.texts));
        if (c.entries[0].second.kind != Kind::Null)
            return in.fail(invalid_type_message(describe_content(c.entries[0].second), "unit"));
        return *m;
    }
    if (in.mode() == Mode::Text) return static_cast<TextReader&>(in).expected_value();
    return in.invalid_type("string or map");
}

Status read_tagged(Reader& in, std::string_view name, const std::vector<std::string_view>& tags,
                   const std::function<Status(size_t, Reader&, bool)>& read_variant) {
    auto k = in.peek();
    if (!k) return k.failure();
    std::optional<size_t> tag;
    auto read_tag = [&](Reader& v) -> Status {
        auto vk = v.peek();
        if (!vk) return vk.failure();
        if (*vk != Kind::String) return v.invalid_type("variant identifier");
        auto s = v.take_string();
        if (!s) return s.failure();
        for (size_t i = 0; i < tags.size(); ++i) {
            if (tags[i] == *s) {
                tag = i;
                return ok_status();
            }
        }
        return v.fail(unknown_variant_message(*s, tags));
    };
    Content rest;
    bool positional = false;
    if (*k == Kind::Object) {
        rest.kind = Kind::Object;
        Status st = in.read_object([&](const std::string& key, Reader& v) -> Status {
            if (key == "type") {
                if (tag) return v.fail_at_key(duplicate_field_message("type"));
                return read_tag(v);
            }
            rest.entries.emplace_back(key, Content{});
            return v.take_content(rest.entries.back().second);
        });
        if (!st) return st;
    } else if (*k == Kind::Array) {
        positional = true;
        rest.kind = Kind::Array;
        Status st = in.read_array([&](size_t i, Reader& el) -> Result<bool> {
            Status es = ok_status();
            if (i == 0) {
                es = read_tag(el);
            } else {
                rest.items.emplace_back();
                es = el.take_content(rest.items.back());
            }
            if (!es) return es.failure();
            return true;
        });
        if (!st) return st;
    } else {
        return in.invalid_type("internally tagged enum " + std::string(name));
    }
    if (!tag) return in.fail(missing_field_message("type"));
    // The variant's fields come from the buffered rest, one level below the enumeration.
    ContentReader content(rest, 0);
    Status st = read_variant(*tag, content, positional);
    if (!st) return in.fail(st.error());
    return ok_status();
}

Status read_u64_like(Reader& in, std::string_view type_name, bool is_signed, int64_t min,
                     uint64_t max, Number& out) {
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k != Kind::Number) return in.invalid_type(type_name);
    auto n = in.take_number();
    if (!n) return n.failure();
    switch (n->form) {
        case Number::Form::Unsigned:
            if (n->u > max) return in.fail(invalid_value_message(describe_number(*n), type_name));
            if (is_signed) {
                out.form = Number::Form::Negative;
                out.i = int64_t(n->u);
            } else {
                out = *n;
            }
            return ok_status();
        case Number::Form::Negative:
            if (!is_signed || n->i < min)
                return in.fail(invalid_value_message(describe_number(*n), type_name));
            out = *n;
            return ok_status();
        case Number::Form::Float:
            return in.fail(invalid_type_message(describe_number(*n), type_name));
    }
    return ok_status();
}

}  // namespace detail

// ---- Codecs of the basic types ----

Status Codec<bool>::read(Reader& in, bool& out) {
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k != Kind::Bool) return in.invalid_type("a boolean");
    auto b = in.take_bool();
    if (!b) return b.failure();
    out = *b;
    return ok_status();
}

Status Codec<double>::read(Reader& in, double& out) {
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k != Kind::Number) return in.invalid_type("f64");
    auto n = in.take_number();
    if (!n) return n.failure();
    out = n->as_double();
    return ok_status();
}

Status Codec<std::string>::read(Reader& in, std::string& out) {
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k != Kind::String) return in.invalid_type("a string");
    auto s = in.take_string();
    if (!s) return s.failure();
    out = std::move(*s);
    return ok_status();
}

Status Codec<nlohmann::json>::read(Reader& in, nlohmann::json& out) {
    auto v = in.take_any();
    if (!v) return v.failure();
    out = std::move(*v);
    return ok_status();
}

Status Codec<Rgb>::read(Reader& in, Rgb& out) {
    auto k = in.peek();
    if (!k) return k.failure();
    if (*k != Kind::Array) return in.invalid_type("an array of length 3");
    size_t count = 0;
    Status st = in.read_array([&](size_t i, Reader& el) -> Result<bool> {
        if (i >= 3) return false;
        Status es = Codec<uint8_t>::read(el, out[i]);
        if (!es) return es.failure();
        count = i + 1;
        return true;
    });
    if (!st) return st;
    if (count < 3) return in.fail(invalid_length_message(count, "an array of length 3"));
    return ok_status();
}

void Codec<Rgb>::write(Writer& w, const Rgb& v) {
    w.begin_array();
    for (uint8_t c : v) w.uint_value(c);
    w.end_array();
}

}  // namespace tvq::json
