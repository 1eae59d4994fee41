// The page's one channel: the script-message handler "tvq" with reply. A message is
// {cmd, args, token}; the answer is {ok: true, value} or {ok: false, error}. Replies are built
// on the main thread in the JavaScript context of the message they answer.

#include <jsc/jsc.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "host/host.h"
#include "host/host_context.h"
#include "host/permissions.h"
#include "utils/utf8.h"

namespace tvq::host {

namespace {

using nlohmann::json;

// The signal detail after "::" in install_page_bridge has to be this same name.
constexpr const char* kHandlerName = "tvq";

// Returns the text with invalid UTF-8 replaced, for the GLib and JSON calls that accept only valid
// text.
std::string valid_text(std::string_view text) {
    if (is_valid_utf8(text)) return std::string(text);
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

// A reply waiting for its answer; owns references to the reply and its JS context.
class PendingReply {
  public:
    // Takes its own references, since the reply and its context must outlast the signal handler
    // when a command answers later.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    // The last reference may go on a worker thread; WebKit objects are released on the main
    // thread only.
    ~PendingReply() {
        // Captures the two pointers and not `this`, because the object no longer exists when a
        // queued release runs.
        auto release = [reply = reply_, context = context_] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        };
        if (g_main_context_is_owner(g_main_context_default())) {
            release();
        } else {
            queue_on_main_thread(release);
        }
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // Main thread only.
    void answer(const CommandAnswer& answer) {
        std::string envelope;
        if (answer.ok()) {
            const std::string& value = answer.value();
            // The value is already JSON text and is inserted as it stands: "[1,2]" gives
            // {"ok":true,"value":[1,2]}, and an empty value becomes null. An error is plain text
            // and goes through the JSON writer below, which escapes it.
            envelope =
                "{\"ok\":true,\"value\":" + (value.empty() ? std::string("null") : value) + "}";
        } else {
            envelope = json{{"ok", false}, {"error", valid_text(answer.error())}}.dump(
                -1, ' ', false, json::error_handler_t::replace);
        }
        JSCValue* value = jsc_value_new_from_json(context_, envelope.c_str());
        // A value that is not valid JSON raises an exception in the context. It is cleared so that
        // it does not linger there, and the page gets a fixed error instead of waiting for a reply
        // that never comes.
        if (!value || jsc_context_get_exception(context_)) {
            jsc_context_clear_exception(context_);
            if (value) g_object_unref(value);
            value = jsc_value_new_from_json(
                context_, R"({"ok":false,"error":"The answer could not be passed to the page"})");
        }
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

  private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// A command may answer at once or later from a worker thread; both ways end in
// PendingReply::answer on the main thread. The shared pointer keeps the reply alive until then.
void answer_on_main_thread(std::shared_ptr<PendingReply> pending, CommandAnswer answer) {
    if (g_main_context_is_owner(g_main_context_default())) {
        pending->answer(answer);
        return;
    }
    queue_on_main_thread(
        [pending = std::move(pending), answer = std::move(answer)] { pending->answer(answer); });
}

// Tests the sender's address, then the message's form, then the token, and only then looks at the
// command. Each refusal is answered too, so the page's promise settles. TRUE tells WebKit that the
// message is handled, even if the answer follows later.
gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer data) {
    auto& h = *static_cast<Host*>(data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    // Captures by reference and is meant for use inside this call only. The command callbacks
    // below copy `pending` instead, as they may run after it has returned.
    auto refuse = [&](std::string text) { pending->answer(Failure{std::move(text)}); };

    // Only the program's own page in the main window may call.
    if (!h.view || !is_app_uri(webkit_web_view_get_uri(h.view))) {
        refuse("Message refused: not from the program's page");
        return TRUE;
    }
    // Stays null if the message is no object, and becomes a discarded value if the text does not
    // parse. Neither passes the is_object test, so both end as a malformed message.
    json doc;
    if (jsc_value_is_object(message)) {
        gchar* text = jsc_value_to_json(message, 0);
        if (text) doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
        g_free(text);
    }
    if (!doc.is_object() || !doc.contains("cmd") || !doc["cmd"].is_string()) {
        refuse("Malformed message: expected {cmd, args}");
        return TRUE;
    }
    auto token = doc.find("token");
    if (token == doc.end() || !token->is_string() || token->get<std::string>() != h.token) {
        refuse("Message refused: not from the main frame");
        return TRUE;
    }
    const std::string cmd = doc["cmd"].get<std::string>();
    // A message without "args" counts as one with an empty object. The arguments are moved out of
    // `doc`, which must not be asked for them again.
    CommandArgs args = doc.contains("args") ? std::move(doc["args"]) : json::object();

    // Names with this prefix are page services and need a grant for the main window; every other
    // name goes to the command dispatcher.
    if (cmd.starts_with("plugin:")) {
        if (!is_granted(cmd, kMainWindowLabel)) {
            refuse(refusal_text(cmd));
            return TRUE;
        }
        serve_page_service(h, cmd, args, [pending](CommandAnswer answer) {
            answer_on_main_thread(pending, std::move(answer));
        });
        return TRUE;
    }
    invoke_command(*h.ctx, cmd, std::move(args), [pending](CommandAnswer answer) {
        answer_on_main_thread(pending, std::move(answer));
    });
    return TRUE;
}

}  // namespace

void install_page_bridge(Host& h, WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                           nullptr);
    // The handler keeps a plain pointer to the host, which therefore has to outlive the
    // connection.
    g_signal_connect(manager, "script-message-with-reply-received::tvq",
                     G_CALLBACK(on_message_with_reply), &h);
    // The token is set in the top frame of the program's page only, before any page script.
    const std::string script = "Object.defineProperty(window, '__tvqToken', {value: '" + h.token +
                               "', writable: false, enumerable: false});";
    const std::string origin_pattern = std::string(kAppOrigin) + "/*";
    const char* allow[] = {origin_pattern.c_str(), nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    // The manager holds its own reference to the script.
    webkit_user_script_unref(user_script);
}

void send_event_to_page(Host& h, const std::string& event, const std::string& payload_json) {
    // Events are not queued: one sent while no page of the program is loaded is dropped.
    if (!h.view || !is_app_uri(webkit_web_view_get_uri(h.view))) return;
    GVariantBuilder builder;
    // Each key of this dictionary becomes a variable of the same name in the function below, so
    // "event" and "payload" must match the names used there. The payload arrives as a string of
    // JSON text, not as an object.
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "event",
                          g_variant_new_string(valid_text(event).c_str()));
    g_variant_builder_add(&builder, "{sv}", "payload",
                          g_variant_new_string(valid_text(payload_json).c_str()));
    // The payload travels as an argument, never as script text.
    webkit_web_view_call_async_javascript_function(
        h.view,
        "if (typeof window.__tvqReceive === 'function') window.__tvqReceive(event, payload);", -1,
        g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tvq::host
