/*
 * Turns Ctrl key presses on the window into zoom changes of the web view. Set-up restores the kept
 * level, then connects a handler whose Zoom the signal closure owns and deletes on disconnection.
 * Each press becomes a Step, and the next level is worked out from the view's current one, so no
 * second copy of the level can drift from it.
 */
#include "zoom.hpp"

#include <string>

#include "zoom_steps.hpp"

namespace tessary::platform::gtk {
namespace {

struct Zoom {
    // Held without a reference, so the view must last as long as the handler can run.
    WebKitWebView* view;
    std::optional<std::filesystem::path> level_file;
};

enum class Step { None, In, Out, Reset };

Step step_for(const GdkEventKey* event) {
    // Shift and the lock keys are left out of the mask: Ctrl+Shift with plus still zooms in, while
    // Ctrl+Alt with plus does not.
    const GdkModifierType held = static_cast<GdkModifierType>(
        event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK));
    if (held != GDK_CONTROL_MASK) return Step::None;
    switch (event->keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_KP_Add:
            return Step::In;
        case GDK_KEY_minus:
        case GDK_KEY_KP_Subtract:
            return Step::Out;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
            return Step::Reset;
        default:
            return Step::None;
    }
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    const auto* zoom = static_cast<const Zoom*>(data);
    const Step step = step_for(event);
    if (step == Step::None) return FALSE;
    const double current = webkit_web_view_get_zoom_level(zoom->view);
    const double next = step == Step::In ? zoom_in_from(current) : step == Step::Out ? zoom_out_from(current) : kDefaultZoom;
    // Past either end the step returns the same level, 3.0 from 3.0 for example, and nothing is
    // set or written.
    if (next != current) {
        webkit_web_view_set_zoom_level(zoom->view, next);
        if (zoom->level_file && !write_zoom_level(*zoom->level_file, next)) {
            g_printerr("cannot keep the zoom level in %s\n", zoom->level_file->c_str());
        }
    }
    return TRUE;
}

void free_zoom(gpointer data, GClosure*) { delete static_cast<Zoom*>(data); }

}  // namespace

void handle_zoom_keys(GtkWidget* window, WebKitWebView* view, std::optional<std::filesystem::path> level_file) {
    if (level_file) {
        if (const auto kept = read_zoom_level(*level_file)) webkit_web_view_set_zoom_level(view, *kept);
    }
    // On the window, so the keys are ours before the page sees them.
    g_signal_connect_data(window, "key-press-event", G_CALLBACK(on_key_press), new Zoom{view, std::move(level_file)},
                          &free_zoom, GConnectFlags{});
}

}  // namespace tessary::platform::gtk
