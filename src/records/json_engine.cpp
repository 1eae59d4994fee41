/*
 * Turns JSON values into typed ones through the Reader interface, whatever the input behind it is.
 * A reading function peeks at the kind, takes the value only if the kind fits, and passes the
 * first failure straight back to its caller. Records accept an object by key or an array by
 * position. Tagged enumerations buffer their fields as Content until the tag is known, then replay
 * them through a ContentReader into the same record algorithm.
 */
#include "records/json_engine.h"

#include <string>
#include <vector>

#include "records/json_engine_detail.h"
#include "utils/numbers.h"
#include "utils/utf8.h"

// The engine's shared part: buffered content, the descriptions and messages every reader
// gives, the algorithms behind records and enumerations, and the codecs of the basic types.
// The writer, the value reader and the text reader have files of their own.

namespace tvq::json {

using namespace detail;

// ---- Content ----

namespace detail {

// Uses the same words as describe, so a message reads alike whether or not the value was buffered
// first. Containers are named by kind alone, without their contents.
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

// Normalises the library's three number types so that any integer of zero or more has the form
// Unsigned, and Negative means below zero.
Number number_of(const nlohmann::json& v) {
    Number n;
    // Must come before the integer test, which is true for unsigned values too; values above the
    // int64_t range would not survive that branch.
    if (v.is_number_unsigned()) {
        n.form = Number::Form::Unsigned;
        n.u = v.get<uint64_t>();
    } else if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        // A 5 stored as a signed integer becomes Unsigned 5, the same as a 5 stored as unsigned.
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
        // Null lands here together with the library's binary and discarded values.
        default:
            return Kind::Null;
    }
}

// Copies a value recursively into out, where depth is the number of containers already around it.
// Object entries are appended, so out must start empty. After a failure it holds whatever was
// copied so far.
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
            // Only containers count towards the limit: starting from depth 0, exactly kMaxDepth
            // nested ones pass, and a scalar inside the innermost is still accepted. The check
            // comes before the recursion, which bounds the stack use.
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
                // The entry is added first and filled in place, which avoids copying a finished
                // subtree. The reference stays valid because the recursive call only grows the
                // child's own lists.
                out.entries.emplace_back(k, Content{});
                Status st = to_content(e, depth + 1, out.entries.back().second);
                if (!st) return st;
            }
            return ok_status();
    }
    return ok_status();
}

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
            // Entries are a list and may repeat a key, while a JSON object holds one value per
            // key, so the last one wins: a=1 followed by a=2 gives {"a":2}. The order of the
            // entries is not kept either, as the library sorts keys.
            for (const auto& [k, e] : c.entries) o[k] = to_json(e);
            return o;
        }
    }
    return nullptr;
}

// Applies the same limit as to_content without copying anything, and stops at the first branch
// that is too deep. Iterating over an object visits its values, so one loop serves both container
// kinds.
bool within_depth(const nlohmann::json& v, int depth) {
    if (!v.is_structured()) return true;
    if (depth + 1 > kMaxDepth) return false;
    for (const auto& e : v) {
        if (!within_depth(e, depth + 1)) return false;
    }
    return true;
}

}  // namespace detail

namespace {

std::string elements_in_sequence(size_t n) {
    if (n == 1) return "1 element in sequence";
    return uint_text(n) + " elements in sequence";
}

// A reader over buffered content (the fields of a tagged enumeration's variant).
class ContentReader : public Reader {
  public:
    // Keeps a pointer to the content, not a copy, so the content must outlive the reader and every
    // child made from it.
    ContentReader(const Content& c, int depth) : c_(&c), depth_(depth) {}
    Mode mode() const override { return Mode::Content; }
    Result<Kind> peek() override { return c_->kind; }
    Status take_null() override { return ok_status(); }
    // The take functions return the matching member without checking the kind. Callers peek first;
    // otherwise they would get that member's unused default.
    Result<bool> take_bool() override { return c_->boolean; }
    Result<Number> take_number() override { return c_->number; }
    Result<std::string> take_string() override { return c_->string; }
    Result<nlohmann::json> take_any() override { return to_json(*c_); }
    // Nothing has to be consumed, because the value is already in memory and the parent loop moves
    // on by itself.
    Status skip() override { return ok_status(); }
    Status read_object(const EntryFn& entry) override {
        if (depth_ + 1 > kMaxDepth) return fail(std::string(kRecursion));
        // Entries are replayed in the order they arrived, repeated keys included, so the record
        // algorithm can still detect a duplicate field.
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
            // The callback answers false when it has no place for element i. With 5 buffered items
            // and room for 3, it refuses index 3 and the message is "invalid length 5, expected 3
            // elements in sequence".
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
    // Integers beyond 2^53 are rounded to a neighbouring double: 9007199254740993 becomes
    // 9007199254740992.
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

// Works directly on the library value, so describing a large array or object costs no copy into
// Content.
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

// For a value of the wrong kind, while invalid_value_message is for one of the right kind that is
// not acceptable, such as 300 where the maximum is 255.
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

// Here n is the length that was found, and expected describes the one wanted.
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
    // The text comes from the input and is therefore passed through echo_text; the variants are
    // the program's own texts and are quoted as they stand.
    m += echo_text(text);
    m += "`, ";
    auto quoted = [](std::string_view v) { return "`" + std::string(v) + "`"; };
    // The wording follows the number of variants: two give "expected `a` or `b`", three give
    // "expected one of `a`, `b`, `c`".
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

// ---- Generic algorithms ----

namespace detail {

namespace {

// The name CropRect with 4 fields gives "struct CropRect with 4 elements".
std::string positional_name(std::string_view name, size_t n) {
    std::string s = "struct ";
    s += name;
    s += " with ";
    append_uint(s, n);
    s += n == 1 ? " element" : " elements";
    return s;
}

}  // namespace

// Reads a record whose fields are known only by index; the callbacks supply key, presence, reading
// and default for each. Fields are written as they are met, so a failure can leave the target
// partly filled.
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
            // An index equal to field_count means that no key matched.
            size_t idx = field_count;
            for (size_t i = 0; i < field_count; ++i) {
                if (key_of(i) == key) {
                    idx = i;
                    break;
                }
            }
            // Unknown keys are tolerated, but the value still has to be skipped so that the reader
            // stands at the next entry.
            if (idx == field_count) return v.skip();
            // Checked before the value is read, so a repeated key never overwrites the first
            // value.
            if (seen[idx]) return v.fail_at_key(duplicate_field_message(key));
            seen[idx] = true;
            return read_field(idx, v);
        });
        if (!st) return st;
        // Runs after the whole object, since keys may come in any order. With several required
        // keys missing, the first in table order is reported.
        for (size_t i = 0; i < field_count; ++i) {
            if (seen[i]) continue;
            if (presence_of(i) == Presence::Required)
                return in.fail(missing_field_message(key_of(i)));
        }
        // A separate pass, so no default is set on a record that is about to fail. Every absent
        // field gets the call, not only those marked Defaulted.
        for (size_t i = 0; i < field_count; ++i)
            if (!seen[i]) set_default(i);
        return ok_status();
    }
    if (*k == Kind::Array) {
        size_t count = 0;
        Status st = in.read_array([&](size_t i, Reader& el) -> Result<bool> {
            // An element beyond the last field is refused here, and the reader turns the refusal
            // into its length failure.
            if (i >= field_count) return false;
            Status fs = read_field(i, el);
            if (!fs) return fs.failure();
            count = i + 1;
            return true;
        });
        if (!st) return st;
        // Fields missing at the end of an array must be Defaulted; being merely not required,
        // which is enough in an object, does not suffice here. With four fields of which only the
        // last is Defaulted, three elements pass and two fail with "invalid length 2".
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
    // FontColorMode and Custom give "variant FontColorMode::Custom", which read_record puts after
    // "struct " in its messages.
    std::string name = "variant ";
    name += enum_name;
    name += "::";
    name += type_name;
    // The positional flag is not needed, because read_record learns from peek whether the buffered
    // fields are an array or an object. All fields are Required, so a missing one fails before
    // set_default could be called; the empty callback never runs.
    return read_record(
        content, name, field_count, key_of, [](size_t) { return Presence::Required; }, read_field,
        [](size_t) {});
}

// Returns the index of the matching text, compared exactly and with case. Besides the plain string
// "left", the object {"left": null} is accepted and gives the same index.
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
        // The single entry's value must be null, as a plain variant carries no data: {"left": 1}
        // fails with "invalid type: integer `1`, expected unit".
        if (c.entries[0].second.kind != Kind::Null)
            return in.fail(invalid_type_message(describe_content(c.entries[0].second), "unit"));
        return *m;
    }
    // In text mode the reader words its own failure. The cast relies on Mode::Text being reported
    // by a TextReader alone.
    if (in.mode() == Mode::Text) return static_cast<TextReader&>(in).expected_value();
    return in.invalid_type("string or map");
}

// Reads an enumeration whose variant is named by the "type" key of an object or the first element
// of an array. The key may come after the variant's fields, so these are buffered until the tag is
// known and only then given to read_variant.
Status read_tagged(Reader& in, std::string_view name, const std::vector<std::string_view>& tags,
                   const std::function<Status(size_t, Reader&, bool)>& read_variant) {
    auto k = in.peek();
    if (!k) return k.failure();
    std::optional<size_t> tag;
    // An unknown tag fails at once, before the remaining entries are read.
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
            // The key is kept even if it was seen before; a duplicate is reported when the
            // variant's fields are read.
            rest.entries.emplace_back(key, Content{});
            return v.take_content(rest.entries.back().second);
        });
        if (!st) return st;
    } else if (*k == Kind::Array) {
        positional = true;
        rest.kind = Kind::Array;
        Status st = in.read_array([&](size_t i, Reader& el) -> Result<bool> {
            Status es = ok_status();
            // Element 0 is the tag and does not enter the buffer, so the fields move down by one:
            // ["custom", [1, 2, 3]] leaves a single item, which is field 0 of the variant.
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
    // An empty array ends up here as well and gets the same message as an object without the key.
    if (!tag) return in.fail(missing_field_message("type"));
    // The variant's fields come from the buffered rest, one level below the enumeration.
    ContentReader content(rest, 0);
    Status st = read_variant(*tag, content, positional);
    // The ContentReader's failures are bare messages, so the outer reader raises them again as its
    // own.
    if (!st) return in.fail(st.error());
    return ok_status();
}

// Shared by the integer types, which differ only in name, sign and limits. For a signed type, max
// must not exceed the largest int64_t, or the cast below would change the value.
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
                // A signed result is delivered in i whatever its sign, so the caller has one
                // member to read: 5 comes back as form Negative with i = 5.
                out.form = Number::Form::Negative;
                out.i = int64_t(n->u);
            } else {
                out = *n;
            }
            return ok_status();
        case Number::Form::Negative:
            // An unsigned target refuses every negative number, and min counts for signed targets
            // only.
            if (!is_signed || n->i < min)
                return in.fail(invalid_value_message(describe_number(*n), type_name));
            out = *n;
            return ok_status();
        // A number in floating point form is refused even when it is whole, such as 3.0, and
        // reported as a wrong type, not a wrong value.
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
    // Every failure returns before the assignment, so out keeps its old value.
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
    // Integers are accepted too: a JSON 2 is read as 2.0.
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
    // No peek is needed, since every kind is acceptable, null included.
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
    // Components go straight into out, so a failure at the third leaves the first two already
    // replaced.
    Status st = in.read_array([&](size_t i, Reader& el) -> Result<bool> {
        // Refusing a fourth element makes the reader report the excess; a short array ends
        // normally and is caught by the count below, where [1, 2] gives "invalid length 2".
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
    // Written as three plain numbers, the form that read expects.
    w.begin_array();
    for (uint8_t c : v) w.uint_value(c);
    w.end_array();
}

// Carries the actual size along with the limit: 10 and 12 give "a list of at most 10 entries, got
// 12".
std::string list_bound_text(size_t max, size_t size) {
    return "a list of at most " + uint_text(max) + " entries, got " + uint_text(size);
}

}  // namespace tvq::json
