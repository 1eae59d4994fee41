#pragma once

// The native menu as data: five submenus in two languages with the same ids, shortcuts and
// initial check marks. The GTK menu bar is built from it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvq::host {

enum class MenuEntryKind { Item, Check, Predefined, Separator, Submenu };

// The toolkit's standard items, which act by themselves and carry no id of the program.
enum class Predefined { None, Quit, Minimize, Maximize, Cut, Copy, Paste, SelectAll };

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Separator;
    std::string id;              // items and check items
    std::string label;           // with "_" before the mnemonic letter for predefined defaults
    bool toolkit_label = false;  // predefined: `label` is the toolkit's own, to be translated
    std::string shortcut;        // accelerator notation, "CmdOrCtrl" for Control; may be empty
    bool checked = false;        // check items: the initial mark
    Predefined predefined = Predefined::None;
    std::vector<MenuEntry> entries;  // submenus
};

struct MenuModel {
    std::vector<MenuEntry> submenus;  // File, Edit, View, Window, Help
};

// English for exactly "en", German for every other text.
MenuModel menu_model_for_language(std::string_view lang);

// Whether choosing the item with this id asks the page for its action ("menu-action"); the
// full-screen and help items are handled by the program itself, unknown ids by nobody.
bool is_page_menu_action(std::string_view id);

// The page a Help item opens under the product site's base address: the user guide in German
// for exactly "de" and in English for every other language; nothing for any other id.
std::optional<std::string> help_page_url(std::string_view id, std::string_view lang,
                                         std::string_view base);

// The menu's shortcuts that a text field or an editor of the page uses for itself too (the
// editing keys, Backspace, the collage editor's Ctrl+D): the window hands these keys to the
// page first, and the menu acts only on those the page leaves unused.
std::span<const std::string_view> shortcuts_the_page_takes_first();

// The translation of `key` in a GNU message catalogue (the bytes of a .mo file), where a
// context is written before the text with a "\x04" between; nothing when the catalogue does
// not hold it or is not one. The toolkit's own labels are read from its catalogue this way, in
// the menu's language whatever the process's locale and LANGUAGE say.
std::optional<std::string> catalogue_text(std::string_view catalogue, std::string_view key);

// "CmdOrCtrl+Shift+Z" -> "<Control><Shift>z" for gtk_accelerator_parse; "" when the text
// names no key.
std::string gtk_accelerator_from_shortcut(std::string_view shortcut);

}  // namespace tvq::host
