// The least a WebKitGTK program does to show a page: one window, one web view,
// one line of HTML. Its script posts 'ready' at once and 'drawn' once the line
// has been painted (two animation frames later); each message creates the file
// named for it on the command line. Then the program runs until SIGTERM.
// measure.sh compares our start-up and memory against this.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr char kPage[] =
    "<p>Ready.</p><script>const post = (m) => window.webkit.messageHandlers.ready.postMessage(m); post('ready'); "
    "requestAnimationFrame(() => requestAnimationFrame(() => post('drawn')));</script>";

struct Markers {
    const char* ready;
    const char* drawn;
};

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    const auto* markers = static_cast<const Markers*>(data);
    gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    const char* marker = g_strcmp0(text, "drawn") == 0 ? markers->drawn : markers->ready;
    g_free(text);
    if (marker != nullptr) g_file_set_contents(marker, "", 0, nullptr);
}

gboolean on_term(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s READY-MARKER [DRAWN-MARKER]\n", argv[0]);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "fatal: cannot open a display\n");
        return 101;
    }
    const Markers markers{argv[1], argc == 3 ? argv[2] : nullptr};
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_message), const_cast<Markers*>(&markers));
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    g_object_unref(content);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 700);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_signal_add(SIGTERM, &on_term, nullptr);

    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
