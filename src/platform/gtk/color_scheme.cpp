/*
 * Copies the desktop's color preference from D-Bus into a GTK setting. The constructor starts an
 * asynchronous bus lookup; on_bus() keeps the connection, subscribes to changes and asks for the
 * current value, and both the reply and later signals end in apply(). The callbacks get the object
 * as a raw pointer, so each asynchronous result is checked for failure or cancellation before that
 * pointer is used.
 */
#include "color_scheme.hpp"

#include <cstring>

namespace tessary::platform::gtk {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kNamespace[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";
constexpr guint32 kPreferDark = 1;  // 0: no preference, 2: prefer light

// Without an address GLib would try to launch a bus of its own; we only use one that is there.
bool session_bus_available() {
    // A set variable is taken at its word; otherwise the socket is looked for in the runtime
    // directory, for example /run/user/1000/bus.
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    const bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return exists;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(GtkSettings* settings)
    : settings_(GTK_SETTINGS(g_object_ref(settings))), cancellable_(g_cancellable_new()) {
    if (session_bus_available()) g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &DesktopColorScheme::on_bus, this);
}

DesktopColorScheme::~DesktopColorScheme() {
    // Cancelled calls still complete later, so the callbacks must not reach this object.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    // Still null when there was no bus or the lookup never succeeded.
    if (bus_) {
        if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_object_unref(bus_);
    }
    g_object_unref(settings_);
}

void DesktopColorScheme::on_bus(GObject*, GAsyncResult* result, gpointer self) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (bus == nullptr) return;  // no session bus, or cancelled: self may be gone
    auto* scheme = static_cast<DesktopColorScheme*>(self);
    scheme->bus_ = bus;
    // Subscribing before the read leaves no gap in which a change could be missed. kNamespace is
    // matched against the signal's first argument, so changes in other namespaces are filtered
    // out.
    scheme->subscription_ = g_dbus_connection_signal_subscribe(
        bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
        &DesktopColorScheme::on_changed, scheme, nullptr);
    // A reply of another type than "(v)" comes back as an error, so on_read() can unpack without
    // checking. The -1 selects the default timeout.
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1,
                           scheme->cancellable_, &DesktopColorScheme::on_read, scheme);
}

void DesktopColorScheme::on_read(GObject* source, GAsyncResult* result, gpointer self) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply == nullptr) return;  // no portal, or cancelled
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    static_cast<DesktopColorScheme*>(self)->apply(value);
    g_variant_unref(value);
    g_variant_unref(reply);
}

void DesktopColorScheme::on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant* parameters, gpointer self) {
    // Unpacking with a format that does not fit the value is a programming error in GLib, so the
    // signal's shape is checked first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // With "&s" the two strings point into parameters and must not be freed; value is a new
    // reference and is released below.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (std::strcmp(name_space, kNamespace) == 0 && std::strcmp(key, kKey) == 0) {
        static_cast<DesktopColorScheme*>(self)->apply(value);
    }
    g_variant_unref(value);
}

// Takes a reference of its own so that the loop can release every layer alike while the caller
// keeps its value. A doubly wrapped 1 unwraps to 1 and turns dark on, 0 or 2 turns it off, and a
// value of another type leaves the setting as it was.
void DesktopColorScheme::apply(GVariant* value) {
    GVariant* current = g_variant_ref(value);
    // Older portals wrap the value in one more variant.
    while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(current);
        g_variant_unref(current);
        current = inner;
    }
    if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) {
        // WebKit answers prefers-color-scheme from this setting.
        const gboolean dark = g_variant_get_uint32(current) == kPreferDark;
        g_object_set(settings_, "gtk-application-prefer-dark-theme", dark, nullptr);
    }
    g_variant_unref(current);
}

}  // namespace tessary::platform::gtk
