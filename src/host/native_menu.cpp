// The native menu bar of the main window, its check marks, its events and the keys it shares
// with the page.

#include <libintl.h>

#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/host_context.h"
#include "host/menu_model.h"
#include "utils/atomic_file.h"

namespace tvq::host {

namespace {

// The name under which each item with an id keeps it as object data. Predefined entries,
// separators and submenu titles have none, and menu_id returns null for them.
constexpr const char* kIdKey = "tvq-menu-id";

const char* menu_id(GtkWidget* item) {
    return static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
}

void on_item_activate(GtkMenuItem* item, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // Setting a check mark from the program emits "activate" too; that is no user's choice.
    if (h.menu_guard > 0) return;
    if (const char* id = menu_id(GTK_WIDGET(item))) on_menu_event(h, id);
}

// `data` carries the Predefined value itself, packed into the pointer, so the host has to come
// from the_host().
void on_predefined_activate(GtkMenuItem*, gpointer data) {
    auto& h = the_host();
    const auto which = static_cast<Predefined>(GPOINTER_TO_INT(data));
    switch (which) {
        case Predefined::Quit:
            // The application ends with its last window.
            if (h.window) {
                request_main_window_close(h);
            } else {
                g_application_quit(G_APPLICATION(h.app));
            }
            break;
        case Predefined::Minimize:
            if (h.window) gtk_window_iconify(h.window);
            break;
        case Predefined::Maximize:
            if (h.window) {
                if (gtk_window_is_maximized(h.window)) {
                    gtk_window_unmaximize(h.window);
                } else {
                    gtk_window_maximize(h.window);
                }
            }
            break;
        case Predefined::Cut:
            // WebKit applies the editing commands to whatever has the focus or the selection in
            // the page.
            if (h.view) webkit_web_view_execute_editing_command(h.view, WEBKIT_EDITING_COMMAND_CUT);
            break;
        case Predefined::Copy:
            if (h.view)
                webkit_web_view_execute_editing_command(h.view, WEBKIT_EDITING_COMMAND_COPY);
            break;
        case Predefined::Paste:
            if (h.view)
                webkit_web_view_execute_editing_command(h.view, WEBKIT_EDITING_COMMAND_PASTE);
            break;
        case Predefined::SelectAll:
            if (h.view) {
                webkit_web_view_execute_editing_command(h.view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
            }
            break;
        case Predefined::None:
            break;
    }
}

// The toolkit's own label in the menu's language. English is the toolkit's text itself; German
// comes from the toolkit's German catalogue, read directly, since gettext answers in the
// language of the process's locale and LANGUAGE, not in the one the page chose.
std::string toolkit_label(const std::string& text, std::string_view lang) {
    // The label in the model is the toolkit's English text, so English needs no lookup.
    if (lang == "en") return text;
    // Read once, at the first label that needs it, and kept for the life of the process. A missing
    // or unreadable file is kept as an empty string and not tried again; catalogue_text then finds
    // nothing and the English text is used.
    static const std::string german = [] {
        // With a null directory bindtextdomain changes nothing and only returns where the
        // toolkit's catalogues are looked for.
        const char* dir = bindtextdomain("gtk30", nullptr);
        if (!dir) return std::string();
        auto bytes =
            read_file(std::filesystem::path(dir) / "de" / "LC_MESSAGES" / "gtk30.mo", 8u << 20);
        return bytes ? std::move(*bytes) : std::string();
    }();
    // The toolkit files these labels under the context "Stock label", so Cut is looked up as that
    // context, the byte 4 and "Cu_t".
    auto translated = catalogue_text(german, "Stock label\x04" + text);
    // GTK takes only valid UTF-8 as a label; anything else falls back to English.
    if (!translated || !g_utf8_validate(translated->data(), gssize(translated->size()), nullptr))
        return text;
    return *translated;
}

void add_accelerator(GtkWidget* item, GtkAccelGroup* group, const std::string& shortcut) {
    if (shortcut.empty()) return;
    const std::string accel = gtk_accelerator_from_shortcut(shortcut);
    // Zero means "no key". It stays zero when the shortcut could not be converted, and
    // gtk_accelerator_parse sets it to zero when it cannot read the text.
    guint key = 0;
    GdkModifierType mods{};
    if (!accel.empty()) gtk_accelerator_parse(accel.c_str(), &key, &mods);
    if (key == 0) return;  // a shortcut that does not parse leaves the item without one
    // The key emits "activate" like a click, so both take the same handler. GTK_ACCEL_VISIBLE
    // shows the shortcut beside the label.
    gtk_widget_add_accelerator(item, "activate", group, key, mods, GTK_ACCEL_VISIBLE);
}

// Declared ahead because build_submenu and build_entry call each other, down to any depth of
// nesting.
GtkWidget* build_entry(Host& h, const MenuEntry& entry, GtkAccelGroup* group,
                       std::string_view lang);

GtkWidget* build_submenu(Host& h, const MenuEntry& entry, GtkAccelGroup* group,
                         std::string_view lang) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), group);
    for (const auto& child : entry.entries) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_entry(h, child, group, lang));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    return item;
}

GtkWidget* build_entry(Host& h, const MenuEntry& entry, GtkAccelGroup* group,
                       std::string_view lang) {
    GtkWidget* item = nullptr;
    switch (entry.kind) {
        case MenuEntryKind::Separator:
            return gtk_separator_menu_item_new();
        case MenuEntryKind::Submenu:
            return build_submenu(h, entry, group, lang);
        case MenuEntryKind::Item:
            item = gtk_menu_item_new_with_label(entry.label.c_str());
            break;
        case MenuEntryKind::Check:
            item = gtk_check_menu_item_new_with_label(entry.label.c_str());
            // Set before the handler is connected below, so the initial mark does not reach
            // on_item_activate and needs no menu_guard.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
            break;
        case MenuEntryKind::Predefined:
            // The mnemonic constructor reads "_" as the mark of the next letter: "Cu_t" shows as
            // "Cut" with the t underlined. The other kinds use the plain label constructor, which
            // would show an underscore as it is.
            item = gtk_menu_item_new_with_mnemonic(entry.toolkit_label
                                                       ? toolkit_label(entry.label, lang).c_str()
                                                       : entry.label.c_str());
            add_accelerator(item, group, entry.shortcut);
            g_signal_connect(item, "activate", G_CALLBACK(on_predefined_activate),
                             GINT_TO_POINTER(static_cast<int>(entry.predefined)));
            return item;
    }
    // The item needs its own copy of the id, since the model it comes from is gone when
    // install_menu_for_language returns. g_free releases it together with the item.
    g_object_set_data_full(G_OBJECT(item), kIdKey, g_strdup(entry.id.c_str()), g_free);
    add_accelerator(item, group, entry.shortcut);
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), &h);
    return item;
}

// Depth first, in order; only check items match.
bool set_checked_in(Host& h, GtkMenuShell* shell, std::string_view id, bool checked) {
    // The returned list belongs to the caller and is freed below; the widgets in it do not.
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    bool found = false;
    for (GList* c = children; c && !found; c = c->next) {
        GtkWidget* item = GTK_WIDGET(c->data);
        if (!GTK_IS_MENU_ITEM(item)) continue;
        // An item with a submenu is only a way down and is never a match itself.
        if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
            found = set_checked_in(h, GTK_MENU_SHELL(sub), id, checked);
            continue;
        }
        const char* item_id = menu_id(item);
        if (GTK_IS_CHECK_MENU_ITEM(item) && item_id && id == item_id) {
            // gtk_check_menu_item_set_active emits "activate" before it returns if the mark
            // changes, so the guard has to be up around exactly this call. Without it the
            // program's own update would go back to the page as a user's action.
            ++h.menu_guard;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked);
            --h.menu_guard;
            found = true;
        }
    }
    g_list_free(children);
    return found;
}

// The payload is JSON text, so the id is sent with its quotes, as "\"toggle_grid\"". The new state
// of a check mark is not part of it.
void send_menu_action(Host& h, std::string_view id) {
    (void)h.ctx->emit("menu-action", nlohmann::json(std::string(id)).dump());
}

// Returns a copy made while the lock is held, so the caller can use the text after the lock is
// released.
std::string app_lang(Host& h) {
    std::lock_guard lock(h.ctx->app_lang().mutex);
    return h.ctx->app_lang().lang;
}

}  // namespace

// Replaces the whole bar, at start-up as well as at a change of language. The new check marks show
// the model's initial values, whatever the old bar showed, so the current ones have to be set
// again through set_menu_check.
void install_menu_for_language(Host& h, std::string_view lang) {
    if (!h.window) return;
    const MenuModel model = menu_model_for_language(lang);
    GtkAccelGroup* group = gtk_accel_group_new();
    GtkWidget* bar = gtk_menu_bar_new();
    for (const auto& submenu : model.submenus) {
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_entry(h, submenu, group, lang));
    }
    // Destroying the old bar also takes it out of the layout. The reference from
    // gtk_accel_group_new belongs to the host and is given back here, after the window has let go
    // of the group.
    if (h.menu_bar) gtk_widget_destroy(h.menu_bar);
    if (h.accel_group) {
        gtk_window_remove_accel_group(h.window, h.accel_group);
        g_object_unref(h.accel_group);
    }
    h.menu_bar = bar;
    h.accel_group = group;
    gtk_window_add_accel_group(h.window, group);
    gtk_box_pack_start(GTK_BOX(h.layout), bar, FALSE, FALSE, 0);
    // Packing puts the bar behind the children already in the box; position 0 brings it before
    // them.
    gtk_box_reorder_child(GTK_BOX(h.layout), bar, 0);
    gtk_widget_show_all(bar);
}

// Without a menu, or with an id that no check item has, nothing happens.
void set_menu_check(Host& h, std::string_view id, bool checked) {
    if (!h.menu_bar) return;
    set_checked_in(h, GTK_MENU_SHELL(h.menu_bar), id, checked);
}

// The page's actions come first, then full screen, then help; an id that none of them knows gets
// no URL and is ignored.
void on_menu_event(Host& h, std::string_view id) {
    if (is_page_menu_action(id)) return send_menu_action(h, id);
    if (id == "fullscreen") return set_main_window_fullscreen(h, !main_window_is_fullscreen(h));
    auto url = help_page_url(id, app_lang(h), TVQ_SITE_BASE_URL);
    if (!url) return;
    open_with_system_handler(*url, [](std::string error) {
        if (!error.empty()) g_printerr("tolvance: the help page did not open: %s\n", error.c_str());
    });
}

// Some of the menu's keys reach the page first (see shortcuts_the_page_takes_first): a text
// field or an editor that uses the key takes it, and the page hands back what it leaves unused,
// for the menu's shortcut to act on then.
gboolean on_window_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    // Keeps only the modifiers that count for shortcuts. Caps Lock or Num Lock would otherwise
    // make the comparison below fail.
    const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
    // With Shift held the event brings "Z", while the parsed shortcut holds "z"; folding makes
    // "CmdOrCtrl+Shift+Z" match.
    const guint key = gdk_keyval_to_lower(event->keyval);
    for (std::string_view shortcut : shortcuts_the_page_takes_first()) {
        guint page_key = 0;
        GdkModifierType page_mods{};
        gtk_accelerator_parse(gtk_accelerator_from_shortcut(shortcut).c_str(), &page_key,
                              &page_mods);
        if (page_key == key && page_mods == mods) {
            // Offers the event to the focused widget and its parents. TRUE means that one of them
            // used it and ends the handling; FALSE lets GTK go on to the menu's accelerators.
            return gtk_window_propagate_key_event(GTK_WINDOW(widget), event);
        }
    }
    // All other keys keep GTK's usual order, in which the window's accelerators come before the
    // focused widget.
    return FALSE;
}

}  // namespace tvq::host
