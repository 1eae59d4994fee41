#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.h"
#include "records/json_engine.h"

namespace tvq {

// "invalid args `{key}` for command `{command}`: {cause}"
std::string invalid_args_message(std::string_view command, std::string_view key,
                                 std::string_view cause);

// The value under `key` of a call's arguments: none when the key is missing or the arguments
// are not an object; a failure (the invalid-args text) for a raw bytes payload.
Result<const nlohmann::json*> find_arg(const CommandArgs& args, std::string_view command,
                                       std::string_view key);

// A command reads its arguments as one record by the record's field table (declared as any
// record's is, see records/json_engine.h), each field one argument, in the table's order and
// stopping at the first that fails. A required field's missing key fails with the missing-key
// text; an optional or defaulted field's missing key or null takes its default; a refused
// value gives the reader's message. All inside the invalid-args text.
template <typename R>
Result<R> read_args(const CommandArgs& args, std::string_view command,
                    const json::RecordDef<R>& def);

// An argument read so that a malformed value fails the call, and then left: what it would set
// comes from elsewhere.
template <typename R, typename T>
json::FieldDef<R> checked_only_arg(std::string_view key) {
    json::FieldDef<R> f;
    f.key = key;
    f.presence = json::Presence::Optional;
    f.read = [](json::Reader& in, R&) {
        T unused{};
        return json::Codec<T>::read(in, unused);
    };
    f.write = [](json::Writer& w, const R&) { w.null_value(); };
    f.set_default = [](R&) {};
    return f;
}

// A command that takes one argument may read it alone with the readers below.

// Reads a required argument with `reader` (nlohmann::json -> Result<T>); a missing key fails
// with "command {command} missing required key {key}", a refused value with the reader's
// message; both inside the invalid-args text. A null value is described as "null".
template <typename Fn>
auto read_required_arg(const CommandArgs& args, std::string_view command, std::string_view key,
                       Fn&& reader) -> decltype(reader(args));

// Reads an optional argument with `reader` (nlohmann::json -> Result<T>): a missing key or
// null gives none.
template <typename T, typename Fn>
Result<std::optional<T>> read_optional_arg(const CommandArgs& args, std::string_view command,
                                           std::string_view key, Fn&& reader);

// The same with the engine's reader of T (records, enumerations, integers, texts, lists).
template <typename T>
Result<T> required_arg(const CommandArgs& args, std::string_view command, std::string_view key);
template <typename T>
Result<std::optional<T>> optional_arg(const CommandArgs& args, std::string_view command,
                                      std::string_view key);

// ---- implementation ----

namespace detail {
// A reader's message for a top-level null names it "null" rather than "unit value".
std::string arg_cause(const nlohmann::json& value, const std::string& message);
std::string missing_key_cause(std::string_view command, std::string_view key);
}  // namespace detail

template <typename Fn>
auto read_required_arg(const CommandArgs& args, std::string_view command, std::string_view key,
                       Fn&& reader) -> decltype(reader(args)) {
    auto found = find_arg(args, command, key);
    if (!found) return found.failure();
    if (*found == nullptr)
        return Failure{invalid_args_message(command, key, detail::missing_key_cause(command, key))};
    auto r = reader(**found);
    if (!r)
        return Failure{invalid_args_message(command, key, detail::arg_cause(**found, r.error()))};
    return r;
}

template <typename T, typename Fn>
Result<std::optional<T>> read_optional_arg(const CommandArgs& args, std::string_view command,
                                           std::string_view key, Fn&& reader) {
    auto found = find_arg(args, command, key);
    if (!found) return found.failure();
    if (*found == nullptr || (*found)->is_null()) return std::optional<T>{};
    Result<T> r = reader(**found);
    if (!r) return Failure{invalid_args_message(command, key, r.error())};
    return std::optional<T>(std::move(r.value()));
}

template <typename T>
Result<T> required_arg(const CommandArgs& args, std::string_view command, std::string_view key) {
    return read_required_arg(args, command, key,
                             [](const nlohmann::json& v) { return json::from_value<T>(v); });
}

template <typename T>
Result<std::optional<T>> optional_arg(const CommandArgs& args, std::string_view command,
                                      std::string_view key) {
    return read_optional_arg<T>(args, command, key,
                                [](const nlohmann::json& v) { return json::from_value<T>(v); });
}

template <typename R>
Result<R> read_args(const CommandArgs& args, std::string_view command,
                    const json::RecordDef<R>& def) {
    R out{};
    for (const json::FieldDef<R>& field : def.fields) {
        auto found = find_arg(args, command, field.key);
        if (!found) return found.failure();
        const nlohmann::json* value = *found;
        const bool required = field.presence == json::Presence::Required;
        if (value == nullptr || (value->is_null() && !required)) {
            if (required) {
                return Failure{invalid_args_message(command, field.key,
                                                    detail::missing_key_cause(command, field.key))};
            }
            field.set_default(out);
            continue;
        }
        json::ValueReader in(*value);
        if (Status read = field.read(in, out); !read) {
            return Failure{
                invalid_args_message(command, field.key, detail::arg_cause(*value, read.error()))};
        }
    }
    return out;
}

}  // namespace tvq
