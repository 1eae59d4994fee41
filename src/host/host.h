#pragma once

// The desktop host: one GTK application with one window ("main") holding the native menu
// bar and the web view that shows the embedded page. Everything here runs on the main thread
// unless a function says otherwise.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_context.h"
#include "commands/command_table.h"
#include "host/manifest.h"
#include "host/window_state.h"

namespace tvq::host {

class HostContext;

struct DropState {
    bool active = false;  // an outside drag of files is over the view
    bool data_requested = false;
    bool dropped = false;  // released; waiting for the data
    std::optional<std::vector<std::string>> paths;
    int x = 0;
    int y = 0;
    guint time = 0;
    guint leave_source = 0;
};

struct Host {
    const AppManifest* manifest = nullptr;
    AppContext* ctx = nullptr;  // the HostContext in the program; tests give their own
    GtkApplication* app = nullptr;
    bool automation = false;  // started for tests: WebDriver may drive the view
    bool set_up = false;
    std::string token;  // marks messages from the page's top frame

    GtkWindow* window = nullptr;
    GtkWidget* layout = nullptr;
    GtkWidget* menu_bar = nullptr;
    GtkAccelGroup* accel_group = nullptr;
    WebKitWebView* view = nullptr;
    int menu_guard = 0;  // > 0 while the program itself sets check marks

    // Geometry as the window-state keeper records it.
    WindowState geometry;
    bool geometry_known = false;
    bool state_saved = false;
    guint page_close_timeout = 0;  // set while the page is asked to let the window close

    DropState drop;
};

// The one host of the process.
Host& the_host();

// Start-up steps (run.cpp).
void setup_app(Host& h, const std::vector<std::string>& arguments, const std::string& cwd);

// The window (main_window.cpp).
void create_main_window(Host& h);
void present_main_window(Host& h);
void save_main_window_state(Host& h);
void close_main_window(Host& h);
// Closes the window as a user's close does: the page may finish first (see main_window.cpp).
void request_main_window_close(Host& h);
bool is_app_uri(const char* uri);

// The page bridge (page_bridge.cpp): the script-message handler and events to the page.
void install_page_bridge(Host& h, WebKitUserContentManager* manager);
void send_event_to_page(Host& h, const std::string& event, const std::string& payload_json);

// The page's services (page_services.cpp): answers to "plugin:<service>|<command>" calls.
// `respond` is called exactly once, on the main thread, with the JSON result or the error.
using Responder = std::function<void(CommandAnswer)>;
void serve_page_service(Host& h, std::string_view key, const CommandArgs& args, Responder respond);

// The native menu (native_menu.cpp).
void install_menu_for_language(Host& h, std::string_view lang);
void set_menu_check(Host& h, std::string_view id, bool checked);
void on_menu_event(Host& h, std::string_view id);
gboolean on_window_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data);

// Full screen of the main window.
bool main_window_is_fullscreen(Host& h);
void set_main_window_fullscreen(Host& h, bool fullscreen);

// The system opener: web pages, mail and telephone links with the desktop's handler, never
// through a shell. `done` receives the failure text, or empty on success (main thread).
void open_with_system_handler(const std::string& url, std::function<void(std::string)> done);

// File drops from outside onto the view (file_drops.cpp).
void install_file_drops(Host& h);
// The page's "tvq://drag-drop" payload of one step of a drag ("over", "drop", "leave"): the
// paths and the position in device pixels, except on "leave".
std::string drag_event_payload(const DropState& drop, std::string_view type, int scale);

}  // namespace tvq::host
