/*
 * Decides from fixed lists which service commands the page may call and which addresses may be
 * opened. is_granted takes a command key apart and looks up its two halves in the grant table,
 * while opener_allows judges an address by its beginning and its characters. Neither keeps state,
 * so they can be called in any order. A grant says only that a call may be made;
 * serve_page_service still decides whether it is answered.
 */
#include "host/permissions.h"

#include <algorithm>
#include <array>
#include <string>

namespace tvq::host {

namespace {

// Neither member owns its data. The names are string literals, and the command list refers to an
// array that lives as long as the entry it was written in, so entries belong directly in the table
// and should not be copied out of a temporary one.
struct ServiceGrant {
    std::string_view service;
    std::initializer_list<std::string_view> commands;
};

// The default sets of the core services, the dialog, file-system and opener services, and the
// window's fullscreen setter. Window-state commands are not granted: the program keeps the
// geometry itself.
const ServiceGrant kGrant[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "framework_version", "version"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title",
      "set_fullscreen",
      "set_theme"}},
};

}  // namespace

// Both halves must match exactly, including case. "plugin:dialog|open" loses its prefix, is cut at
// the bar into "dialog" and "open", and is then found in the "dialog" entry.
bool is_granted(std::string_view command_key, std::string_view window_label) {
    if (window_label != kMainWindowLabel) return false;
    constexpr std::string_view prefix = "plugin:";
    if (!command_key.starts_with(prefix)) return false;
    command_key.remove_prefix(prefix.size());
    // The cut is at the first bar. A further one stays in the command, so "dialog|open|x" looks
    // for "open|x" and is refused.
    const auto bar = command_key.find('|');
    if (bar == std::string_view::npos) return false;
    const std::string_view service = command_key.substr(0, bar);
    const std::string_view command = command_key.substr(bar + 1);
    for (const auto& grant : kGrant) {
        if (grant.service != service) continue;
        // The first entry for a service settles the answer, so all its commands must stand in one
        // entry; a second entry of the same name would never be reached.
        return std::find(grant.commands.begin(), grant.commands.end(), command) !=
               grant.commands.end();
    }
    return false;
}

bool opener_allows(std::string_view url) {
    constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://", "https://"};
    const bool scheme_ok = std::any_of(kSchemes.begin(), kSchemes.end(),
                                       [&](std::string_view s) { return url.starts_with(s); });
    if (!scheme_ok) return false;
    // A space or control character has no place in an address and could split it into two
    // arguments of the handler.
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and pass for a control
        // character; the cast keeps it at 195.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::string refusal_text(std::string_view command_key) {
    return std::string(command_key) + " not allowed";
}

}  // namespace tvq::host
