// Files dragged onto the window from outside: the page hears "over", "drop" and "leave" with
// the paths, and WebKit never sees such a drag (it would navigate to the dropped file).
// Drags that start inside the page are left to WebKit.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace tvq::host {

namespace {

constexpr const char* kDragDropEvent = "tvq://drag-drop";

// A drag begun by a widget of this program has a source widget and is refused first. Otherwise
// either a target the view accepts or a listed text/uri-list is enough.
bool is_outside_file_drag(GtkWidget* widget, GdkDragContext* context) {
    if (gtk_drag_get_source_widget(context) != nullptr) return false;
    GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    return gtk_drag_dest_find_target(widget, context, nullptr) != GDK_NONE ||
           g_list_find(gdk_drag_context_list_targets(context), uri_list) != nullptr;
}

// GTK reports positions in logical pixels, so the view's scale goes along: at scale 2, x = 100
// reaches the page as 200.
void send_drag_event(Host& h, const char* type) {
    const int scale = h.view ? gtk_widget_get_scale_factor(GTK_WIDGET(h.view)) : 1;
    send_event_to_page(h, kDragDropEvent, drag_event_payload(h.drop, type, scale));
}

// The pending idle source goes first. Once the state is overwritten its id is lost, and send_leave
// would run against the next drag.
void reset_drop(Host& h) {
    if (h.drop.leave_source) g_source_remove(h.drop.leave_source);
    h.drop = DropState{};
}

// The data arrives later, in on_drag_data_received. Motion events repeat during a drag, so the
// flag keeps them from asking again.
void request_data(GtkWidget* widget, GdkDragContext* context, guint time) {
    auto& h = the_host();
    if (h.drop.data_requested) return;
    h.drop.data_requested = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                        gpointer data) {
    auto& h = *static_cast<Host*>(data);
    if (!is_outside_file_drag(widget, context)) return FALSE;
    // The pointer is back over the view, so a leave still waiting in the idle queue no longer
    // holds.
    if (h.drop.leave_source) {
        g_source_remove(h.drop.leave_source);
        h.drop.leave_source = 0;
    }
    h.drop.active = true;
    h.drop.x = x;
    h.drop.y = y;
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    // Unset paths mean that no data has come yet; an empty list counts as received. The first
    // "over" is then sent by on_drag_data_received.
    if (h.drop.paths) {
        send_drag_event(h, "over");
    } else {
        request_data(widget, context, time);
    }
    return TRUE;  // WebKit does not see it
}

gboolean send_leave(gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // The return value ends this source. Clearing the id keeps reset_drop from removing it as
    // well.
    h.drop.leave_source = 0;
    if (!h.drop.dropped && h.drop.active) {
        send_drag_event(h, "leave");
        reset_drop(h);
    }
    return G_SOURCE_REMOVE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    if (!h.drop.active) return;
    (void)context;
    // This signal has no return value that could end it, so the emission is stopped by name before
    // WebKit's own handler runs.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK sends "leave" just before "drop" too; the page hears it only if no drop follows.
    if (!h.drop.leave_source) h.drop.leave_source = g_idle_add(send_leave, &h);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                      gpointer data) {
    auto& h = *static_cast<Host*>(data);
    if (!is_outside_file_drag(widget, context)) return FALSE;
    h.drop.active = true;
    h.drop.dropped = true;
    h.drop.x = x;
    h.drop.y = y;
    h.drop.time = time;
    if (h.drop.paths) {
        send_drag_event(h, "drop");
        gtk_drag_finish(context, TRUE, FALSE, time);
        reset_drop(h);
    } else {
        // A request from the motion phase may still be open; clearing the flag lets request_data
        // ask again with the drop's time.
        h.drop.data_requested = false;
        request_data(widget, context, time);
    }
    return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    // Data that was not requested here passes on to WebKit.
    if (!h.drop.active || !h.drop.data_requested) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(selection);
    for (gchar** u = uris; u && *u; ++u) {
        gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
        if (path) paths.emplace_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    h.drop.paths = std::move(paths);
    if (h.drop.dropped) {
        // The payload reads h.drop, so the event must go out before reset_drop empties it.
        send_drag_event(h, "drop");
        gtk_drag_finish(context, TRUE, FALSE, time);
        reset_drop(h);
    } else {
        send_drag_event(h, "over");
    }
}

}  // namespace

std::string drag_event_payload(const DropState& drop, std::string_view type, int scale) {
    nlohmann::json payload = {{"type", type}};
    if (type != "leave") {
        payload["paths"] = drop.paths.value_or(std::vector<std::string>{});
        payload["position"] = {{"x", drop.x * scale}, {"y", drop.y * scale}};
    }
    // File names need not be valid UTF-8, and a strict dump would throw on them. Bad bytes become
    // the replacement character instead.
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void install_file_drops(Host& h) {
    GtkWidget* view = GTK_WIDGET(h.view);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), &h);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), &h);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), &h);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), &h);
}

}  // namespace tvq::host
