#include "navigation_policy.hpp"

#include <cstring>
#include <exception>
#include <string>

#include "app_scheme.hpp"
#include "openable_url.hpp"

namespace tessary::platform::gtk {
namespace {

// The opener only starts xdg-open and reaps it on a thread of its own, so
// this returns at once and the window never waits for a browser.
void hand_to_desktop(host::Opener& opener, const char* uri) noexcept {
    if (!host::is_openable_url(uri)) return;
    try {
        opener.open_url(uri);
    } catch (const std::exception& error) {
        g_printerr("cannot open %s: %s\n", uri, error.what());
    } catch (...) {
        g_printerr("cannot open %s\n", uri);
    }
}

bool is_data_uri(const char* uri) {
    const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
    return scheme != nullptr && std::strcmp(scheme, "data") == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer opener) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own choice: show or download

    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));

    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && stays_in_app(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A data: address can only come from our own page: a file it hands over,
    // such as an export. It is saved, never shown in the window.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_data_uri(uri)) {
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    // A new window is never made, and nothing else is shown in this one.
    webkit_policy_decision_ignore(decision);
    if (uri != nullptr && !stays_in_app(uri)) hand_to_desktop(*static_cast<host::Opener*>(opener), uri);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void keep_navigation_in_app(WebKitWebView* view, host::Opener& opener) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &opener);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace tessary::platform::gtk
