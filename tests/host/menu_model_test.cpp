#include "host/menu_model.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace tvq::host
