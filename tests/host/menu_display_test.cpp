// The native menu as GTK shows it; needs a display (run under Xvfb by ctest).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "support/fake_context.h"

namespace tvq::host {
namespace {

using tvq::testing::FakeContext;

// One line per entry: "title>" opens a submenu, "<" closes it; items are
// "id|label|accelerator", check items "[x] id|label|accelerator" or "[ ] ...", predefined
// items "* label|accelerator", separators "---".
const std::vector<std::string> kGerman = {"Datei>",
                                          "open_image|Bilder öffnen…|<Control>o",
                                          "---",
                                          "remove_image|Bild entfernen|BackSpace",
                                          "clear_all|Alle Bilder entfernen|<Control>d",
                                          "---",
                                          "export|Exportieren|<Control>e",
                                          "---",
                                          "settings|Einstellungen…|<Control>comma",
                                          "---",
                                          "* Tolvance beenden|",
                                          "<",
                                          "Bearbeiten>",
                                          "undo|Widerrufen|<Control>z",
                                          "redo|Wiederholen|<Control><Shift>z",
                                          "---",
                                          "* _Ausschneiden|<Control>x",
                                          "* _Kopieren|<Control>c",
                                          "* E_infügen|<Control>v",
                                          "* A_lles markieren|<Control>a",
                                          "<",
                                          "Ansicht>",
                                          "mode_single|Einzelbild|<Control>1",
                                          "mode_multipanel|Mehrteilig|<Control>2",
                                          "mode_collage|Collage|<Control>3",
                                          "---",
                                          "view_source|Quellbild|<Control>8",
                                          "view_print|Druckvorschau|<Control>9",
                                          "view_assembly|Montage|<Control>0",
                                          "---",
                                          "[ ] toggle_grid|Raster einblenden|<Control>r",
                                          "Rastergrösse>",
                                          "[ ] grid_1|1 mm|",
                                          "[ ] grid_2|2 mm|",
                                          "[x] grid_5|5 mm|",
                                          "[ ] grid_10|10 mm|",
                                          "[ ] grid_20|20 mm|",
                                          "[ ] grid_50|50 mm|",
                                          "---",
                                          "[ ] grid_in_3|⅛″ (3.2 mm)|",
                                          "[ ] grid_in_6|¼″ (6.4 mm)|",
                                          "[ ] grid_in_13|½″ (12.7 mm)|",
                                          "[ ] grid_in_25|1″ (25.4 mm)|",
                                          "[ ] grid_in_51|2″ (50.8 mm)|",
                                          "<",
                                          "[x] snap_grid|Am Raster einrasten|<Control><Alt>g",
                                          "[x] snap_edges|An Kanten einrasten|<Control>u",
                                          "---",
                                          "toggle_sidebar|Seitenleiste ein-/ausblenden|<Control>b",
                                          "<",
                                          "Fenster>",
                                          "* Minimieren|<Control>m",
                                          "* Vergrössern|",
                                          "---",
                                          "fullscreen|Vollbild|<Control><Shift>f",
                                          "<",
                                          "Hilfe>",
                                          "help_guide|Benutzeranleitung|",
                                          "help_faq|Hilfe & FAQ|",
                                          "---",
                                          "help_website|Website|",
                                          "---",
                                          "about|Über Tolvance|",
                                          "<"};

// Line for line the same ids, accelerators and initial marks as the German table; only the labels
// differ. An item added to or moved in one table has to be changed in the other as well.
const std::vector<std::string> kEnglish = {"File>",
                                           "open_image|Open Images…|<Control>o",
                                           "---",
                                           "remove_image|Remove Image|BackSpace",
                                           "clear_all|Remove All Images|<Control>d",
                                           "---",
                                           "export|Export|<Control>e",
                                           "---",
                                           "settings|Settings…|<Control>comma",
                                           "---",
                                           "* Quit Tolvance|",
                                           "<",
                                           "Edit>",
                                           "undo|Undo|<Control>z",
                                           "redo|Redo|<Control><Shift>z",
                                           "---",
                                           "* Cu_t|<Control>x",
                                           "* _Copy|<Control>c",
                                           "* _Paste|<Control>v",
                                           "* Select _All|<Control>a",
                                           "<",
                                           "View>",
                                           "mode_single|Single Image|<Control>1",
                                           "mode_multipanel|Multi-Panel|<Control>2",
                                           "mode_collage|Collage|<Control>3",
                                           "---",
                                           "view_source|Source Image|<Control>8",
                                           "view_print|Print Preview|<Control>9",
                                           "view_assembly|Assembly|<Control>0",
                                           "---",
                                           "[ ] toggle_grid|Show Grid|<Control>r",
                                           "Grid Size>",
                                           "[ ] grid_1|1 mm|",
                                           "[ ] grid_2|2 mm|",
                                           "[x] grid_5|5 mm|",
                                           "[ ] grid_10|10 mm|",
                                           "[ ] grid_20|20 mm|",
                                           "[ ] grid_50|50 mm|",
                                           "---",
                                           "[ ] grid_in_3|⅛″ (3.2 mm)|",
                                           "[ ] grid_in_6|¼″ (6.4 mm)|",
                                           "[ ] grid_in_13|½″ (12.7 mm)|",
                                           "[ ] grid_in_25|1″ (25.4 mm)|",
                                           "[ ] grid_in_51|2″ (50.8 mm)|",
                                           "<",
                                           "[x] snap_grid|Snap to Grid|<Control><Alt>g",
                                           "[x] snap_edges|Snap to Edges|<Control>u",
                                           "---",
                                           "toggle_sidebar|Toggle Sidebar|<Control>b",
                                           "<",
                                           "Window>",
                                           "* Minimize|<Control>m",
                                           "* Maximize|",
                                           "---",
                                           "fullscreen|Fullscreen|<Control><Shift>f",
                                           "<",
                                           "Help>",
                                           "help_guide|User Guide|",
                                           "help_faq|Help & FAQ|",
                                           "---",
                                           "help_website|Website|",
                                           "---",
                                           "about|About Tolvance|",
                                           "<"};

// Reads the shortcut back from the accelerator groups GTK really uses, not from the menu model, so
// a shortcut that was never attached shows up as an empty string.
std::string accelerator_of(GtkWidget* item) {
    guint key = 0;
    GdkModifierType mods{};
    // The list belongs to the caller and is freed below; the closures in it stay with the widget.
    GList* closures = gtk_widget_list_accel_closures(item);
    // Stops at the first closure that yields a key, so an item with several shortcuts would show
    // just one.
    for (GList* c = closures; c && key == 0; c = c->next) {
        auto* closure = static_cast<GClosure*>(c->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        // A group holds the shortcuts of many items, so the search compares closures by address.
        // The lambda captures nothing, as GTK takes a plain function pointer; the closure reaches
        // it through the data argument.
        GtkAccelKey* found = gtk_accel_group_find(
            group, [](GtkAccelKey*, GClosure* cl, gpointer data) -> gboolean { return cl == data; },
            closure);
        // The entry found belongs to the group, so its key and modifiers are copied out.
        if (found) {
            key = found->accel_key;
            mods = found->accel_mods;
        }
    }
    g_list_free(closures);
    if (key == 0) return "";
    std::string out;
    // The fixed order Control, Shift, Alt is the spelling the tables use: redo reads
    // "<Control><Shift>z" and snap_grid "<Control><Alt>g". GDK_MOD1_MASK is the Alt key.
    if (mods & GDK_CONTROL_MASK) out += "<Control>";
    if (mods & GDK_SHIFT_MASK) out += "<Shift>";
    if (mods & GDK_MOD1_MASK) out += "<Alt>";
    // GDK's name for the key, which is why the tables say "comma" and "BackSpace" and not the
    // characters.
    return out + gdk_keyval_name(key);
}

// Writes the menu depth first in display order. A submenu's lines stand between its "title>" line
// and a "<", and nesting follows from the recursion, as with the grid sizes inside the view menu.
void walk(GtkMenuShell* shell, std::vector<std::string>& out) {
    // As above, the list is the caller's to free, while the widgets in it stay with the menu.
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* item = GTK_WIDGET(c->data);
        // Applies to separators and submenu titles too, as it comes before the branches. A
        // greyed-out item is reported without ending the walk, so the comparison of lines still
        // runs.
        EXPECT_TRUE(gtk_widget_get_sensitive(item));
        // A separator is also a GtkMenuItem, so it has to be sorted out before the label is read;
        // otherwise it would come out as a predefined item.
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            out.push_back("---");
            continue;
        }
        // The label comes back with its mnemonic underscore, hence "_Kopieren" and "Cu_t" in the
        // tables.
        const std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
        // An item with a submenu is written by its title alone; neither an id nor a shortcut on it
        // would be noticed.
        if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
            out.push_back(label + ">");
            walk(GTK_MENU_SHELL(sub), out);
            out.push_back("<");
            continue;
        }
        // The id is attached to the widget under this key. Items without it give null and are
        // written with "* " as predefined ones, so renaming the key in the host would turn every
        // line into that form.
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tvq-menu-id"));
        std::string line;
        // The mark goes in front of the rest: the 5 mm item becomes "[x] ", then "grid_5|5 mm",
        // then "|" and an empty shortcut, together "[x] grid_5|5 mm|".
        if (GTK_IS_CHECK_MENU_ITEM(item)) {
            line = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) ? "[x] " : "[ ] ";
        }
        line += id ? std::string(id) + "|" + label : "* " + label;
        out.push_back(line + "|" + accelerator_of(item));
    }
    g_list_free(children);
}

// The menu bar must have been installed first. The result has the form of the two tables and can
// be compared with them directly.
std::vector<std::string> menu_lines(Host& h) {
    std::vector<std::string> out;
    walk(GTK_MENU_SHELL(h.menu_bar), out);
    return out;
}

// Searches depth first and returns the first item with this id, or null when there is none. The
// widget belongs to the menu and is gone after the next rebuild, so look it up again rather than
// keeping the pointer.
GtkWidget* find_item(GtkMenuShell* shell, const std::string& id) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    GtkWidget* found = nullptr;
    // The loop ends as soon as something is found, so the list is freed in one place for both
    // outcomes.
    for (GList* c = children; c && !found; c = c->next) {
        GtkWidget* item = GTK_WIDGET(c->data);
        if (!GTK_IS_MENU_ITEM(item)) continue;
        // Only the contents of a submenu are searched; the item that opens it is never returned. A
        // null from the recursion lets the loop go on with the next entry.
        if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
            found = find_item(GTK_MENU_SHELL(sub), id);
            continue;
        }
        const char* item_id =
            static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tvq-menu-id"));
        // Predefined items and separators have no id, and the first test keeps the null out of the
        // string comparison.
        if (item_id && id == item_id) found = item;
    }
    g_list_free(children);
    return found;
}

// The id must name a check item of the current menu, since the result of the search goes to GTK
// without a test for null.
bool checked(Host& h, const std::string& id) {
    return gtk_check_menu_item_get_active(
        GTK_CHECK_MENU_ITEM(find_item(GTK_MENU_SHELL(h.menu_bar), id)));
}

// Gives each test a fresh host with just what the menu needs: a context that records events, a
// window and a vertical box as its layout. The window is never shown, but GTK still needs a
// display to create it. Each test installs the menu itself.
class DisplayMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        // Unlike gtk_init, this returns false without a display and does not end the process. The
        // fatal assertion then skips the test body.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
        h.ctx = &ctx;
        h.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        h.layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(h.window), h.layout);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped early, at which point no window was made.
        // Destroying the window also destroys the box and the menu bar in it.
        if (h.window) gtk_widget_destroy(GTK_WIDGET(h.window));
    }
    // Runs the queued events to the page.
    void drain() {
        // FALSE means do not wait: each turn runs what is ready, and the loop ends once nothing is
        // left.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // Declared before the host, which keeps its address, so it is destroyed after it.
    FakeContext ctx;
    Host h;
};

TEST_F(DisplayMenu, BothLanguagesMatchTheirTables) {
    install_menu_for_language(h, "de");
    EXPECT_EQ(menu_lines(h), kGerman);
    install_menu_for_language(h, "en");
    EXPECT_EQ(menu_lines(h), kEnglish);
    // Only the exact text "en" gives the English menu; other case, a region suffix, an unknown
    // language or an empty string give the German one. English is installed just before, so "fr"
    // has to switch the menu back and cannot pass on leftovers.
    for (const char* lang : {"fr", "EN", "", "en-US", "de"}) {
        install_menu_for_language(h, lang);
        EXPECT_EQ(menu_lines(h), kGerman) << lang;
    }
    // One menu bar at the top, whatever the number of rebuilds.
    GList* children = gtk_container_get_children(GTK_CONTAINER(h.layout));
    // Seven installs have run by now; a rebuild that added a bar without removing the old one
    // would leave seven children.
    EXPECT_EQ(g_list_length(children), 1u);
    g_list_free(children);
}

TEST_F(DisplayMenu, ChosenItemsSendTheirIdAndCheckMarksSetByTheProgramSendNothing) {
    install_menu_for_language(h, "de");
    // Activating the widget takes the same signal path as a user's click. For a check item such as
    // grid_10 it also flips the mark, which is tested further down.
    gtk_menu_item_activate(GTK_MENU_ITEM(find_item(GTK_MENU_SHELL(h.menu_bar), "grid_10")));
    gtk_menu_item_activate(GTK_MENU_ITEM(find_item(GTK_MENU_SHELL(h.menu_bar), "mode_collage")));
    // In GTK, changing a check mark from code activates the item just as a click does, so the host
    // has to tell the two apart. Both items start unchecked, so these two calls really change
    // something.
    set_menu_check(h, "toggle_grid", true);
    set_menu_check(h, "grid_in_13", true);
    set_menu_check(h, "open_image", true);  // not a check item
    set_menu_check(h, "no_such_item", true);
    set_menu_check(h, "", false);
    // Events reach the page through the main loop, so the list is read only after the queue has
    // run dry.
    drain();
    using Event = std::pair<std::string, std::string>;
    // The payload is JSON, so the id arrives with its quotes. The whole list is compared: an event
    // from any of the five set_menu_check calls would make it longer and fail.
    EXPECT_EQ(ctx.events(), (std::vector<Event>{{"menu-action", "\"grid_10\""},
                                                {"menu-action", "\"mode_collage\""}}));
    EXPECT_TRUE(checked(h, "toggle_grid"));
    EXPECT_TRUE(checked(h, "grid_in_13"));
    EXPECT_TRUE(checked(h, "grid_5"));   // nothing keeps the sizes exclusive
    EXPECT_TRUE(checked(h, "grid_10"));  // toggled by the user's choice
    set_menu_check(h, "grid_5", false);
    EXPECT_FALSE(checked(h, "grid_5"));

    // A rebuild starts from the initial marks.
    install_menu_for_language(h, "en");
    // These two marks were set and grid_5 was cleared above, so a rebuild that carried the old
    // state over would fail on all three.
    EXPECT_FALSE(checked(h, "toggle_grid"));
    EXPECT_FALSE(checked(h, "grid_in_13"));
    EXPECT_TRUE(checked(h, "grid_5"));
    EXPECT_TRUE(checked(h, "snap_grid"));
    EXPECT_TRUE(checked(h, "snap_edges"));
}

// Calls the handler directly, without a widget, to test how it treats ids. "Export" differs from a
// real id only in case and must not match it.
TEST_F(DisplayMenu, PredefinedItemsAndUnknownIdsSendNoEvent) {
    install_menu_for_language(h, "de");
    on_menu_event(h, "unknown");
    on_menu_event(h, "");
    on_menu_event(h, "Export");
    on_menu_event(h, "export");
    drain();
    using Event = std::pair<std::string, std::string>;
    // The valid id comes last, so its event shows that the handler still works after the refused
    // ones, and that the list is not short merely because nothing was delivered.
    EXPECT_EQ(ctx.events(), (std::vector<Event>{{"menu-action", "\"export\""}}));
}

}  // namespace
}  // namespace tvq::host
