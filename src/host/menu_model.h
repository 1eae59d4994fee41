#pragma once

// The native menu as data: five submenus in two languages with the same ids, shortcuts and
// initial check marks. The GTK menu bar is built from it.

#include <string>
#include <string_view>
#include <vector>

namespace tvq::host {

enum class MenuEntryKind { Item, Check, Predefined, Separator, Submenu };

// The toolkit's standard items, which act by themselves and carry no id of the program.
enum class Predefined { None, Quit, Minimize, Maximize, Cut, Copy, Paste, SelectAll };

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Separator;
    std::string id;        // items and check items
    std::string label;     // with "_" before the mnemonic letter for predefined defaults
    std::string shortcut;  // accelerator notation, "CmdOrCtrl" for Control; may be empty
    bool checked = false;  // check items: the initial mark
    Predefined predefined = Predefined::None;
    std::vector<MenuEntry> entries;  // submenus
};

struct MenuModel {
    std::vector<MenuEntry> submenus;  // File, Edit, View, Window, Help
};

// English for exactly "en", German for every other text.
MenuModel menu_model_for_language(std::string_view lang);

// "CmdOrCtrl+Shift+Z" -> "<Control><Shift>z" for gtk_accelerator_parse; "" when the text
// names no key.
std::string gtk_accelerator_from_shortcut(std::string_view shortcut);

}  // namespace tvq::host
