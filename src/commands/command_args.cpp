/*
 * Looks up single arguments of a call and words the failures that the argument reader templates
 * return.
 */
#include "commands/command_args.h"

namespace tvq {

std::string invalid_args_message(std::string_view command, std::string_view key,
                                 std::string_view cause) {
    std::string m = "invalid args `";
    m += key;
    m += "` for command `";
    m += command;
    m += "`: ";
    m += cause;
    return m;
}

// The pointer refers into `args`, which must outlive it. A key present with a JSON null gives a
// valid pointer to that null, not nullptr, so callers can tell it from a missing key.
Result<const nlohmann::json*> find_arg(const CommandArgs& args, std::string_view command,
                                       std::string_view key) {
    if (args.is_binary()) {
        std::string cause = "command ";
        cause += command;
        cause += " expected a value for key ";
        cause += key;
        cause += " but the IPC call used a bytes payload";
        return Failure{invalid_args_message(command, key, cause)};
    }
    if (!args.is_object()) return static_cast<const nlohmann::json*>(nullptr);
    auto it = args.find(key);
    if (it == args.end()) return static_cast<const nlohmann::json*>(nullptr);
    return &*it;
}

namespace detail {

// Turns "invalid type: unit value, expected a string" into "invalid type: null, expected a
// string". A null nested inside an object or list keeps the reader's wording, since `value` itself
// is not null then.
std::string arg_cause(const nlohmann::json& value, const std::string& message) {
    static const std::string unit = "invalid type: unit value, ";
    if (value.is_null() && message.compare(0, unit.size(), unit) == 0)
        return "invalid type: null, " + message.substr(unit.size());
    return message;
}

std::string missing_key_cause(std::string_view command, std::string_view key) {
    std::string m = "command ";
    m += command;
    m += " missing required key ";
    m += key;
    return m;
}

}  // namespace detail

}  // namespace tvq
