/*
 * Builds the menu as plain data and answers the questions its users ask about it, without touching
 * the toolkit. Small helpers make one entry each, and menu_model_for_language nests them into
 * submenus with the texts of one language. The ids given there tie the rest together:
 * is_page_menu_action and help_page_url sort a chosen id by who acts on it. Shortcuts keep one
 * notation throughout, which gtk_accelerator_from_shortcut turns into GTK's. catalogue_text serves
 * the predefined entries that carry the toolkit's own label. The functions keep no state between
 * calls, so they can be called in any order.
 */
#include "host/menu_model.h"

#include <cstdint>
#include <utility>

namespace tvq::host {

namespace {

MenuEntry item(std::string id, std::string label, std::string shortcut = {}) {
    MenuEntry e;
    e.kind = MenuEntryKind::Item;
    e.id = std::move(id);
    e.label = std::move(label);
    e.shortcut = std::move(shortcut);
    return e;
}

// Starts from a plain item and changes only the kind and the mark, so a field added to item()
// reaches check items as well.
MenuEntry check(std::string id, std::string label, std::string shortcut, bool checked) {
    MenuEntry e = item(std::move(id), std::move(label), std::move(shortcut));
    e.kind = MenuEntryKind::Check;
    e.checked = checked;
    return e;
}

// The toolkit's own label and shortcut unless the menu gives a label.
MenuEntry predefined(Predefined which, std::string label = {}) {
    MenuEntry e;
    e.kind = MenuEntryKind::Predefined;
    e.predefined = which;
    // The shortcut is set whether or not the menu gives its own label. Quit and Maximize fall to
    // the default case and have none.
    switch (which) {
        case Predefined::Cut:
            e.shortcut = "CmdOrCtrl+X";
            break;
        case Predefined::Copy:
            e.shortcut = "CmdOrCtrl+C";
            break;
        case Predefined::Paste:
            e.shortcut = "CmdOrCtrl+V";
            break;
        case Predefined::SelectAll:
            e.shortcut = "CmdOrCtrl+A";
            break;
        case Predefined::Minimize:
            e.shortcut = "CmdOrCtrl+M";
            break;
        default:
            break;
    }
    // The flag decides whether the label is translated later. A label given by the menu is already
    // in the right language and leaves it false: Quit with "Tolvance beenden" is shown as given,
    // while Cut without a label becomes "Cu_t" with the flag set. These texts are also the lookup
    // keys in the toolkit's catalogue, so a changed letter or underscore would lose the
    // translation.
    if (label.empty()) {
        e.toolkit_label = true;
        switch (which) {
            case Predefined::Cut:
                label = "Cu_t";
                break;
            case Predefined::Copy:
                label = "_Copy";
                break;
            case Predefined::Paste:
                label = "_Paste";
                break;
            case Predefined::SelectAll:
                label = "Select _All";
                break;
            case Predefined::Quit:
                label = "_Quit";
                break;
            case Predefined::Minimize:
                label = "_Minimize";
                break;
            case Predefined::Maximize:
                label = "Ma_ximize";
                break;
            case Predefined::None:
                break;
        }
    }
    e.label = std::move(label);
    return e;
}

// A default MenuEntry already has the kind Separator.
MenuEntry separator() {
    return MenuEntry{};
}

MenuEntry submenu(std::string title, std::vector<MenuEntry> entries) {
    MenuEntry e;
    e.kind = MenuEntryKind::Submenu;
    e.label = std::move(title);
    e.entries = std::move(entries);
    return e;
}

}  // namespace

MenuModel menu_model_for_language(std::string_view lang) {
    const bool en = lang == "en";
    // Picks one of two texts, German first. Both stand side by side at each entry, so the ids and
    // shortcuts around them cannot differ between the languages.
    auto t = [en](const char* de, const char* english) { return std::string(en ? english : de); };

    MenuModel m;
    m.submenus.push_back(submenu(
        t("Datei", "File"),
        {item("open_image", t("Bilder öffnen…", "Open Images…"), "CmdOrCtrl+O"), separator(),
         item("remove_image", t("Bild entfernen", "Remove Image"), "Backspace"),
         item("clear_all", t("Alle Bilder entfernen", "Remove All Images"), "CmdOrCtrl+D"),
         separator(), item("export", t("Exportieren", "Export"), "CmdOrCtrl+E"), separator(),
         item("settings", t("Einstellungen…", "Settings…"), "CmdOrCtrl+,"), separator(),
         predefined(Predefined::Quit, t("Tolvance beenden", "Quit Tolvance"))}));

    // Undo and Redo are items with ids, which go to the page as actions. Cut, Copy, Paste and
    // Select All are predefined, carry no id and act on the web view directly.
    m.submenus.push_back(
        submenu(t("Bearbeiten", "Edit"),
                {item("undo", t("Widerrufen", "Undo"), "CmdOrCtrl+Z"),
                 item("redo", t("Wiederholen", "Redo"), "CmdOrCtrl+Shift+Z"), separator(),
                 predefined(Predefined::Cut), predefined(Predefined::Copy),
                 predefined(Predefined::Paste), predefined(Predefined::SelectAll)}));

    // Built apart so that it can be moved into the View submenu below. These are independent check
    // items, not a radio group: marking one does not clear another, so a change of grid size needs
    // a call of set_menu_check for the old id and one for the new. Only "grid_5" starts marked.
    // The number in an inch id is the label's millimetres rounded: 12.7 mm gives "grid_in_13".
    MenuEntry grid =
        submenu(t("Rastergrösse", "Grid Size"),
                {check("grid_1", "1 mm", "", false), check("grid_2", "2 mm", "", false),
                 check("grid_5", "5 mm", "", true), check("grid_10", "10 mm", "", false),
                 check("grid_20", "20 mm", "", false), check("grid_50", "50 mm", "", false),
                 separator(), check("grid_in_3", "\u215B\u2033 (3.2 mm)", "", false),
                 check("grid_in_6", "\u00BC\u2033 (6.4 mm)", "", false),
                 check("grid_in_13", "\u00BD\u2033 (12.7 mm)", "", false),
                 check("grid_in_25", "1\u2033 (25.4 mm)", "", false),
                 check("grid_in_51", "2\u2033 (50.8 mm)", "", false)});

    m.submenus.push_back(submenu(
        t("Ansicht", "View"),
        {item("mode_single", t("Einzelbild", "Single Image"), "CmdOrCtrl+1"),
         item("mode_multipanel", t("Mehrteilig", "Multi-Panel"), "CmdOrCtrl+2"),
         item("mode_collage", "Collage", "CmdOrCtrl+3"), separator(),
         item("view_source", t("Quellbild", "Source Image"), "CmdOrCtrl+8"),
         item("view_print", t("Druckvorschau", "Print Preview"), "CmdOrCtrl+9"),
         item("view_assembly", t("Montage", "Assembly"), "CmdOrCtrl+0"), separator(),
         check("toggle_grid", t("Raster einblenden", "Show Grid"), "CmdOrCtrl+R", false),
         std::move(grid),
         check("snap_grid", t("Am Raster einrasten", "Snap to Grid"), "CmdOrCtrl+Alt+G", true),
         check("snap_edges", t("An Kanten einrasten", "Snap to Edges"), "CmdOrCtrl+U", true),
         separator(),
         item("toggle_sidebar", t("Seitenleiste ein-/ausblenden", "Toggle Sidebar"),
              "CmdOrCtrl+B")}));

    // Minimize and Maximize get labels here, so the toolkit's catalogue is not asked for them.
    // Fullscreen is an ordinary item with an id, which on_menu_event handles in the program.
    m.submenus.push_back(
        submenu(t("Fenster", "Window"),
                {predefined(Predefined::Minimize, t("Minimieren", "Minimize")),
                 predefined(Predefined::Maximize, t("Vergrössern", "Maximize")), separator(),
                 item("fullscreen", t("Vollbild", "Fullscreen"), "CmdOrCtrl+Shift+F")}));

    m.submenus.push_back(
        submenu(t("Hilfe", "Help"), {item("help_guide", t("Benutzeranleitung", "User Guide")),
                                     item("help_faq", t("Hilfe & FAQ", "Help & FAQ")), separator(),
                                     item("help_website", "Website"), separator(),
                                     item("about", t("Über Tolvance", "About Tolvance"))}));
    return m;
}

bool is_page_menu_action(std::string_view id) {
    // An id added to the menu must be added here too if the page is to act on it; otherwise
    // on_menu_event finds no taker and the choice does nothing. "fullscreen" and the help ids are
    // left out on purpose, as they are handled after this test fails.
    static constexpr std::string_view kForwarded[] = {
        "open_image",    "remove_image",   "clear_all",
        "export",        "settings",       "undo",
        "redo",          "mode_single",    "mode_multipanel",
        "mode_collage",  "view_source",    "view_print",
        "view_assembly", "toggle_grid",    "snap_grid",
        "snap_edges",    "toggle_sidebar", "grid_1",
        "grid_2",        "grid_5",         "grid_10",
        "grid_20",       "grid_50",        "grid_in_3",
        "grid_in_6",     "grid_in_13",     "grid_in_25",
        "grid_in_51",    "about"};
    for (auto f : kForwarded) {
        if (f == id) return true;
    }
    return false;
}

std::span<const std::string_view> shortcuts_the_page_takes_first() {
    // Static, so the returned span stays valid after the call. Modifiers are compared exactly by
    // the key handler, which is why "CmdOrCtrl+Shift+Z" needs its own entry beside "CmdOrCtrl+Z".
    // An entry must name the same key as the menu's shortcut.
    static constexpr std::string_view kPageFirst[] = {
        "Backspace",   "CmdOrCtrl+A", "CmdOrCtrl+C",       "CmdOrCtrl+V",
        "CmdOrCtrl+X", "CmdOrCtrl+Z", "CmdOrCtrl+Shift+Z", "CmdOrCtrl+D"};
    return kPageFirst;
}

std::optional<std::string> help_page_url(std::string_view id, std::string_view lang,
                                         std::string_view base) {
    // The paths below begin with "/", so `base` has to come without a trailing slash. The FAQ and
    // the website have one address for every language; only the guide looks at `lang`.
    std::string url(base);
    if (id == "help_guide") return url + (lang == "de" ? "/anleitung.html" : "/en/guide.html");
    if (id == "help_faq") return url + "/hilfe.html";
    if (id == "help_website") return url;
    return std::nullopt;
}

// Walks the table of original texts from the start and takes the translation with the same index.
// Every number and string is checked against the file's size before it is read, so a truncated or
// damaged catalogue ends in nothing instead of a read past its end.
std::optional<std::string> catalogue_text(std::string_view catalogue, std::string_view key) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(catalogue.data());
    const size_t size = catalogue.size();
    // The header fields used here end at byte 20: the magic number at 0, the count at 8 and the
    // two table offsets at 12 and 16. This test also lets little(0) and big(0) read without a
    // check of their own.
    if (size < 20) return std::nullopt;
    // The magic number tells the byte order of every number after it.
    const auto little = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    const auto big = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
               uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
    };
    constexpr uint32_t kMagic = 0x950412de;
    const bool le = little(0) == kMagic;
    if (!le && big(0) != kMagic) return std::nullopt;
    // `at` is 64 bits wide so that a large 32-bit offset plus an index cannot wrap round and pass
    // the test.
    const auto number = [&](uint64_t at) -> std::optional<uint32_t> {
        if (at + 4 > size) return std::nullopt;
        return le ? little(size_t(at)) : big(size_t(at));
    };
    // A string of the table at `table`, entry `i`: its length and offset, inside the file.
    const auto text = [&](uint32_t table, uint32_t i) -> std::optional<std::string_view> {
        // Each table entry is 8 bytes, the length and then the offset. With the table at 28, entry
        // 1 has its length at 36 and its offset at 40.
        const auto length = number(uint64_t(table) + 8ull * i);
        const auto offset = number(uint64_t(table) + 8ull * i + 4);
        if (!length || !offset || uint64_t(*offset) + *length > size) return std::nullopt;
        return catalogue.substr(*offset, *length);
    };
    const auto count = number(8), originals = number(12), translations = number(16);
    if (!count || !originals || !translations) return std::nullopt;
    // The count comes from the file and may be far too large; the loop still ends, because text()
    // returns nothing once an entry lies outside the file.
    for (uint32_t i = 0; i < *count; ++i) {
        const auto original = text(*originals, i);
        if (!original) return std::nullopt;
        // A plural entry holds its plural form after a NUL; the singular is what is looked up.
        if (original->substr(0, original->find('\0')) != key) continue;
        const auto translation = text(*translations, i);
        // An empty translation counts as none, so the caller can fall back to the original text
        // instead of showing a blank label.
        if (!translation || translation->empty()) return std::nullopt;
        // Of several plural forms, separated by NUL, the first is returned. Without a NUL, find
        // gives npos and the whole text is kept.
        return std::string(translation->substr(0, translation->find('\0')));
    }
    return std::nullopt;
}

// Cuts the text at each "+" and turns modifiers into GTK's bracketed names; the last part is the
// key. "CmdOrCtrl+Shift+Z" gives "<Control>", then "<Shift>", then the key "Z", together
// "<Control><Shift>z".
std::string gtk_accelerator_from_shortcut(std::string_view shortcut) {
    std::string out;
    std::string key;
    while (!shortcut.empty()) {
        // "+" separates the parts, except as the key itself ("CmdOrCtrl++").
        auto plus = shortcut.find('+', 1);
        // The search for "+" began at position 1, so a part is never empty. "CmdOrCtrl++" splits
        // into "CmdOrCtrl" and "+", and the result is "<Control>plus".
        std::string_view part = shortcut.substr(0, plus);
        shortcut = plus == std::string_view::npos ? std::string_view{} : shortcut.substr(plus + 1);
        if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" ||
            part == "Control") {
            out += "<Control>";
        } else if (part == "Shift") {
            out += "<Shift>";
        } else if (part == "Alt" || part == "Option") {
            out += "<Alt>";
        } else if (part == "Super" || part == "Meta") {
            out += "<Super>";
        } else if (!shortcut.empty()) {
            return {};  // an unknown modifier
        } else {
            key = part;
        }
    }
    // Only modifiers were named, as in "Ctrl" or "Ctrl+".
    if (key.empty()) return {};
    if (key.size() == 1) {
        const char c = key[0];
        // A capital letter does not imply Shift: "CmdOrCtrl+Z" becomes "<Control>z", and Shift has
        // to be written out.
        if (c >= 'A' && c <= 'Z') return out + static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return out + key;
        // GTK knows punctuation keys by name, not by character. A sign missing here gives "", and
        // the menu item is then left without a shortcut.
        switch (c) {
            case ',':
                return out + "comma";
            case '.':
                return out + "period";
            case '+':
                return out + "plus";
            case '-':
                return out + "minus";
            case '=':
                return out + "equal";
            default:
                return {};
        }
    }
    if (key == "Backspace") return out + "BackSpace";
    if (key == "Delete") return out + "Delete";
    if (key == "Enter" || key == "Return") return out + "Return";
    if (key == "Escape" || key == "Esc") return out + "Escape";
    if (key == "Space") return out + "space";
    if (key == "Tab") return out + "Tab";
    // Function keys: "F" followed by digits only, so "F11" passes and "F1x" does not.
    if (key.size() >= 2 && key[0] == 'F' &&
        key.find_first_not_of("0123456789", 1) == std::string::npos)
        return out + key;
    return {};
}

}  // namespace tvq::host
