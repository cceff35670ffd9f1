#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace tessary::platform::gtk {

// Makes the window and the page's prefers-color-scheme follow the desktop's
// light or dark preference, read from the settings portal and kept up to date
// while the object lives. Without a session bus or portal it does nothing.
class DesktopColorScheme {
public:
    explicit DesktopColorScheme(GtkSettings* settings);
    ~DesktopColorScheme();

    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

private:
    static void on_bus(GObject* source, GAsyncResult* result, gpointer self);
    static void on_read(GObject* source, GAsyncResult* result, gpointer self);
    static void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                           gpointer self);
    void apply(GVariant* value);

    GtkSettings* settings_;
    GCancellable* cancellable_;
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
};

}  // namespace tessary::platform::gtk
