#include "ipc_channel.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app_scheme.hpp"
#include "command_request.hpp"
#include "host_script.hpp"

namespace tessary::platform::gtk {
namespace {

constexpr char kHandlerName[] = "tessary";
constexpr char kTransport[] = "(body) => window.webkit.messageHandlers.tessary.postMessage(body)";

// A reply on its way back. Made and released on the main thread; a worker
// thread only fills in the text, so WebKit objects never leave the main thread.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::string text;
};

PendingReply* hold_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
    return new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)), {}};
}

gboolean deliver(gpointer data) {
    auto* pending = static_cast<PendingReply*>(data);
    JSCValue* value = jsc_value_new_string(pending->context, pending->text.c_str());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    return G_SOURCE_REMOVE;
}

void release(gpointer data) {
    auto* pending = static_cast<PendingReply*>(data);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
}

// Safe from any thread: the reply goes out from the main loop.
void send(PendingReply* pending, std::string text) {
    pending->text = std::move(text);
    g_idle_add_full(G_PRIORITY_DEFAULT, &deliver, pending, &release);
}

// On the main thread, inside the signal: the reply goes out at once.
void answer_now(PendingReply* pending, std::string text) {
    pending->text = std::move(text);
    deliver(pending);
    release(pending);
}

}  // namespace

IpcChannel::IpcChannel(host::CommandRouter& router, std::string window_label)
    : router_(router), window_label_(std::move(window_label)) {}

IpcChannel::~IpcChannel() {
    if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    if (manager_) {
        g_signal_handlers_disconnect_by_data(manager_, this);
        g_object_unref(manager_);
    }
}

void IpcChannel::attach(WebKitUserContentManager* manager) {
    manager_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager));
    const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(&IpcChannel::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);

    // Before any page script, in the top frame of our own pages only.
    const std::string source = host::host_script(kTransport);
    const std::string own_pages = std::string(kAppScheme) + "://*/*";
    const char* const allowed[] = {own_pages.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

void IpcChannel::watch(WebKitWebView* view) {
    view_ = view;
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

host::CommandOrigin IpcChannel::origin() const {
    // Navigation never leaves our scheme, but should a foreign page ever be
    // shown, its requests are refused.
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return {window_label_, is_app_uri(uri)};
}

gboolean IpcChannel::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self) {
    static_cast<IpcChannel*>(self)->handle(message, reply);
    return TRUE;
}

void IpcChannel::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    PendingReply* pending = hold_reply(reply, jsc_value_get_context(message));
    // Nothing may escape into WebKit's signal emission: every failure,
    // even running out of memory, becomes the page's error reply.
    try {
        if (!jsc_value_is_string(message)) throw host::RequestError("invalid request: the request is not text");
        std::unique_ptr<gchar, decltype(&g_free)> text(jsc_value_to_string(message), &g_free);
        host::CommandRequest request = host::parse_command_request(std::string_view(text.get()));
        const host::CommandOrigin from = origin();
        if (std::optional<host::CommandOutcome> quick = router_.run_if_quick(request.command, request.args, from)) {
            answer_now(pending, host::reply_envelope(quick->ok, quick->payload));
            return;
        }
        router_.dispatch(std::move(request.command), std::move(request.args), from,
                         [pending](host::CommandOutcome outcome) {
                             send(pending, host::reply_envelope(outcome.ok, outcome.payload));
                         });
    } catch (const std::exception& error) {
        send(pending, host::reply_envelope(false, error.what()));
    } catch (...) {
        send(pending, host::reply_envelope(false, "invalid request"));
    }
}

}  // namespace tessary::platform::gtk
