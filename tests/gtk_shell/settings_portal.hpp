#pragma once

#include <gio/gio.h>

namespace tessary::gtk_test {

// A stand-in for the desktop's settings portal on the test's own session
// bus: answers the colour-scheme Read and announces changes.
// Values: 0 no preference, 1 prefer dark, 2 prefer light.
class SettingsPortal {
public:
    SettingsPortal() = default;
    ~SettingsPortal();

    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    // False when there is no session bus or the portal name is taken.
    bool start(guint32 color_scheme);
    void change(guint32 color_scheme);

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
    guint32 color_scheme_ = 0;
};

}  // namespace tessary::gtk_test
