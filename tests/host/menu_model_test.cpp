#include "host/menu_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tvq::host {
namespace {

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

void flatten(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& out) {
    for (const auto& e : entries) {
        out.push_back(&e);
        flatten(e.entries, out);
    }
}

TEST(MenuModel, BothLanguagesShareIdsShortcutsAndMarks) {
    const MenuModel de = menu_model_for_language("de");
    const MenuModel en = menu_model_for_language("en");
    std::vector<const MenuEntry*> a;
    std::vector<const MenuEntry*> b;
    flatten(de.submenus, a);
    flatten(en.submenus, b);
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::string> ids;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->kind, b[i]->kind) << i;
        EXPECT_EQ(a[i]->id, b[i]->id) << i;
        EXPECT_EQ(a[i]->shortcut, b[i]->shortcut) << i;
        EXPECT_EQ(a[i]->checked, b[i]->checked) << i;
        EXPECT_EQ(a[i]->predefined, b[i]->predefined) << i;
        if (!a[i]->id.empty()) ids.push_back(a[i]->id);
        if (!a[i]->shortcut.empty()) {
            EXPECT_NE(gtk_accelerator_from_shortcut(a[i]->shortcut), "") << a[i]->shortcut;
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "ids are unique";
    EXPECT_EQ(ids.size(), 33u);
}

// A key the page takes first comes back to the window when the page leaves it; only a menu
// shortcut then ends its way there, so each must name one of the menu's entries.
TEST(MenuShortcut, KeysThePageTakesFirstAreTheMenusOwnAndIncludeTheCollageDuplicate) {
    const MenuModel menu = menu_model_for_language("de");
    std::vector<const MenuEntry*> all;
    flatten(menu.submenus, all);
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
        ids.insert(e->kind == MenuEntryKind::Predefined ? std::to_string(int(e->predefined))
                                                        : e->id);
    }
    for (const char* id : {"clear_all", "remove_image", "undo", "redo"})
        EXPECT_TRUE(ids.count(id)) << id;
    for (Predefined p :
         {Predefined::Cut, Predefined::Copy, Predefined::Paste, Predefined::SelectAll}) {
        EXPECT_TRUE(ids.count(std::to_string(int(p)))) << int(p);
    }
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
        EXPECT_NE(is_page_menu_action(e->id), own.count(e->id) == 1) << e->id;
        forwarded += is_page_menu_action(e->id) ? 1 : 0;
    }
    EXPECT_EQ(forwarded, 29u);
    for (const char* id : {"", "Export", "export ", "help", "quit", "fullscreen"}) {
        EXPECT_FALSE(is_page_menu_action(id)) << id;
    }
}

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
