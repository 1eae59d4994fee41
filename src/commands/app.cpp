#include "commands/app.h"

#include "commands/command_families.h"

namespace tvq {
namespace {

CommandSpec immediate(std::string name,
                      std::function<CommandAnswer(AppContext&, const CommandArgs&)> handler,
                      CommandKind kind = CommandKind::Immediate) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.handler = std::move(handler);
    return spec;
}

}  // namespace

void register_app_commands(std::vector<CommandSpec>& table) {
    // Ignores whatever payload the call carries.
    table.push_back(immediate("ping", [](AppContext&, const CommandArgs&) -> CommandAnswer {
        return JsonText(R"("pong")");
    }));
    table.push_back(immediate(
        "get_app_info",
        [](AppContext&, const CommandArgs&) -> CommandAnswer {
            return JsonText(R"({"version":"26.0.7","buildNumber":559,"buildDate":"2026-12-17"})");
        },
        CommandKind::DispatcherBody));
}

}  // namespace tvq
