/*
 * Builds the window around a WebKit view, feeds the view the embedded page through a custom URI
 * scheme and passes outside links to the system opener. setup_app drives the start: window, menu,
 * showing, then the files to open. A user's close goes from on_delete to
 * request_main_window_close, and the page's "close" signal or a timer then leads to
 * close_main_window, which saves the geometry and destroys the window. The signal handlers that
 * need state share one Host through their data pointer. on_destroy clears its widget pointers, so
 * code that may run later tests them for null.
 */
#include <libsoup/soup.h>

#include <cstring>
#include <random>
#include <string>

#include "commands/app.h"
#include "host/assets.h"
#include "host/host.h"
#include "host/host_context.h"
#include "host/open_files.h"
#include "host/permissions.h"
#include "utils/app_data.h"

namespace tvq::host {

// Signal handlers, timers and queued closures keep this address, so the object has to stay in
// place for the whole run.
Host& the_host() {
    static Host* host = new Host;  // never destroyed, like the context
    return *host;
}

// A plain prefix test would also accept a host such as "localhostx", so the character after the
// origin must be a slash. Equality is tested first, which means that character exists whenever it
// is read.
bool is_app_uri(const char* uri) {
    if (!uri) return false;
    const std::string_view u(uri);
    return u == kAppOrigin || (u.starts_with(kAppOrigin) && u[kAppOrigin.size()] == '/');
}

namespace {

// The page is one document: the only address it may navigate to is its own shell (a reload).
// Anything else, a same-origin asset dropped or clicked included, would replace the page.
bool is_page_shell_uri(const char* uri) {
    if (!is_app_uri(uri)) return false;
    std::string_view path = std::string_view(uri).substr(kAppOrigin.size());
    // Cuts the query and fragment: "/index.html?a=1#b" becomes "/index.html". With neither
    // present, find_first_of gives npos and the whole path stays.
    path = path.substr(0, path.find_first_of("?#"));
    return path.empty() || path == "/" || path == "/index.html";
}

// Each round keeps the low four bits of a random number as one hex digit, so 0x2b gives 11 and
// thus "b". The 32 digits carry 128 bits.
std::string random_token() {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += kHex[rd() & 15];
    return token;
}

void delete_string(gpointer data) {
    delete static_cast<std::string*>(data);
}

// Serves the embedded page under tolvance://localhost/.
void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<AssetResponse> response;
    if (is_app_uri(uri)) {
        const char* path = webkit_uri_scheme_request_get_path(request);
        // An unknown path still gets an answer, the page shell, so the not-found error below is
        // left for foreign addresses and for a shell that cannot be served.
        response = serve_asset(*h.manifest->assets, path ? path : "/");
    }
    if (!response) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The GBytes borrows this buffer without copying, and WebKit may read it after this function
    // has returned. The string therefore lives on the heap until delete_string runs with the last
    // reference.
    auto* body = new std::string(std::move(response->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), delete_string, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(reply, 200, "OK");
    webkit_uri_scheme_response_set_content_type(reply, response->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (response->is_html) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    h.manifest->content_security_policy.c_str());
    }
    // A stored copy must be revalidated before it is used again, so files of an earlier build are
    // not shown unchecked.
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    // The reply takes ownership of the headers, which is why they are not released below with the
    // other objects.
    webkit_uri_scheme_response_set_http_headers(reply, headers);
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// The page may show only the program's own origin; outside links go to the system opener.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: the default
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // The shell is accepted only as a navigation of the existing view. The same address asked for
    // as a new window is refused, like everything else.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (is_page_shell_uri(uri) || (uri && std::strcmp(uri, "about:blank") == 0))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Returning TRUE promises WebKit that the decision has been made, so it must be used or
    // ignored on each path that does so.
    webkit_policy_decision_ignore(decision);
    const auto nav_type = webkit_navigation_action_get_navigation_type(action);
    // Only a clicked link or a new-window request may reach the opener. A redirect or a script
    // that sets the location is dropped without starting another program.
    const bool followed_link = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                               nav_type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (followed_link && uri && opener_allows(uri)) {
        open_with_system_handler(uri, [](std::string) {});
    }
    return TRUE;
}

// Never a second window: an outside address asked for by window.open goes to the opener.
GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && opener_allows(uri)) open_with_system_handler(uri, [](std::string) {});
    // Null tells WebKit that no view was made, so the page's window.open call yields no window.
    return nullptr;
}

// Ends the close that request_main_window_close began: WebKit emits "close" once the page's unload
// handlers have let it go. A window.close from the page can arrive here too.
gboolean on_view_close(WebKitWebView*, gpointer data) {
    close_main_window(*static_cast<Host*>(data));
    return TRUE;
}

// A page that does not let the window go in this time (hung, or its process gone) is closed
// all the same.
constexpr guint kPageCloseTimeoutMs = 3000;

gboolean on_page_close_timeout(gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // Cleared before the call so that close_main_window does not try to remove the source that is
    // running; the return value ends it.
    h.page_close_timeout = 0;
    close_main_window(h);
    return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
    // These two reasons mean the page was lost unexpectedly. A process ended on request through
    // the API is not reloaded.
    if (reason == WEBKIT_WEB_PROCESS_CRASHED ||
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        g_printerr("tolvance: the page's process ended; reloading the page\n");
        webkit_web_view_reload(view);
    }
}

// WebDriver asks for a browsing context: it is the main view.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // WebKit expects a view created with "is-controlled-by-automation" here, which make_web_view
    // sets when h.automation is on.
    return h.view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, h.manifest->product_name.c_str());
    const auto& v = h.manifest->package.version;
    webkit_application_info_set_version(info, v.major, v.minor, v.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), &h);
}

// Records the geometry the keeper saves: the normal size and position, and the flags.
gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    int w = 0;
    int hh = 0;
    int x = 0;
    int y = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &w, &hh);
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    h.geometry.x = x;
    h.geometry.y = y;
    // The normal size must survive maximizing. If a 1280x800 window at 50,40 is maximized, x and y
    // follow the new place, while width, height, prev_x and prev_y still say 1280, 800, 50 and 40.
    if (!h.geometry.maximized && !h.geometry.fullscreen) {
        h.geometry.width = w;
        h.geometry.height = hh;
        h.geometry.prev_x = x;
        h.geometry.prev_y = y;
    }
    // Until the first configure event nothing is saved, so a window that never got a real geometry
    // cannot overwrite the stored one.
    h.geometry_known = true;
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // Both flags are read from the complete new state, not from the changed bits, so repeated
    // events give the same result.
    h.geometry.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    h.geometry.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

// The first request returns TRUE, which keeps the window while the page is asked. A second finds
// the timer running and returns FALSE, and GTK then destroys the window without close_main_window.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // Saved up front because the FALSE path has no later point at which the window still exists.
    save_main_window_state(h);
    // A second request while the page is asked closes at once.
    if (!h.view || h.page_close_timeout != 0) return FALSE;
    request_main_window_close(h);
    return TRUE;
}

// A close timer can still be pending here. When it fires, close_main_window finds no window and
// returns.
void on_destroy(GtkWidget*, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    h.window = nullptr;
    h.view = nullptr;
    h.menu_bar = nullptr;
}

// Work areas leave out panels and docks. Without a display the list is empty, and plan_restore has
// to cope with that.
std::vector<Rect> monitor_work_areas() {
    std::vector<Rect> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle r;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
        out.push_back(Rect{r.x, r.y, r.width, r.height});
    }
    return out;
}

// Drops the error text: without a folder, restore_geometry uses the configured size and
// save_main_window_state does nothing.
std::optional<std::filesystem::path> config_dir(Host& h) {
    auto dir = app_config_dir(*h.ctx);
    if (!dir) return std::nullopt;
    return *dir;
}

// Starts from the configured size and lets a restore plan replace it. It runs before the window is
// shown, so the user does not see it jump.
void restore_geometry(Host& h, const WindowConfig& config) {
    const int min_w = static_cast<int>(config.min_width);
    const int min_h = static_cast<int>(config.min_height);
    int width = static_cast<int>(config.width);
    int height = static_cast<int>(config.height);
    std::optional<WindowState> saved;
    if (auto dir = config_dir(h)) saved = load_window_state(*dir, config.label);
    std::optional<RestorePlan> plan;
    if (saved) plan = plan_restore(*saved, monitor_work_areas(), min_w, min_h);
    if (plan) {
        width = plan->width;
        height = plan->height;
    }
    gtk_window_set_default_size(h.window, width, height);
    // Recorded by hand because on_configure skips the size while the window is maximized. A window
    // that starts maximized would otherwise have no normal size to save.
    h.geometry.width = width;
    h.geometry.height = height;
    if (!plan) return;
    if (plan->position) {
        gtk_window_move(h.window, plan->position->first, plan->position->second);
        h.geometry.x = h.geometry.prev_x = plan->position->first;
        h.geometry.y = h.geometry.prev_y = plan->position->second;
    }
    gtk_window_set_decorated(h.window, plan->decorated);
    if (plan->maximized) gtk_window_maximize(h.window);
    if (plan->fullscreen) gtk_window_fullscreen(h.window);
}

WebKitWebContext* make_web_context(Host& h) {
    // The page's local storage and caches live in the program's own folders.
    std::string data_dir;
    std::string cache_dir;
    if (auto dir = app_data_dir(*h.ctx)) data_dir = (*dir / "webview").string();
    cache_dir = (std::filesystem::path(g_get_user_cache_dir()) / h.manifest->identifier / "webview")
                    .string();
    // A null data directory leaves the choice to WebKit when the program's own folder cannot be
    // found.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.empty() ? nullptr : data_dir.c_str(),
        "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    const std::string scheme(kAppScheme);
    // The handler keeps &h with no destroy function, so the host must outlive the context.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_scheme_request, &h,
                                           nullptr);
    // Secure and CORS-enabled, so module scripts with the crossorigin attribute load; not
    // "local", which would refuse them.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    if (h.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &h);
    }
    return context;
}

WebKitWebView* make_web_view(Host& h) {
    WebKitWebContext* context = make_web_context(h);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The bridge goes into the content manager before the view exists, so it is in place when the
    // first document loads.
    install_page_bridge(h, content);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, h.automation);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, h.automation);
    // window.open reaches the navigation policy, which hands the address to the opener.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);

    // The context, the content manager and the automation flag can be set only at construction, so
    // the view is built with g_object_new. It holds its own references, and those taken here are
    // released below.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", h.automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &h);
    g_signal_connect(view, "create", G_CALLBACK(on_create_web_view), &h);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), &h);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &h);
    return view;
}

}  // namespace

void create_main_window(Host& h) {
    // Requires at least one window in the manifest; front() on an empty list is undefined.
    const WindowConfig& config = h.manifest->windows.front();
    // Drawn before make_web_view, so that install_page_bridge already finds the token in the host.
    h.token = random_token();

    const auto& icon = h.manifest->default_icon;
    // The pixbuf borrows the pixels and gets no free function, so they must last as long as GTK
    // uses the icon. A row is width * 4 bytes, 128 for 32 pixels.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);

    h.window = GTK_WINDOW(gtk_application_window_new(h.app));
    gtk_window_set_title(h.window, config.title.c_str());
    gtk_window_set_resizable(h.window, config.resizable);
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width);
    hints.min_height = static_cast<int>(config.min_height);
    gtk_window_set_geometry_hints(h.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    restore_geometry(h, config);

    h.layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(h.window), h.layout);
    h.view = make_web_view(h);
    // Packed from the end, the view stays below anything added at the start of the box later.
    gtk_box_pack_end(GTK_BOX(h.layout), GTK_WIDGET(h.view), TRUE, TRUE, 0);
    if (config.drag_drop_enabled) install_file_drops(h);

    g_signal_connect(h.window, "configure-event", G_CALLBACK(on_configure), &h);
    g_signal_connect(h.window, "window-state-event", G_CALLBACK(on_window_state), &h);
    g_signal_connect(h.window, "delete-event", G_CALLBACK(on_delete), &h);
    g_signal_connect(h.window, "destroy", G_CALLBACK(on_destroy), &h);
    g_signal_connect(h.window, "key-press-event", G_CALLBACK(on_window_key_press), &h);

    // This must be an address that is_page_shell_uri accepts, or on_decide_policy would refuse the
    // first load.
    const std::string url = std::string(kAppOrigin) + "/" + config.url;
    webkit_web_view_load_uri(h.view, url.c_str());
    // Shows the contents but not the window itself; present_main_window does that once the menu is
    // installed.
    gtk_widget_show_all(h.layout);
    gtk_widget_grab_focus(GTK_WIDGET(h.view));
}

void present_main_window(Host& h) {
    // After the window has been destroyed a late request to show it has no effect.
    if (!h.window) return;
    gtk_window_deiconify(h.window);
    gtk_widget_show(GTK_WIDGET(h.window));
    gtk_window_present(h.window);
}

void save_main_window_state(Host& h) {
    if (!h.window || !h.geometry_known) return;
    auto dir = config_dir(h);
    if (!dir) return;
    WindowState state = h.geometry;
    // Visibility and decoration are not tracked by the event handlers, so they are read from the
    // live window into a copy of the geometry.
    state.visible = gtk_widget_get_visible(GTK_WIDGET(h.window));
    state.decorated = gtk_window_get_decorated(h.window);
    if (auto status = save_window_state(*dir, kMainWindowLabel, state); !status) {
        g_printerr("tolvance: the window state was not saved: %s\n", status.error().c_str());
    }
}

void close_main_window(Host& h) {
    // The close is happening now, so the timer must not fire afterwards.
    if (h.page_close_timeout != 0) {
        g_source_remove(h.page_close_timeout);
        h.page_close_timeout = 0;
    }
    if (!h.window) return;
    // Has to come before the destroy: on_destroy clears h.window, and a save without a window
    // returns at once.
    save_main_window_state(h);
    gtk_widget_destroy(GTK_WIDGET(h.window));
}

void request_main_window_close(Host& h) {
    if (!h.window) return;
    if (!h.view) {
        close_main_window(h);
        return;
    }
    // A running timer marks a close already in progress, so calling again neither restarts the
    // wait nor asks the page twice.
    if (h.page_close_timeout != 0) return;
    // The page runs its unload handlers first (it writes what it still holds back, such as
    // the settings saved a moment after the last change); its "close" then ends the window.
    h.page_close_timeout = g_timeout_add(kPageCloseTimeoutMs, on_page_close_timeout, &h);
    // Called after the timer is armed, so that a "close" signal finds the id and close_main_window
    // can remove it.
    webkit_web_view_try_close(h.view);
}

// Needs h.ctx, h.manifest and h.app to be set. The window comes first because the later steps work
// on it.
void setup_app(Host& h, const std::vector<std::string>& arguments, const std::string& cwd) {
    h.set_up = true;
    create_main_window(h);
    // The first menu is the German one; HostContext::install_menu calls the same function again
    // for another language.
    install_menu_for_language(h, "de");
    auto paths = filter_image_paths(arguments, cwd);
    present_main_window(h);
    hand_over_open_files(*h.ctx, std::move(paths));
}

}  // namespace tvq::host
