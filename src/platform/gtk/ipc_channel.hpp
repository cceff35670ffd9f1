#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "command_router.hpp"

namespace tessary::platform::gtk {

// Carries page commands from the web view to the router and the replies back.
// The page posts {"cmd", "args"} as text to window.webkit.messageHandlers.tessary
// and gets the reply envelope as text; host_script() wraps that in invoke().
class IpcChannel {
public:
    IpcChannel(host::CommandRouter& router, std::string window_label);
    ~IpcChannel();

    IpcChannel(const IpcChannel&) = delete;
    IpcChannel& operator=(const IpcChannel&) = delete;

    // Registers the message handler and the host script on `manager`.
    void attach(WebKitUserContentManager* manager);

    // The view whose address decides whether a request comes from our content.
    void watch(WebKitWebView* view);

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);
    host::CommandOrigin origin() const;

    host::CommandRouter& router_;
    std::string window_label_;
    WebKitUserContentManager* manager_ = nullptr;
    WebKitWebView* view_ = nullptr;  // weak
};

}  // namespace tessary::platform::gtk
