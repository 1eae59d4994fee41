#pragma once

// The JSON record engine: every record of the program is read and written through it.
//
// A record is a plain struct plus a field table. The table drives four things at once: the
// value reader (a parsed nlohmann::json, e.g. a command argument), the text reader (a file's
// JSON text, with " at line L column C" on every failure), the compact writer (command
// answers) and the pretty writer (files, two-space indent). The messages are fixed texts
// ("missing field `k`", "invalid type: integer `5`, expected a string", ...), so the page and
// the stores can rely on them.
//
// Defining a record (header):
//
//     struct Frame {
//         double depth_mm = 0;
//         uint32_t count = 0;
//         bool glued = true;
//         std::optional<std::string> label;   // optional: null or missing key read as absent
//         std::vector<PanelDefinition> panels; // nested records work the same way
//     };
//     const json::RecordDef<Frame>& record_def(json::Type<Frame>);
//
// (.cpp):
//
//     const json::RecordDef<Frame>& record_def(json::Type<Frame>) {
//         static const json::RecordDef<Frame> def{"Frame", {
//             json::field("depthMm", &Frame::depth_mm),                // required
//             json::field("count", &Frame::count),                     // required u32
//             json::field("glued", &Frame::glued).or_default(true),    // defaulted
//             json::field("label", &Frame::label),                     // optional, written null
//             json::field("panels", &Frame::panels),
//         }};
//         return def;
//     }
//
// Table order is declaration order: writers emit keys in it, the positional (array) form
// follows it, and missing keys are reported in it. The name gives "struct Frame" and
// "struct Frame with 5 elements" in messages. Then:
//
//     Result<Frame> f = json::from_value<Frame>(value);          // a parsed value
//     Result<Frame> g = json::from_text<Frame>(file_text);       // a whole document
//     std::string compact = json::to_compact(f.value());
//     std::string pretty = json::to_pretty(f.value());
//
// Command arguments go through commands/command_args.h: `read_args(args, command, def)` reads
// a call's arguments as a record, each field one argument, with failures in the invalid-args
// text.
//
// Inside a larger reader, take a `json::Reader&` and call `json::read<T>(in)`; inside a
// writer, `w.member("key", value)`. An optional field left out when absent (instead of
// null) uses `.omit_when_absent()`; an optional field that may also be left off the end of
// the positional form uses `.or_default(std::nullopt)`. A field kept as any JSON value has
// the type nlohmann::json (null allowed). A field with its own rule uses
// `.read_with([](json::Reader& in, Frame& f) -> Status {...})` and
// `.write_with([](json::Writer& w, const Frame& f) {...})` (write the value only).
//
// Plain enumerations (written as a string) declare
//     const json::PlainEnumDef& enum_def(json::Type<MyEnum>);   // {"a", "b", "c"} in order
// where MyEnum's values are 0, 1, 2 in that order. Tagged enumerations (an object with
// "type") declare `const json::TaggedEnumDef<E>& tagged_def(json::Type<E>)`; see
// canvas_config.cpp (WrapMethod) for one with a variant that has fields.
//
// Ad-hoc compact answers of commands, without a record:
//
//     json::Writer w;                      // compact; json::Writer(json::Style::Pretty)
//     w.begin_object();
//     w.member("outputPath", path);        // std::string, bool, integers, double, records
//     w.member("widthPx", width_px);       // integers written plainly
//     w.member("scale", 1.0);              // doubles as 1.0 / 0.00001 / 1e16, NaN as null
//     w.key("rects");                      // a key, then any value
//     w.begin_array(); ...; w.end_array();
//     w.end_object();
//     return w.take();                     // the text; w.status() fails only past the depth
//
// Never print numbers into JSON any other way (locale); utils/numbers.h has the texts.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace tvq::json {

// Containers may nest this deep; one more level is refused with "recursion limit exceeded"
// by every reader and writer, so nothing can be stored that a later read refuses.
inline constexpr int kMaxDepth = 127;

// The value types a reader may meet.
enum class Kind { Null, Bool, Number, String, Array, Object };

// A JSON number as its text wrote it: a non-negative integer, a negative integer, or a
// number with a fraction or exponent (or an integer too large for 64 bits).
struct Number {
    enum class Form { Unsigned, Negative, Float } form = Form::Unsigned;
    uint64_t u = 0;
    int64_t i = 0;
    double f = 0;
    double as_double() const;
};

namespace detail {
struct Content;
}  // namespace detail

// How a reader sees its input: a parsed value (keys in byte order, each once), JSON text
// (keys in text order, repeats refused, positions), or the buffered fields of a tagged
// enumeration's variant.
enum class Mode { Value, Text, Content };

// A source of one JSON value at a time. Readers of records call these; they rarely need to
// be called directly.
class Reader {
  public:
    virtual ~Reader() = default;
    virtual Mode mode() const = 0;

    // The kind of the next value, without consuming it (text: a syntax error when no value
    // starts here).
    virtual Result<Kind> peek() = 0;
    virtual Status take_null() = 0;
    virtual Result<bool> take_bool() = 0;
    virtual Result<Number> take_number() = 0;
    virtual Result<std::string> take_string() = 0;
    // The whole next value as a DOM (objects sorted, a repeated key keeps its last value).
    virtual Result<nlohmann::json> take_any() = 0;
    virtual Status skip() = 0;

    // Objects: calls `entry` for each key, in the mode's order; `entry` reads the value from
    // the reader it is given (a value it leaves unread is skipped). The first failure ends it.
    using EntryFn = std::function<Status(const std::string& key, Reader& value)>;
    virtual Status read_object(const EntryFn& entry) = 0;

    // Arrays: calls `element` for each element until it answers false (wants no more); a
    // further element is then refused in the mode's way ("invalid length n, expected fewer
    // elements in array" from a value, "trailing characters" from text). `element` reads the
    // element it is given when it answers true.
    using ElementFn = std::function<Result<bool>(size_t index, Reader& element)>;
    virtual Status read_array(const ElementFn& element) = 0;

    // A failure at the current place: text readers append " at line L column C".
    virtual Failure fail(std::string message) = 0;
    // A failure about the key just read by read_object (a repeated key).
    virtual Failure fail_at_key(std::string message) { return fail(std::move(message)); }

    // "invalid type: {found}, expected {expected}" for the next value (consuming it).
    virtual Failure invalid_type(std::string_view expected) = 0;

    // The next value, buffered with its keys in this reader's order (engine internal).
    virtual Status take_content(detail::Content& out) = 0;
};

// The description of a value in messages: "unit value", "boolean `true`", "integer `5`",
// "floating point `300.0`", "string \"x\"", "sequence", "map".
std::string describe(const nlohmann::json& value);
std::string describe_number(const Number& n);
std::string describe_string(std::string_view s);

// Message helpers with the engine's exact texts.
std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);
std::string invalid_length_message(size_t n, std::string_view expected);
std::string missing_field_message(std::string_view key);
std::string duplicate_field_message(std::string_view key);
// "unknown variant `t`, expected one of `a`, `b`, `c`" (or "expected `a` or `b`").
std::string unknown_variant_message(std::string_view text,
                                    const std::vector<std::string_view>& variants);

// ---- Writing ----

enum class Style { Compact, Pretty };

// Appends JSON to a text buffer, compact or pretty (two spaces per level, one member or
// element per line, ": " after keys, "{}" and "[]" for empty containers).
class Writer {
  public:
    explicit Writer(Style style = Style::Compact) : style_(style) {}

    Style style() const { return style_; }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The key of the next member of the open object (with the separator before it).
    void key(std::string_view k);

    void null_value();
    void bool_value(bool v);
    void int_value(int64_t v);
    void uint_value(uint64_t v);
    void float_value(double v);
    void string_value(std::string_view v);
    void any_value(const nlohmann::json& v);

    // A value of any type the engine knows (records, enumerations, lists, optionals, ...).
    template <typename T>
    Writer& value(const T& v);
    template <typename T>
    Writer& member(std::string_view k, const T& v) {
        key(k);
        return value(v);
    }
    Writer& member(std::string_view k, const char* v) {
        key(k);
        string_value(v);
        return *this;
    }

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }
    // Fails when containers were nested beyond kMaxDepth (the text is then incomplete).
    Status status() const;

  private:
    void before_value();
    void newline_indent(int depth);

    Style style_;
    std::string out_;
    // One entry per open container: whether nothing was written in it yet.
    std::vector<bool> first_;
    bool after_key_ = false;
    bool too_deep_ = false;
};

// JSON string literal with the engine's escapes (\" \\ \b \t \n \f \r, \u00XX for other
// controls, everything else as UTF-8).
void append_escaped(std::string& out, std::string_view s);

// ---- Tables ----

template <typename T>
struct Type {};

enum class Presence {
    Required,   // must be present (object and positional form)
    Defaulted,  // may be missing; also at the end of the positional form
    Optional,   // std::optional: a missing key reads as absent; required in the positional form
};

template <typename R>
struct FieldDef {
    std::string_view key;
    Presence presence = Presence::Required;
    std::function<Status(Reader&, R&)> read;
    std::function<void(Writer&, const R&)> write;
    std::function<void(R&)> set_default;
    // Whether the member is left out of written forms (an absent optional with
    // omit_when_absent); empty: always written.
    std::function<bool(const R&)> omitted;
};

template <typename R>
struct RecordDef {
    std::string_view name;  // "CanvasConfig"
    std::vector<FieldDef<R>> fields;
};

// A plain enumeration: the JSON texts of its variants in order; the C++ enum's values are
// 0, 1, 2, ... in the same order.
struct PlainEnumDef {
    std::vector<std::string_view> texts;
};

// A tagged enumeration: an object with "type" and the variant's fields.
template <typename E>
struct VariantDef {
    std::string_view tag;        // "solidColor"
    std::string_view type_name;  // "SolidColor", for "struct variant WrapMethod::SolidColor"
    std::vector<FieldDef<E>> fields;
};

template <typename E>
struct TaggedEnumDef {
    std::string_view name;  // "WrapMethod"
    std::vector<VariantDef<E>> variants;
    std::function<size_t(const E&)> index_of;
    std::function<void(E&, size_t)> set_index;  // resets the value to that variant
};

template <typename T>
concept HasRecordDef = requires {
    record_def(Type<T>{});
};
template <typename T>
concept HasEnumDef = requires {
    enum_def(Type<T>{});
};
template <typename T>
concept HasTaggedDef = requires {
    tagged_def(Type<T>{});
};

// ---- Generic algorithms (json_engine.cpp) ----

namespace detail {

// Reads a record by its table into `out` (which holds the defaults of nothing: every field
// is assigned or defaulted).
Status read_record(Reader& in, std::string_view name, size_t field_count,
                   const std::function<std::string_view(size_t)>& key_of,
                   const std::function<Presence(size_t)>& presence_of,
                   const std::function<Status(size_t, Reader&)>& read_field,
                   const std::function<void(size_t)>& set_default);

Result<size_t> read_plain_enum(Reader& in, const PlainEnumDef& def);

// Reads a tagged enumeration: finds the tag, then lets `read_variant` read the variant's
// fields from a content reader (a reader over the remaining entries or elements).
Status read_tagged(
    Reader& in, std::string_view name, const std::vector<std::string_view>& tags,
    const std::function<Status(size_t variant, Reader& content, bool positional)>& read_variant);

Status read_u64_like(Reader& in, std::string_view type_name, bool is_signed, int64_t min,
                     uint64_t max, Number& out);

}  // namespace detail

// ---- Codecs: how one type is read and written ----

template <typename T, typename = void>
struct Codec;

// Reads a T from the next value.
template <typename T>
Result<T> read(Reader& in) {
    T out{};
    Status st = Codec<T>::read(in, out);
    if (!st) return st.failure();
    return out;
}

template <typename T>
Writer& Writer::value(const T& v) {
    Codec<T>::write(*this, v);
    return *this;
}

template <>
struct Codec<bool> {
    static Status read(Reader& in, bool& out);
    static void write(Writer& w, bool v) { w.bool_value(v); }
};

template <>
struct Codec<double> {
    static Status read(Reader& in, double& out);
    static void write(Writer& w, double v) { w.float_value(v); }
};

template <>
struct Codec<std::string> {
    static Status read(Reader& in, std::string& out);
    static void write(Writer& w, const std::string& v) { w.string_value(v); }
};

// Written only (answers built from views); read into std::string.
template <>
struct Codec<std::string_view> {
    static void write(Writer& w, std::string_view v) { w.string_value(v); }
};

template <>
struct Codec<nlohmann::json> {
    static Status read(Reader& in, nlohmann::json& out);
    static void write(Writer& w, const nlohmann::json& v) { w.any_value(v); }
};

template <typename I>
constexpr std::string_view integer_type_name() {
    constexpr bool s = std::is_signed_v<I>;
    if constexpr (sizeof(I) == 1)
        return s ? "i8" : "u8";
    else if constexpr (sizeof(I) == 2)
        return s ? "i16" : "u16";
    else if constexpr (sizeof(I) == 4)
        return s ? "i32" : "u32";
    else
        return s ? "i64" : "u64";
}

template <typename I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static Status read(Reader& in, I& out) {
        Number n;
        Status st = detail::read_u64_like(in, integer_type_name<I>(), std::is_signed_v<I>,
                                          int64_t(std::numeric_limits<I>::min()),
                                          uint64_t(std::numeric_limits<I>::max()), n);
        if (!st) return st;
        out = n.form == Number::Form::Unsigned ? I(n.u) : I(n.i);
        return ok_status();
    }
    static void write(Writer& w, I v) {
        if constexpr (std::is_signed_v<I>)
            w.int_value(v);
        else
            w.uint_value(v);
    }
};

// A colour triple [red, green, blue]: "an array of length 3" in messages.
using Rgb = std::array<uint8_t, 3>;

template <>
struct Codec<Rgb> {
    static Status read(Reader& in, Rgb& out);
    static void write(Writer& w, const Rgb& v);
};

template <typename T>
struct Codec<std::optional<T>> {
    static Status read(Reader& in, std::optional<T>& out) {
        auto k = in.peek();
        if (!k) return k.failure();
        if (*k == Kind::Null) {
            out.reset();
            return in.take_null();
        }
        T v{};
        Status st = Codec<T>::read(in, v);
        if (!st) return st;
        out = std::move(v);
        return ok_status();
    }
    static void write(Writer& w, const std::optional<T>& v) {
        if (v)
            Codec<T>::write(w, *v);
        else
            w.null_value();
    }
};

template <typename T>
struct Codec<std::vector<T>> {
    static Status read(Reader& in, std::vector<T>& out) {
        auto k = in.peek();
        if (!k) return k.failure();
        if (*k != Kind::Array) return in.invalid_type("a sequence");
        out.clear();
        return in.read_array([&](size_t, Reader& el) -> Result<bool> {
            T v{};
            Status st = Codec<T>::read(el, v);
            if (!st) return st.failure();
            out.push_back(std::move(v));
            return true;
        });
    }
    static void write(Writer& w, const std::vector<T>& v) {
        w.begin_array();
        for (const auto& e : v) Codec<T>::write(w, e);
        w.end_array();
    }
};

template <typename E>
struct Codec<E, std::enable_if_t<HasEnumDef<E>>> {
    static Status read(Reader& in, E& out) {
        auto r = detail::read_plain_enum(in, enum_def(Type<E>{}));
        if (!r) return r.failure();
        out = static_cast<E>(*r);
        return ok_status();
    }
    static void write(Writer& w, E v) {
        w.string_value(enum_def(Type<E>{}).texts.at(static_cast<size_t>(v)));
    }
};

// The text of a plain enumeration's value ("jpeg").
template <typename E>
std::string_view enum_text(E v) {
    return enum_def(Type<E>{}).texts.at(static_cast<size_t>(v));
}

namespace detail {

template <typename R>
Status read_fields(Reader& in, std::string_view name, const std::vector<FieldDef<R>>& fields,
                   R& out) {
    return read_record(
        in, name, fields.size(), [&](size_t i) { return fields[i].key; },
        [&](size_t i) { return fields[i].presence; },
        [&](size_t i, Reader& r) { return fields[i].read(r, out); },
        [&](size_t i) { fields[i].set_default(out); });
}

template <typename R>
void write_fields(Writer& w, const std::vector<FieldDef<R>>& fields, const R& v) {
    for (const auto& f : fields) {
        if (f.omitted && f.omitted(v)) continue;
        w.key(f.key);
        f.write(w, v);
    }
}

}  // namespace detail

template <typename R>
struct Codec<R, std::enable_if_t<HasRecordDef<R>>> {
    static Status read(Reader& in, R& out) {
        const RecordDef<R>& def = record_def(Type<R>{});
        return detail::read_fields(in, def.name, def.fields, out);
    }
    static void write(Writer& w, const R& v) {
        w.begin_object();
        detail::write_fields(w, record_def(Type<R>{}).fields, v);
        w.end_object();
    }
};

namespace detail {
Status read_variant_fields(Reader& content, bool positional, std::string_view enum_name,
                           std::string_view type_name, size_t field_count,
                           const std::function<std::string_view(size_t)>& key_of,
                           const std::function<Status(size_t, Reader&)>& read_field);
}  // namespace detail

template <typename E>
struct Codec<E, std::enable_if_t<HasTaggedDef<E>>> {
    static Status read(Reader& in, E& out) {
        const TaggedEnumDef<E>& def = tagged_def(Type<E>{});
        std::vector<std::string_view> tags;
        for (const auto& v : def.variants) tags.push_back(v.tag);
        return detail::read_tagged(
            in, def.name, tags, [&](size_t vi, Reader& content, bool positional) -> Status {
                const VariantDef<E>& var = def.variants[vi];
                E value{};
                def.set_index(value, vi);
                if (!var.fields.empty()) {
                    Status st = detail::read_variant_fields(
                        content, positional, def.name, var.type_name, var.fields.size(),
                        [&](size_t i) { return var.fields[i].key; },
                        [&](size_t i, Reader& r) { return var.fields[i].read(r, value); });
                    if (!st) return st;
                }
                out = std::move(value);
                return ok_status();
            });
    }
    static void write(Writer& w, const E& v) {
        const TaggedEnumDef<E>& def = tagged_def(Type<E>{});
        const VariantDef<E>& var = def.variants.at(def.index_of(v));
        w.begin_object();
        w.key("type");
        w.string_value(var.tag);
        detail::write_fields(w, var.fields, v);
        w.end_object();
    }
};

// ---- Field builders ----

// "a list of at most {max} entries, got {size}"
std::string list_bound_text(size_t max, size_t size);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Builds the FieldDef of a member; converts to FieldDef<R> inside a RecordDef's list.
template <typename R, typename T>
class FieldBuilder {
  public:
    FieldBuilder(std::string_view key, T R::*member) : member_(member) {
        def_.key = key;
        def_.presence = IsOptional<T>::value ? Presence::Optional : Presence::Required;
        def_.read = [member](Reader& in, R& r) { return Codec<T>::read(in, r.*member); };
        def_.write = [member](Writer& w, const R& r) { Codec<T>::write(w, r.*member); };
        def_.set_default = [member](R& r) { r.*member = T{}; };
    }

    // The key may be missing (and left off the end of the positional form); it then takes
    // this value.
    FieldBuilder& or_default(T value) {
        def_.presence = Presence::Defaulted;
        T R::*member = member_;
        def_.set_default = [member, value](R& r) { r.*member = value; };
        return *this;
    }

    // An absent optional is left out of written forms instead of being written as null.
    FieldBuilder& omit_when_absent() requires IsOptional<T>::value {
        T R::*member = member_;
        def_.omitted = [member](const R& r) { return !(r.*member).has_value(); };
        return *this;
    }

    // A list that no real job makes long: more than `n` entries are refused with "a list of at
    // most {n} entries, got {size}", so that work growing with the list stays bounded.
    FieldBuilder& at_most(size_t n) requires requires(const T& list) { list.size(); }
    {
        T R::*member = member_;
        def_.read = [read = def_.read, member, n](Reader& in, R& r) -> Status {
            if (auto st = read(in, r); !st) return st;
            if ((r.*member).size() > n) return in.fail(list_bound_text(n, (r.*member).size()));
            return ok_status();
        };
        return *this;
    }

    FieldBuilder& read_with(std::function<Status(Reader&, R&)> fn) {
        def_.read = std::move(fn);
        return *this;
    }
    FieldBuilder& write_with(std::function<void(Writer&, const R&)> fn) {
        def_.write = std::move(fn);
        return *this;
    }

    operator FieldDef<R>() const { return def_; }

  private:
    FieldDef<R> def_;
    T R::*member_;
};

// A field stored in a member: required, or Optional for a std::optional member.
template <typename R, typename T>
FieldBuilder<R, T> field(std::string_view key, T R::*member) {
    return FieldBuilder<R, T>(key, member);
}

// The fields of a record R kept in the member `part` of a larger record A, as fields of A: one
// table shared by several records that each hold it.
template <typename A, typename R>
std::vector<FieldDef<A>> member_fields(R A::*part, const std::vector<FieldDef<R>>& fields) {
    std::vector<FieldDef<A>> out;
    out.reserve(fields.size());
    for (const FieldDef<R>& f : fields) {
        FieldDef<A> g;
        g.key = f.key;
        g.presence = f.presence;
        g.read = [read = f.read, part](Reader& in, A& a) { return read(in, a.*part); };
        g.write = [write = f.write, part](Writer& w, const A& a) { write(w, a.*part); };
        g.set_default = [set = f.set_default, part](A& a) { set(a.*part); };
        if (f.omitted) {
            g.omitted = [omitted = f.omitted, part](const A& a) { return omitted(a.*part); };
        }
        out.push_back(std::move(g));
    }
    return out;
}

// A table made of pieces in their order: fields, and lists of fields such as member_fields'.
template <typename R, typename... Pieces>
std::vector<FieldDef<R>> fields(Pieces&&... pieces) {
    std::vector<FieldDef<R>> out;
    auto add = [&out](auto&& piece) {
        if constexpr (requires { piece.begin(); }) {
            for (const FieldDef<R>& f : piece) out.push_back(f);
        } else {
            out.push_back(FieldDef<R>(piece));
        }
    };
    (add(std::forward<Pieces>(pieces)), ...);
    return out;
}

// ---- Entry points ----

template <typename T>
std::string to_compact(const T& v) {
    Writer w(Style::Compact);
    w.value(v);
    return w.take();
}

template <typename T>
std::string to_pretty(const T& v) {
    Writer w(Style::Pretty);
    w.value(v);
    return w.take();
}

// A reader over a parsed value (a command argument, or a record the page sent). Depth counts
// from `depth` (the nesting of the value inside its document; 0 for a top-level value).
class ValueReader : public Reader {
  public:
    explicit ValueReader(const nlohmann::json& value, int depth = 0)
        : value_(&value), depth_(depth) {}
    Mode mode() const override { return Mode::Value; }
    Result<Kind> peek() override;
    Status take_null() override;
    Result<bool> take_bool() override;
    Result<Number> take_number() override;
    Result<std::string> take_string() override;
    Result<nlohmann::json> take_any() override;
    Status skip() override;
    Status read_object(const EntryFn& entry) override;
    Status read_array(const ElementFn& element) override;
    Failure fail(std::string message) override { return Failure{std::move(message)}; }
    Failure invalid_type(std::string_view expected) override;
    Status take_content(detail::Content& out) override;

  private:
    const nlohmann::json* value_;
    int depth_;
};

// A reader over JSON text. It starts at the beginning of the text and stands behind each
// value it read; `finish` then checks that only whitespace follows.
class TextReader : public Reader {
  public:
    explicit TextReader(std::string_view text) : text_(text) {}
    Mode mode() const override { return Mode::Text; }
    Result<Kind> peek() override;
    Status take_null() override;
    Result<bool> take_bool() override;
    Result<Number> take_number() override;
    Result<std::string> take_string() override;
    Result<nlohmann::json> take_any() override;
    Status skip() override;
    Status read_object(const EntryFn& entry) override;
    Status read_array(const ElementFn& element) override;
    Failure fail(std::string message) override;
    Failure fail_at_key(std::string message) override;
    Failure invalid_type(std::string_view expected) override;
    Status take_content(detail::Content& out) override;

    // "trailing characters" unless only whitespace remains.
    Status finish();
    size_t offset() const { return index_; }

    // The text reader's "expected value" for the value ahead (a plain enumeration given as
    // neither a string nor an object).
    Failure expected_value() { return error_peek("expected value"); }

  private:
    Failure error_at(size_t index, std::string message);
    Failure error_here(std::string message) { return error_at(index_, std::move(message)); }
    Failure error_peek(std::string message) {
        return error_at(std::min(text_.size(), index_ + 1), std::move(message));
    }
    int peek_byte();  // after whitespace; -1 at the end
    Status parse_ident(std::string_view rest);
    Result<std::string> parse_string();
    Status enter();
    void leave() { --depth_; }

    std::string_view text_;
    size_t index_ = 0;
    size_t key_end_ = 0;
    int depth_ = 0;
};

// Reads a T from a parsed value.
template <typename T>
Result<T> from_value(const nlohmann::json& value) {
    ValueReader in(value);
    return read<T>(in);
}

// Reads a T from a whole JSON document (nothing but whitespace may follow it).
template <typename T>
Result<T> from_text(std::string_view text) {
    TextReader in(text);
    auto r = read<T>(in);
    if (!r) return r;
    Status end = in.finish();
    if (!end) return end.failure();
    return r;
}

}  // namespace tvq::json
