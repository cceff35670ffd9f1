/*
 * Answers for the desktop's settings service on the session bus, for the colour scheme alone.
 * start exports the object and claims the bus name; after that on_call serves Read from
 * color_scheme_, and change updates that value and broadcasts it. Calls arrive through the main
 * context that was current when start ran, so its loop must be running before a Read is answered.
 */
#include "settings_portal.hpp"

#include <cstring>

namespace tessary::gtk_test {
namespace {

constexpr char kName[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";
constexpr char kNamespace[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";

// GDBus checks incoming arguments against this description, which is why on_call can unpack two
// strings unchecked. start registers interfaces[0], so the interface must stay first.
constexpr char kIntrospection[] = R"XML(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)XML";

// Numbers from the D-Bus RequestName call: reply 1 means the name is ours, and flag 4 refuses a
// place in the queue when it is taken.
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kDoNotQueue = 4;

}  // namespace

SettingsPortal::~SettingsPortal() {
    if (bus_ == nullptr) return;
    // The registration carries this object's pointer, so it must go before the object does. The
    // connection is shared, and the unref gives up just our reference.
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
    g_object_unref(bus_);
}

bool SettingsPortal::start(guint32 color_scheme) {
    color_scheme_ = color_scheme;
    // GLib may look for a session bus by other means when the variable is unset, which could reach
    // the real desktop.
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) return false;

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The interface has no properties, so the getter and setter stay null.
    static const GDBusInterfaceVTable vtable = {&SettingsPortal::on_call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, kPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    if (registration_ == 0) return false;

    // Claimed before the shell starts, so its first Read already finds us.
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", kName, kDoNotQueue), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply == nullptr) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    // Any other reply means that another connection owns the name.
    return result == kPrimaryOwner;
}

void SettingsPortal::change(guint32 color_scheme) {
    // Stored before the signal goes out, so a Read prompted by it gets the new value, and stored
    // even without a bus.
    color_scheme_ = color_scheme;
    if (bus_ == nullptr) return;
    g_dbus_connection_emit_signal(bus_, nullptr, kPath, kInterface, "SettingChanged",
                                  g_variant_new("(ssv)", kNamespace, kKey, g_variant_new_uint32(color_scheme)),
                                  nullptr);
}

void SettingsPortal::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    // The & borrows the strings from parameters, so they are not freed here.
    g_variant_get(parameters, "(&s&s)", &name_space, &key);
    if (std::strcmp(method, "Read") != 0 || std::strcmp(name_space, kNamespace) != 0 || std::strcmp(key, kKey) != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
        return;
    }
    // Answered the way older portals do, with the value wrapped twice.
    GVariant* value = g_variant_new_variant(g_variant_new_uint32(static_cast<SettingsPortal*>(self)->color_scheme_));
    // For dark the reply is a variant holding a variant holding the number 1, so the reader has to
    // unwrap twice.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

}  // namespace tessary::gtk_test
