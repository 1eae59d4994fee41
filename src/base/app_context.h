#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tvq {

inline constexpr std::string_view kAppIdentifier = "com.tolvance.desktop";

// Cancel flag shared by the canvas, batch and multi-panel exports.
struct ExportControl {
    std::atomic<bool> cancel{false};
};

// Image paths that arrived before the page asked for them. Pending (a list) until the page
// first takes them, ready (no list) from then on: later paths go to the page as events.
struct OpenFilesState {
    std::mutex mutex;
    std::optional<std::vector<std::string>> pending{std::in_place};
};

// The last menu language the page asked for; any text, "de" until the first request.
struct AppLang {
    std::mutex mutex;
    std::string lang = "de";
};

// What the core needs of the application around it. The desktop host gives the real one;
// tests give a fake with temporary folders and a recording emitter.
class AppContext {
  public:
    virtual ~AppContext() = default;

    // The user's data home (XDG_DATA_HOME or HOME/.local/share) and config home, not joined
    // with the application identifier. Fails when neither can be found.
    virtual Result<std::filesystem::path> data_home() const = 0;
    virtual Result<std::filesystem::path> config_home() const = 0;

    // Delivers an event with a compact JSON payload to the page; safe from any thread.
    virtual Status emit(std::string_view event, std::string_view payload_json) = 0;

    // The native menu, which only the desktop host has; called on the thread that delivers the
    // command. Rebuilds and installs the menu in a language ("en" English, else German).
    virtual void install_menu(std::string_view /*lang*/) {}
    // Sets the mark of the check item with this id; unknown ids change nothing.
    virtual void set_menu_check(std::string_view /*id*/, bool /*checked*/) {}

    ExportControl& export_control() { return export_control_; }
    OpenFilesState& open_files() { return open_files_; }
    AppLang& app_lang() { return app_lang_; }

  private:
    ExportControl export_control_;
    OpenFilesState open_files_;
    AppLang app_lang_;
};

}  // namespace tvq
