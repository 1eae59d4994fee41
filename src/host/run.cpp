#include "host/run.h"

#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/app.h"
#include "host/assets.h"
#include "host/host.h"
#include "host/host_context.h"
#include "host/manifest.h"
#include "host/open_files.h"

namespace tvq {

namespace {

using host::Host;

constexpr size_t kContextThreadStack = 8 * 1024 * 1024;
// Given as the first argument by the end-to-end tests: a separate instance that WebDriver
// may drive. Normal runs never allow automation.
constexpr const char* kAutomationFlag = "--automation";

struct ContextJob {
    const host::AssetStore* assets = nullptr;
    std::unique_ptr<host::AppManifest> manifest;
};

void* build_context_thread(void* data) {
    pthread_setname_np(pthread_self(), "tvq-gen-context");
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->manifest = std::make_unique<host::AppManifest>(host::build_manifest(*job->assets));
    } catch (...) {
        job->manifest.reset();
    }
    return nullptr;
}

// The manifest is built on a thread of its own with a large stack, as the record is big;
// the main thread waits for it.
const host::AppManifest* build_app_context(const host::AssetStore& assets) {
    ContextJob job;
    job.assets = &assets;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, build_context_thread, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
        std::fflush(stderr);
        _exit(101);
    }
    pthread_join(thread, nullptr);
    if (!job.manifest) {
        std::fputs("tolvance: the generated application context failed during its creation\n",
                   stderr);
        std::fflush(stderr);
        _exit(101);
    }
    return job.manifest.release();  // lives until the process ends
}

// The working directory, or empty when it cannot be determined.
std::string current_dir() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    gint argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> arguments(argv, argv + argc);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(command_line);
    std::string base = cwd && g_utf8_validate(cwd, -1, nullptr) ? cwd : "";

    if (!g_application_command_line_get_is_remote(command_line) && !h.set_up) {
        if (!arguments.empty()) arguments.erase(arguments.begin());  // the program path
        setup_app(h, arguments, current_dir());
        return 0;
    }
    // A later launch: all its arguments, its program path included, against its folder; with
    // its folder unknown, relative paths are looked up from our own.
    auto paths = host::filter_image_paths(arguments, base);
    host::present_main_window(h);
    hand_over_open_files(*h.ctx, std::move(paths));
    return 0;
}

// Ends as a close of the window does, so the page writes what it holds back; a second signal
// while the page is asked ends at once.
gboolean on_terminate_signal(gpointer data) {
    auto& h = *static_cast<Host*>(data);
    host::save_main_window_state(h);
    if (h.window && h.page_close_timeout == 0) {
        host::request_main_window_close(h);
    } else {
        g_application_quit(G_APPLICATION(h.app));
    }
    return G_SOURCE_CONTINUE;
}

GtkApplication* make_application(Host& h, GApplicationFlags flags) {
    GtkApplication* app = gtk_application_new(h.manifest->identifier.c_str(), flags);
    g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &h);
    return app;
}

// Whether a first copy owns the application's name on the session bus.
bool first_copy_running(const std::string& identifier) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", identifier.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned;
}

bool register_application(Host& h) {
    GError* error = nullptr;
    if (g_application_register(G_APPLICATION(h.app), nullptr, &error)) return true;
    std::fprintf(stderr, "tolvance: building the application failed: %s\n",
                 error ? error->message : "registration failed");
    g_clear_error(&error);
    return false;
}

}  // namespace

int run(int argc, char** argv) {
    // Writing to a closed pipe or socket must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    Host& h = host::the_host();
    std::vector<char*> args(argv, argv + argc);
    if (args.size() > 1 && std::strcmp(args[1], kAutomationFlag) == 0) {
        h.automation = true;
        args.erase(args.begin() + 1);
    }

    static const host::AssetStore assets(host::embedded_assets());
    h.manifest = build_app_context(assets);
    // Never destroyed: worker threads may still emit while the process ends.
    h.ctx = new host::HostContext(h);

    g_set_prgname("tolvance");
    g_set_application_name(h.manifest->product_name.c_str());
    // Registering as the first copy starts the toolkit, which needs the display; a later
    // copy only hands its arguments over and needs none.
    int gtk_argc = 1;
    char** gtk_argv = args.data();
    const bool have_display = gtk_init_check(&gtk_argc, &gtk_argv);
    if (!have_display && (h.automation || !first_copy_running(h.manifest->identifier))) {
        std::fputs("tolvance: building the application failed: cannot open display\n", stderr);
        return 101;
    }
    h.app = make_application(h, G_APPLICATION_HANDLES_COMMAND_LINE);
    // Without a session bus the application runs alone; GLib then registers locally.
    if (!register_application(h)) return 101;
    if (h.automation && g_application_get_is_remote(G_APPLICATION(h.app))) {
        // Started for tests while another copy runs: never hand over to it, run alone.
        g_object_unref(h.app);
        h.app =
            make_application(h, static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                                               G_APPLICATION_NON_UNIQUE));
        if (!register_application(h)) return 101;
    }
    if (!g_application_get_is_remote(G_APPLICATION(h.app))) {
        g_unix_signal_add(SIGTERM, on_terminate_signal, &h);
        g_unix_signal_add(SIGINT, on_terminate_signal, &h);
    }

    const int status =
        g_application_run(G_APPLICATION(h.app), static_cast<int>(args.size()), args.data());
    host::save_main_window_state(h);
    // Export workers may still be running: end here, without running the destructors of
    // objects they use.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace tvq
