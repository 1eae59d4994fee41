/*
 * Checks the translation of shortcuts into GTK accelerators, the lookup of texts in a compiled
 * message catalogue, and the menu built for a language together with where its entries lead. The
 * catalogue tests run on bytes assembled in memory, so no installed translation is needed. The
 * model tests walk the nested menu through flatten, which turns it into one list of pointers, and
 * compare or count over that list. Some expected counts depend on each other, so adding or
 * removing a menu entry touches more than one test.
 */
#include "host/menu_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tvq::host {
namespace {

// An empty result stands for a shortcut that cannot be translated: no key after the modifiers, an
// unknown modifier, or an unknown key name. In "CmdOrCtrl++" the first plus separates and the
// second is the key, so it gives "<Control>plus", while "CmdOrCtrl+" has no key left and gives "".
TEST(MenuShortcut, AcceleratorNotationToGtk) {
    struct Case {
        const char* shortcut;
        const char* gtk;
    };
    for (const Case& c :
         {Case{"CmdOrCtrl+O", "<Control>o"}, Case{"CmdOrCtrl+,", "<Control>comma"},
          Case{"CmdOrCtrl+Shift+Z", "<Control><Shift>z"},
          Case{"CmdOrCtrl+Alt+G", "<Control><Alt>g"}, Case{"Backspace", "BackSpace"},
          Case{"CmdOrCtrl+0", "<Control>0"}, Case{"CmdOrCtrl++", "<Control>plus"},
          Case{"F11", "F11"}, Case{"", ""}, Case{"CmdOrCtrl+", ""}, Case{"Hyper+X", ""},
          Case{"CmdOrCtrl+Nope", ""}, Case{"CmdOrCtrl+§", ""}}) {
        EXPECT_EQ(gtk_accelerator_from_shortcut(c.shortcut), c.gtk) << c.shortcut;
    }
}

// Appends each entry before its children, so equal menus give equal positions in the list. The
// pointers refer into the model's own vectors: the caller must keep the model alive and unchanged
// while using them.
void flatten(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& out) {
    for (const auto& e : entries) {
        out.push_back(&e);
        flatten(e.entries, out);
    }
}

// A message catalogue as msgfmt writes one: header, the two tables, then the strings.
std::string catalogue(const std::vector<std::pair<std::string, std::string>>& entries, bool big) {
    std::string strings;
    std::vector<uint32_t> table;  // originals' (length, offset) pairs, then the translations'
    // Offsets count from the start of the file, so the strings begin after the 20-byte header and
    // two tables of 8 bytes per entry. Five entries put them at 20 + 16 * 5 = 100.
    const uint32_t start = 20 + 16 * uint32_t(entries.size());
    // The first pass writes all originals, the second all translations. This gives the table its
    // order, and entry i of one half belongs to entry i of the other.
    for (int side = 0; side < 2; ++side) {
        for (const auto& [original, translation] : entries) {
            const std::string& t = side == 0 ? original : translation;
            table.push_back(uint32_t(t.size()));
            table.push_back(start + uint32_t(strings.size()));
            // The terminating NUL is stored but not counted in the length pushed above. The offset
            // is taken before the append, while the size of strings still marks where this text
            // begins.
            strings += t + '\0';
        }
    }
    std::string out;
    auto put = [&](uint32_t v) {
        // The cast to char keeps the low 8 bits of each shift, which yields the four bytes highest
        // first or lowest first.
        for (int i = 0; i < 4; ++i) out += char(big ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    const auto n = uint32_t(entries.size());
    // Header fields: magic number, revision 0, entry count, then the offsets of the originals' and
    // the translations' table. With five entries the tables start at 20 and 60.
    for (uint32_t v : {0x950412deu, 0u, n, 20u, 20 + 8 * n}) put(v);
    for (uint32_t v : table) put(v);
    return out + strings;
}

TEST(MenuCatalogue, TranslationsByContextAndTextInEitherByteOrder) {
    // The originals are not in sorted order, so a lookup by binary search would miss "%d file".
    // The plural entry needs explicit lengths because a string built from a plain literal would
    // end at the first NUL.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"Stock label\x04_Copy", "_Kopieren"},
        {"_Copy", "Kopieren ohne Kontext"},
        {std::string("%d file\0%d files", 16), std::string("%d Datei\0%d Dateien", 18)},
        {"Stock label\x04_Paste", ""}};
    for (bool big : {false, true}) {
        const std::string mo = catalogue(entries, big);
        struct Case {
            const char* key;
            std::optional<std::string> text;
        };
        // The context and the \x04 are part of the key, so the two copies of "_Copy" stay apart. A
        // plural entry is found by its singular alone and answers with the first form. A mere
        // prefix such as "Stock" finds nothing, and an empty translation counts as absent.
        for (const Case& c :
             {Case{"Stock label\x04_Copy", "_Kopieren"}, Case{"_Copy", "Kopieren ohne Kontext"},
              Case{"%d file", "%d Datei"}, Case{"%d files", std::nullopt},
              Case{"Stock label\x04_Paste", std::nullopt},  // not translated
              Case{"Stock label\x04Cu_t", std::nullopt}, Case{"Stock", std::nullopt}}) {
            EXPECT_EQ(catalogue_text(mo, c.key), c.text) << c.key << " big-endian " << big;
        }
    }
    // What is not a whole catalogue answers nothing, never reads past its end.
    const std::string mo = catalogue(entries, false);
    std::string far = mo;
    // Byte 20 + 8 is where the second original's pair starts: four bytes of length, then four of
    // offset. Byte 7 of the pair is the highest byte of the little-endian offset.
    far[20 + 8 + 7] = char(0xff);  // the second original's offset far beyond the end
    // In turn: no data, one byte short of a header, tables cut off (40 of 100 bytes), the wanted
    // translation cut after "_Kop", a wrong magic number, and the far offset.
    for (const std::string& broken :
         {std::string(), mo.substr(0, 19), mo.substr(0, 40), mo.substr(0, mo.find("_Kopieren") + 4),
          std::string(40, 'x'), far}) {
        EXPECT_EQ(catalogue_text(broken, "Stock label\x04_Copy"), std::nullopt) << broken.size();
    }
}

TEST(MenuModel, BothLanguagesShareIdsShortcutsAndMarks) {
    const MenuModel de = menu_model_for_language("de");
    const MenuModel en = menu_model_for_language("en");
    std::vector<const MenuEntry*> a;
    std::vector<const MenuEntry*> b;
    flatten(de.submenus, a);
    flatten(en.submenus, b);
    // Must stop the test on a mismatch, because the loop indexes b with positions of a.
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::string> ids;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->kind, b[i]->kind) << i;
        EXPECT_EQ(a[i]->id, b[i]->id) << i;
        EXPECT_EQ(a[i]->shortcut, b[i]->shortcut) << i;
        EXPECT_EQ(a[i]->checked, b[i]->checked) << i;
        EXPECT_EQ(a[i]->predefined, b[i]->predefined) << i;
        // Entries without an id are left out, otherwise their empty strings would count as
        // duplicates below.
        if (!a[i]->id.empty()) ids.push_back(a[i]->id);
        if (!a[i]->shortcut.empty()) {
            EXPECT_NE(gtk_accelerator_from_shortcut(a[i]->shortcut), "") << a[i]->shortcut;
        }
    }
    // adjacent_find sees only neighbours, so equal ids must first be sorted next to each other.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "ids are unique";
    // These are the 29 ids the page handles plus the program's own four, both listed in
    // EveryItemIsEitherAPageActionOrTheProgramsOwn. A new item changes this number and one of
    // those.
    EXPECT_EQ(ids.size(), 33u);
}

// A key the page takes first comes back to the window when the page leaves it; only a menu
// shortcut then ends its way there, so each must name one of the menu's entries.
TEST(MenuShortcut, KeysThePageTakesFirstAreTheMenusOwnAndIncludeTheCollageDuplicate) {
    const MenuModel menu = menu_model_for_language("de");
    std::vector<const MenuEntry*> all;
    flatten(menu.submenus, all);
    // Compares the translated accelerators, so two spellings of the same key match. Shortcuts that
    // do not translate would all be equal as ""; BothLanguagesShareIdsShortcutsAndMarks makes sure
    // the menu has none.
    auto entry_of = [&](std::string_view shortcut) -> const MenuEntry* {
        for (const MenuEntry* e : all) {
            if (!e->shortcut.empty() && gtk_accelerator_from_shortcut(e->shortcut) ==
                                            gtk_accelerator_from_shortcut(shortcut)) {
                return e;
            }
        }
        return nullptr;
    };
    std::set<std::string> ids;
    for (std::string_view shortcut : shortcuts_the_page_takes_first()) {
        const MenuEntry* e = entry_of(shortcut);
        ASSERT_NE(e, nullptr) << shortcut;
        // Predefined entries are recorded under their enum number and the others under their id,
        // so one set can hold both kinds.
        ids.insert(e->kind == MenuEntryKind::Predefined ? std::to_string(int(e->predefined))
                                                        : e->id);
    }
    for (const char* id : {"clear_all", "remove_image", "undo", "redo"})
        EXPECT_TRUE(ids.count(id)) << id;
    for (Predefined p :
         {Predefined::Cut, Predefined::Copy, Predefined::Paste, Predefined::SelectAll}) {
        EXPECT_TRUE(ids.count(std::to_string(int(p)))) << int(p);
    }
    // The set drops repeats, so equal sizes mean that each shortcut leads to a different entry.
    EXPECT_EQ(ids.size(), shortcuts_the_page_takes_first().size());
}

TEST(MenuEvents, EveryItemIsEitherAPageActionOrTheProgramsOwn) {
    const std::set<std::string> own = {"fullscreen", "help_guide", "help_faq", "help_website"};
    const MenuModel model = menu_model_for_language("de");
    std::vector<const MenuEntry*> entries;
    flatten(model.submenus, entries);
    std::size_t forwarded = 0;
    for (const MenuEntry* e : entries) {
        if (e->id.empty()) continue;
        // Unequal booleans mean exactly one is true: an id that both sides claim fails just as one
        // that neither claims.
        EXPECT_NE(is_page_menu_action(e->id), own.count(e->id) == 1) << e->id;
        forwarded += is_page_menu_action(e->id) ? 1 : 0;
    }
    EXPECT_EQ(forwarded, 29u);
    // The match is on the whole id, so other case, a trailing space or a shortened name is
    // refused.
    for (const char* id : {"", "Export", "export ", "help", "quit", "fullscreen"}) {
        EXPECT_FALSE(is_page_menu_action(id)) << id;
    }
}

// Only the exact code "de" selects the German guide; "DE", "fr" and an empty language all fall to
// the English one. An id without a help page gives nullopt, which differs from the bare base
// address that help_website returns.
TEST(MenuEvents, HelpPagesFollowTheMenuLanguageOnlyForTheGuide) {
    struct Case {
        const char* id;
        const char* lang;
        std::optional<std::string> url;
    };
    const std::string base = "https://site.example";
    for (const Case& c : {
             Case{"help_guide", "de", base + "/anleitung.html"},
             Case{"help_guide", "en", base + "/en/guide.html"},
             Case{"help_guide", "fr", base + "/en/guide.html"},
             Case{"help_guide", "EN", base + "/en/guide.html"},
             Case{"help_guide", "DE", base + "/en/guide.html"},
             Case{"help_guide", "", base + "/en/guide.html"},
             Case{"help_faq", "de", base + "/hilfe.html"},
             Case{"help_faq", "en", base + "/hilfe.html"},
             Case{"help_website", "de", base},
             Case{"help_website", "en", base},
             Case{"about", "de", std::nullopt},
             Case{"fullscreen", "de", std::nullopt},
             Case{"", "de", std::nullopt},
         }) {
        EXPECT_EQ(help_page_url(c.id, c.lang, base), c.url) << c.id << " " << c.lang;
    }
}

}  // namespace
}  // namespace tvq::host
