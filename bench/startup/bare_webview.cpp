// The least a WebKitGTK program does to show a page: one window, one web view,
// one line of HTML. Its script posts 'ready' at once and 'drawn' once the line
// has been painted (two animation frames later); each message creates the file
// named for it on the command line. Then the program runs until SIGTERM.
// measure.sh compares our start-up and memory against this.
//
// With --echo RESULT-FILE the page instead times the least a page -> program
// -> page message costs in WebKitGTK: a handler with reply that answers at
// once, called as bench/window/roundtrip.js calls the application (median of
// 50 batches of 100, after 500 to warm up); the median goes into RESULT-FILE.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr char kPage[] =
    "<p>Ready.</p><script>const post = (m) => window.webkit.messageHandlers.ready.postMessage(m); post('ready'); "
    "requestAnimationFrame(() => requestAnimationFrame(() => post('drawn')));</script>";

constexpr char kEchoPage[] =
    "<p>Echo.</p><script>(async () => { const echo = window.webkit.messageHandlers.echo; "
    "const call = () => echo.postMessage('{\"cmd\":\"echo\"}'); "
    "for (let i = 0; i < 500; i += 1) await call(); const perCall = []; "
    "for (let b = 0; b < 50; b += 1) { const t = performance.now(); for (let i = 0; i < 100; i += 1) await call(); "
    "perCall.push((performance.now() - t) / 100); } perCall.sort((x, y) => x - y); "
    "window.webkit.messageHandlers.ready.postMessage('result ' + perCall[25].toFixed(4)); })();</script>";

struct Markers {
    const char* ready;
    const char* drawn;
};

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    const auto* markers = static_cast<const Markers*>(data);
    gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    if (g_str_has_prefix(text, "result ")) {
        g_file_set_contents(markers->ready, text + 7, -1, nullptr);
    } else {
        const char* marker = g_strcmp0(text, "drawn") == 0 ? markers->drawn : markers->ready;
        if (marker != nullptr) g_file_set_contents(marker, "", 0, nullptr);
    }
    g_free(text);
}

// Answers at once with the message itself, on the main thread.
gboolean on_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, message);
    return TRUE;
}

gboolean on_term(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    const bool echo = argc == 3 && g_strcmp0(argv[1], "--echo") == 0;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s READY-MARKER [DRAWN-MARKER] | --echo RESULT-FILE\n", argv[0]);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "fatal: cannot open a display\n");
        return 101;
    }
    const Markers markers = echo ? Markers{argv[2], nullptr} : Markers{argv[1], argc == 3 ? argv[2] : nullptr};
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_message), const_cast<Markers*>(&markers));
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    if (echo) {
        g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
    }
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    g_object_unref(content);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 700);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_signal_add(SIGTERM, &on_term, nullptr);

    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), echo ? kEchoPage : kPage, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
