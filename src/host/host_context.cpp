/*
 * Carries work from any thread to the GLib main loop, where the page and the menu are handled.
 * Events are queued in every case, while menu requests run at once if the caller is already on the
 * main thread.
 */
#include "host/host_context.h"

#include <glib.h>

#include <string>

#include "host/host.h"

namespace tvq::host {

namespace {

gboolean run_queued(gpointer data) {
    auto* work = static_cast<std::function<void()>*>(data);
    (*work)();
    return G_SOURCE_REMOVE;
}

// Frees the closure as the source's destroy notification, so it is released even if the source is
// removed before it runs.
void delete_queued(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void run_on_main_thread(std::function<void()> work) {
    if (g_main_context_is_owner(g_main_context_default())) {
        work();
        return;
    }
    queue_on_main_thread(std::move(work));
}

// Sources of equal priority run in the order they were added, which keeps queued work in sequence.
void queue_on_main_thread(std::function<void()> work) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)),
                    delete_queued);
}

HostContext::HostContext(Host& host)
    : EnvContext([&host](std::string_view event, std::string_view payload) {
          // Always queued, also from the main thread, so events keep their order with the
          // replies that workers hand back the same way.
          queue_on_main_thread([&host, e = std::string(event), p = std::string(payload)] {
              send_event_to_page(host, e, p);
          });
          // Success means queued, not delivered.
          return ok_status();
      }),
      host_(host) {}

void HostContext::install_menu(std::string_view lang) {
    run_on_main_thread([this, l = std::string(lang)] { install_menu_for_language(host_, l); });
}

void HostContext::set_menu_check(std::string_view id, bool checked) {
    run_on_main_thread(
        [this, i = std::string(id), checked] { host::set_menu_check(host_, i, checked); });
}

}  // namespace tvq::host
