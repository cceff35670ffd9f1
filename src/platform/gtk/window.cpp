// The window shell on GTK 3 and WebKitGTK: one window, its whole area the web view.
#include <errno.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <exception>
#include <functional>
#include <string>

#include "app_scheme.hpp"
#include "color_scheme.hpp"
#include "data_folder.hpp"
#include "download_names.hpp"
#include "file_chooser.hpp"
#include "ipc_channel.hpp"
#include "printing.hpp"
#include "web_view.hpp"
#include "window_shell.hpp"
#include "zoom.hpp"

namespace tessary::platform {
namespace {

constexpr int kStartFailure = 101;

int fail(const std::string& cause) {
    g_printerr("fatal: %s\n", cause.c_str());
    return kStartFailure;
}

std::string display_failure() {
    const char* name = gdk_get_display_arg_name();
    if (name == nullptr || *name == '\0') name = g_getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') name = g_getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return std::string("cannot open display ") + name;
}

struct Shell {
    GtkWidget* window = nullptr;
    bool closed = false;
    bool content_started = false;  // the web process has shown a page since it last started
    guint close_retry = 0;         // a close waiting for a dialog to go
    int status = 0;
};

void on_destroy(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->window = nullptr;
    shell->closed = true;
    if (gtk_main_level() > 0) gtk_main_quit();
}

// Cancels the dialogs the window has open; true when there were any.
bool cancel_dialogs_of(GtkWindow* window) {
    bool found = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        auto* other = GTK_WINDOW(item->data);
        if (other == window || !GTK_IS_DIALOG(other) || gtk_window_get_transient_for(other) != window) continue;
        gtk_dialog_response(GTK_DIALOG(other), GTK_RESPONSE_CANCEL);
        found = true;
    }
    g_list_free(toplevels);
    return found;
}

gboolean close_shell_window(gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->close_retry = 0;
    if (shell->window == nullptr) return G_SOURCE_REMOVE;
    // A modal dialog (the print dialog) holds a grab under which GTK ignores
    // the window's close: cancel it, and close once its loop has ended.
    if (cancel_dialogs_of(GTK_WINDOW(shell->window))) {
        shell->close_retry = g_timeout_add(50, &close_shell_window, shell);
        return G_SOURCE_REMOVE;
    }
    gtk_window_close(GTK_WINDOW(shell->window));
    return G_SOURCE_REMOVE;
}

// SIGTERM and SIGINT close the window as its close button does.
gboolean on_quit_signal(gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->close_retry == 0) close_shell_window(shell);
    return G_SOURCE_CONTINUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell*>(data)->content_started = true;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || shell->window == nullptr) return;
    if (!shell->content_started) {
        // It never got as far as showing the page: the web view cannot run here.
        shell->status = fail("the web view's content process ended before showing the interface");
        gtk_widget_destroy(shell->window);
        return;
    }
    g_printerr("the web view's content process ended; reloading the interface\n");
    shell->content_started = false;
    webkit_web_view_reload(view);
}

// A driven test window shows the page's title, so a driver outside can read
// what the page tells it (xdotool finds windows by name).
void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const gchar* title = webkit_web_view_get_title(view);
    if (shell->window != nullptr && title != nullptr && *title != '\0') gtk_window_set_title(GTK_WINDOW(shell->window), title);
}

// The hook reports its own problems; should one escape, start-up goes on all the same.
void run_setup_hook(const std::function<void()>& hook) {
    if (!hook) return;
    try {
        hook();
    } catch (const std::exception& error) {
        g_printerr("setup failed: %s\n", error.what());
    }
}

GtkWidget* create_window(const WindowSettings& settings, WebKitWebView* view) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);
    GdkGeometry limits{};
    limits.min_width = settings.min_width;
    limits.min_height = settings.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    return window;
}

}  // namespace

std::filesystem::path user_downloads_directory() { return gtk::default_downloads_directory(); }

int run_window_shell(const ShellSettings& settings) {
    if (settings.assets == nullptr || settings.router == nullptr || settings.opener == nullptr) {
        return fail("the window shell is missing its assets, router or opener");
    }
    // Names the window's class (WM_CLASS, both parts) and WebKit's default
    // folders after the application id, as the desktop entry's StartupWMClass does.
    const std::string& app_id = settings.window.application_id;
    if (!app_id.empty()) {
        g_set_prgname(app_id.c_str());
    } else if (g_get_prgname() == nullptr) {
        g_set_prgname(program_invocation_short_name);
    }
    g_set_application_name(settings.window.title.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail(display_failure());
    if (!app_id.empty()) {
        // Set after start-up, which capitalises the program name into the class.
        gdk_set_program_class(app_id.c_str());
        // The installed icon of that name; a copy run from the build tree has none and shows the default.
        gtk_window_set_default_icon_name(app_id.c_str());
    }

    gtk::IpcChannel channel(*settings.router, settings.window.label);
    WebKitWebView* view = gtk::create_web_view(settings, channel);
    if (view == nullptr) return fail("cannot create the web view");

    Shell shell;
    gtk::DesktopColorScheme color_scheme(gtk_settings_get_default());
    shell.window = create_window(settings.window, view);
    g_signal_connect(shell.window, "destroy", G_CALLBACK(on_destroy), &shell);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
    gtk::handle_print_requests(view, settings.test.print_to_pdf);
    if (settings.page_printer != nullptr) gtk::print_for_host(view, *settings.page_printer);
    gtk::answer_file_choosers(view, settings.test.choose_files);
    // The level lives with the window's own web storage, never with the records.
    gtk::handle_zoom_keys(shell.window, view,
                          settings.web_data_directory ? std::optional(*settings.web_data_directory / host::DataFolder::kZoomLevelFile)
                                                      : std::nullopt);
    if (settings.test.user_script) g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), &shell);
    const guint term_source = g_unix_signal_add(SIGTERM, &on_quit_signal, &shell);
    const guint int_source = g_unix_signal_add(SIGINT, &on_quit_signal, &shell);

    webkit_web_view_load_uri(view, gtk::kStartUri);
    gtk_widget_show_all(shell.window);
    gtk_window_present(GTK_WINDOW(shell.window));
    gtk_widget_grab_focus(GTK_WIDGET(view));

    // Page commands arrive through the main loop, so none is served before the hook returns.
    run_setup_hook(settings.setup_hook);
    if (!shell.closed) gtk_main();

    if (settings.page_printer != nullptr) settings.page_printer->remove();
    g_source_remove(term_source);
    g_source_remove(int_source);
    if (shell.close_retry != 0) g_source_remove(shell.close_retry);
    if (shell.window != nullptr) gtk_widget_destroy(shell.window);
    return shell.status;
}

}  // namespace tessary::platform
