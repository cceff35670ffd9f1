// The least a WebKitGTK program does before a page script runs: one window,
// one web view, one line of HTML whose script posts a message. The message's
// arrival is marked by creating the file named on the command line; then the
// program runs until SIGTERM. measure.sh compares our start-up against this.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr char kPage[] = "<script>window.webkit.messageHandlers.ready.postMessage('ready')</script>";

void on_ready(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer marker) {
    g_file_set_contents(static_cast<const char*>(marker), "", 0, nullptr);
}

gboolean on_term(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MARKER-FILE\n", argv[0]);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "fatal: cannot open a display\n");
        return 101;
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), argv[1]);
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
