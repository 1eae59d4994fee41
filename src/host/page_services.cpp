// The services the page may call besides the core's commands: file and message dialogs, the
// system opener, the main window's full screen and the colour scheme GTK draws for the page. The
// grant was checked by the bridge.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/permissions.h"

namespace tvq::host {

namespace {

using nlohmann::json;

// A missing key, a value of another type and a record that is not an object all give the empty
// string. Callers therefore cannot tell "absent" from "", and treat both as "use the default".
std::string text_arg(const json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts. The number 1, the text "true" and a missing key all give false.
bool bool_arg(const json& object, const char* key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// "jpg" -> "*.[jJ][pP][gG]": GTK 3 patterns are case-sensitive, file names on disk are not
// always lower case.
std::string case_insensitive_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (char c : extension) {
        // Bytes of a UTF-8 sequence are not ASCII letters, so they reach the last branch and are
        // copied as they are.
        const auto u = static_cast<unsigned char>(c);
        if (g_ascii_isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(g_ascii_tolower(u));
            pattern += static_cast<char>(g_ascii_toupper(u));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // A glob character in the extension is put in brackets so that it stands for itself:
            // "a*b" becomes "*.[aA][*][bB]".
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// Options come from the page, so each level is checked before use: entries that are not objects
// and extensions that are not strings are skipped, and the rest still count.
void add_filters(GtkFileChooser* chooser, const json& options) {
    if (!options.is_object() || !options.contains("filters") || !options["filters"].is_array())
        return;
    for (const auto& f : options["filters"]) {
        if (!f.is_object()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        const std::string name = text_arg(f, "name");
        gtk_file_filter_set_name(filter, name.c_str());
        if (f.contains("extensions") && f["extensions"].is_array()) {
            for (const auto& ext : f["extensions"]) {
                if (!ext.is_string()) continue;
                const std::string e = ext.get<std::string>();
                // A lone "*" means every file. Passed through case_insensitive_pattern it would
                // become "*.[*]", which matches only names ending in ".*".
                if (e == "*") {
                    gtk_file_filter_add_pattern(filter, "*");
                } else {
                    gtk_file_filter_add_pattern(filter, case_insensitive_pattern(e).c_str());
                }
            }
        }
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
}

// A default path names a folder to start in, or a file (its folder, and for saving its name).
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
    // With no path the chooser keeps the folder it would start in by itself.
    if (path.empty()) return;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // Both calls return new strings, so every way out below this point has to pass the two g_free
    // calls.
    gchar* dir = g_path_get_dirname(path.c_str());
    gchar* base = g_path_get_basename(path.c_str());
    // For a bare name such as "photo.jpg" the folder part is ".", which is not absolute. The start
    // folder is then left alone instead of following the process's working directory.
    if (g_path_is_absolute(dir) && g_file_test(dir, G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, dir);
    }
    // A name to save under need not exist yet: "/data/out.png" starts in "/data", if that folder
    // exists, with "out.png" filled in. For opening, the file is selected only if it is there.
    if (saving) {
        gtk_file_chooser_set_current_name(chooser, base);
    } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
    g_free(dir);
    g_free(base);
}

// What a file dialog has to remember until the user answers. file_dialog allocates it and
// on_chooser_response frees it, as the signal carries only a plain pointer.
struct ChooserCall {
    Responder respond;
    bool multiple = false;
};

// Takes back ownership of the call and gives up the dialog, so it may run only once for each
// dialog. The page gets null unless the user accepts, then an array of paths if several could be
// chosen, otherwise a single path as a string.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
    json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        json paths = json::array();
        for (GSList* f = files; f; f = f->next) {
            paths.push_back(static_cast<const char*>(f->data));
        }
        // The JSON array holds its own copies of the names by now, so the list and its strings can
        // go.
        g_slist_free_full(files, g_free);
        if (call->multiple) {
            result = paths;
        } else if (!paths.empty()) {
            result = paths.front();
        }
    }
    g_object_unref(dialog);
    // File names on disk are bytes and need not be valid UTF-8. With the replace handler such
    // bytes become replacement characters; the default handler would throw, here from inside a GTK
    // callback.
    call->respond(result.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Returns as soon as the dialog is shown. The answer is given later, from the event loop, by
// on_chooser_response.
void file_dialog(Host& h, const json& args, bool saving, Responder respond) {
    // The key is tested first because operator[] on a const object must not be used with a missing
    // key. Without options an empty object stands in, and every lookup below yields its default.
    const json options =
        args.is_object() && args.contains("options") ? args["options"] : json::object();
    const bool directory = bool_arg(options, "directory");
    // Saving is tested first, so "directory" selects the action only when opening.
    const GtkFileChooserAction action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = text_arg(options, "title");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.empty() ? nullptr : title.c_str(), h.window, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // "multiple" is ignored when saving, so a save answers with one path or null and never with an
    // array.
    auto* call = new ChooserCall{std::move(respond), !saving && bool_arg(options, "multiple")};
    gtk_file_chooser_set_select_multiple(chooser, call->multiple);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Limits the choice to local files, since the answer is made of file names and not of URIs.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!directory) add_filters(chooser, options);
    apply_default_path(chooser, text_arg(options, "defaultPath"), saving);
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The response code is not looked at: the button and closing the dialog both answer null.
// Ownership of the responder returns here, so it is freed when the handler ends.
void on_message_response(GtkDialog* dialog, gint, gpointer data) {
    std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*respond)(std::string("null"));
}

// Shows the message without blocking; the page is answered once the dialog is dismissed. A missing
// or unknown kind is shown as information.
void message_dialog(Host& h, const json& args, Responder respond) {
    const std::string kind = text_arg(args, "kind");
    const GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                                : kind == "warning" ? GTK_MESSAGE_WARNING
                                                    : GTK_MESSAGE_INFO;
    const std::string text = text_arg(args, "message");
    // The text is passed as an argument of "%s" because the function takes a printf format; a
    // message such as "100%" would otherwise be read as one. No stock buttons are asked for, as
    // the single button gets its own label below.
    GtkWidget* dialog = gtk_message_dialog_new(
        h.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_NONE, "%s", text.c_str());
    const std::string title = text_arg(args, "title");
    gtk_window_set_title(GTK_WINDOW(dialog),
                         title.empty() ? h.manifest->product_name.c_str() : title.c_str());
    const std::string ok = text_arg(args, "okLabel");
    gtk_dialog_add_button(GTK_DIALOG(dialog), ok.empty() ? "OK" : ok.c_str(), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response),
                     new Responder(std::move(respond)));
    gtk_widget_show(dialog);
}

// Keeps the callback alive while the launch is under way; on_launched takes it over and frees it.
struct OpenCall {
    std::function<void(std::string)> done;
};

// Finishes the launch and reports by text: an empty string means success, anything else is the
// error to show.
void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<OpenCall> call(static_cast<OpenCall*>(data));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        call->done({});
    } else {
        call->done(error ? error->message : "The address could not be opened");
        g_clear_error(&error);
    }
}

// What GTK draws for the page (the open list of a drop-down, the file choosers, the menu bar) and
// the web view's own parts of form controls follow the page's theme. Without one ("system") the
// desktop's preference as it was at start comes back. Answers the scheme now in effect.
std::string set_color_scheme(const json& value) {
    GtkSettings* settings = gtk_settings_get_default();
    // Worked out on the first call only, before the g_object_set below writes the same property.
    // Read again later, it would give back the page's last choice instead of the desktop's.
    static const bool desktop_prefers_dark = [settings] {
        if (!settings) return false;
        gboolean prefer_dark = FALSE;
        gchar* theme = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                     &theme, nullptr);
        // A theme can be dark by name alone: "Adwaita-dark" counts as dark even when the
        // preference flag is off.
        const bool dark_theme = theme && g_str_has_suffix(theme, "-dark");
        g_free(theme);
        return prefer_dark || dark_theme;
    }();
    const bool dark = value.is_string() ? value == "dark" : desktop_prefers_dark;
    if (settings) {
        g_object_set(settings, "gtk-application-prefer-dark-theme", gboolean(dark), nullptr);
    }
    // The inner quotes belong to the answer, which is JSON text.
    return dark ? "\"dark\"" : "\"light\"";
}

}  // namespace

// A refused address calls done before this function returns, an accepted one calls it later from
// on_launched, so callers must cope with both orders.
void open_with_system_handler(const std::string& url, std::function<void(std::string)> done) {
    if (!opener_allows(url)) {
        done("Not allowed to open url " + url);
        return;
    }
    // The desktop's handler for the scheme, started directly with the address as one
    // argument; no shell is involved.
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, on_launched,
                                            new OpenCall{std::move(done)});
}

// Answers from the geometry kept in the host, not from GTK. set_main_window_fullscreen does not
// touch that flag, so the answer need not change right after a request.
bool main_window_is_fullscreen(Host& h) {
    return h.window && h.geometry.fullscreen;
}

// Only asks for the change; the window manager carries it out later and may decline.
void set_main_window_fullscreen(Host& h, bool fullscreen) {
    if (!h.window) return;
    if (fullscreen) {
        gtk_window_fullscreen(h.window);
    } else {
        gtk_window_unfullscreen(h.window);
    }
}

// Every branch either answers through respond or moves it into a call that will, and then returns,
// so that no request is answered twice. Successful answers are JSON text, hence "null" and "true"
// as strings.
void serve_page_service(Host& h, std::string_view key, const CommandArgs& args, Responder respond) {
    if (key == "plugin:dialog|open") return file_dialog(h, args, false, std::move(respond));
    if (key == "plugin:dialog|save") return file_dialog(h, args, true, std::move(respond));
    if (key == "plugin:dialog|message") return message_dialog(h, args, std::move(respond));
    if (key == "plugin:opener|open_url") {
        const std::string url = text_arg(args, "url");
        // The responder moves into the callback, so it must not be used after this call.
        open_with_system_handler(url, [respond = std::move(respond)](std::string error) {
            if (error.empty()) {
                respond(std::string("null"));
            } else {
                respond(Failure{std::move(error)});
            }
        });
        return;
    }
    if (key == "plugin:window|is_fullscreen") {
        if (!h.window) return respond(Failure{"window not found"});
        return respond(std::string(main_window_is_fullscreen(h) ? "true" : "false"));
    }
    if (key == "plugin:window|set_fullscreen") {
        if (!h.window) return respond(Failure{"window not found"});
        if (!args.is_object() || !args.contains("value") || !args["value"].is_boolean()) {
            return respond(Failure{"invalid args `value` for command `set_fullscreen`"});
        }
        set_main_window_fullscreen(h, args["value"].get<bool>());
        return respond(std::string("null"));
    }
    if (key == "plugin:window|set_theme") {
        if (!h.window) return respond(Failure{"window not found"});
        // A missing value is treated like null, which set_color_scheme takes as a return to the
        // desktop's preference.
        const json value = args.is_object() && args.contains("value") ? args["value"] : json();
        if (!value.is_null() && value != "dark" && value != "light") {
            return respond(Failure{"invalid args `value` for command `set_theme`"});
        }
        return respond(set_color_scheme(value));
    }
    // The file system's scope allows no path; the other granted services are not offered.
    if (key.starts_with("plugin:fs|")) return respond(Failure{"forbidden path"});
    // A command can be granted and still end here: "plugin:dialog|ask" is in the grant but has no
    // branch above, so it gets "plugin:dialog|ask is not available".
    respond(Failure{std::string(key) + " is not available"});
}

}  // namespace tvq::host
