/*
 * Runs the real window shell once and steers it from a timer on the same main loop.
 * run_shell_under_test sets up the bridge, router, assets and portal, starts the Watch timer and
 * then blocks in run_window_shell. Ticks exchange values with the page through the probe database
 * until nothing is missing, then press the zoom keys, log the window, ask for a smaller size and
 * raise SIGTERM. Past the deadline the run ends the same way, with a timeout line in the window
 * log.
 */
#include "shell_harness.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "asset_table.hpp"
#include "command_router.hpp"
#include "database_bridge.hpp"
#include "probe_db.hpp"
#include "settings_portal.hpp"
#include "window_shell.hpp"

namespace tessary::host {
std::span<const EmbeddedAsset> gtk_shell_test_assets();
}

namespace tessary::gtk_test {
namespace {

namespace fs = std::filesystem;

// Compared with whole files, so a download that is still being written does not count as saved.
constexpr char kReportCsv[] = "id,name\n1,Ada\n";
// In microseconds, the unit of g_get_monotonic_time. It covers the whole run, including the wait
// for the window to shrink.
constexpr gint64 kRunLimit = 60 * G_USEC_PER_SEC;
constexpr guint32 kPreferDark = 1;
constexpr guint32 kPreferLight = 2;

// Lines appended from any thread.
class EventLog {
public:
    explicit EventLog(fs::path file) : file_(std::move(file)) {}
    void add(const std::string& line) {
        const std::lock_guard lock(mutex_);
        // Opening and closing the file for each line puts it on disk before the lock is released,
        // so the log survives a sudden end of the process.
        std::ofstream(file_, std::ios::app) << line << '\n';
    }

private:
    fs::path file_;
    std::mutex mutex_;
};

// Collects the addresses the host hands to the desktop.
class RecordingOpener final : public host::Opener {
public:
    explicit RecordingOpener(EventLog& log) : log_(log) {}
    void open_url(const std::string& url) override {
        {
            // The inner block releases this lock before the log takes its own, so the two are
            // never held together.
            const std::lock_guard lock(mutex_);
            urls_.push_back(url);
        }
        log_.add("open_url " + url);
        // A hand-over from the navigation policy must not outlive the call on a thread of its own.
        if (g_main_context_is_owner(g_main_context_default())) log_.add("open_url on the main thread " + url);
    }
    void reveal(const fs::path& item) override { log_.add("reveal " + item.string()); }
    void open_file(const fs::path& file) override { log_.add("open_file " + file.string()); }
    // Asked from the main loop while open_url may be running on another thread, hence the lock.
    bool opened(const std::string& url) const {
        const std::lock_guard lock(mutex_);
        return std::find(urls_.begin(), urls_.end(), url) != urls_.end();
    }

private:
    EventLog& log_;
    mutable std::mutex mutex_;
    std::vector<std::string> urls_;
};

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Finds the first top-level window whose direct child is a web view. *window is set just when a
// view is found, so callers start it as null. Both pointers are borrowed, and g_list_free releases
// the list but not the windows.
WebKitWebView* find_view(GtkWindow** window) {
    GList* toplevels = gtk_window_list_toplevels();
    WebKitWebView* view = nullptr;
    for (GList* item = toplevels; item != nullptr && view == nullptr; item = item->next) {
        GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
        if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
            view = WEBKIT_WEB_VIEW(child);
            *window = GTK_WINDOW(item->data);
        }
    }
    g_list_free(toplevels);
    return view;
}

// Delivers a key press to the window as the keyboard would.
void press_key(GtkWindow* window, guint keyval, GdkModifierType state) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    // Dispatch is synchronous: GTK's handlers have run when this returns, so exercise_zoom can
    // read the new level straight away.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Two fixed decimals let the test compare levels as text: 1.1 becomes "1.10".
std::string zoom_text(WebKitWebView* view) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", webkit_web_view_get_zoom_level(view));
    return text;
}

// Zooms with the keys a person uses: the first run steps in and out (the
// level is kept), the next starts at that level and resets it.
void exercise_zoom(const HarnessPaths& paths, int run) {
    GtkWindow* window = nullptr;
    WebKitWebView* view = find_view(&window);
    if (view == nullptr) return;
    std::ofstream out(paths.window(), std::ios::app);
    out << "zoom.start=" << zoom_text(view) << '\n';
    const auto ctrl = GDK_CONTROL_MASK;
    const auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    struct Key {
        guint key;
        GdkModifierType state;
    };
    // The plain = comes first to show that it leaves the zoom alone. Plus carries Shift as well,
    // as on keyboards where it is the shifted = key.
    const std::vector<Key> keys =
        run == kFullRun
            ? std::vector<Key>{{GDK_KEY_equal, GdkModifierType{}}, {GDK_KEY_equal, ctrl}, {GDK_KEY_plus, ctrl_shift}, {GDK_KEY_minus, ctrl}}
            : std::vector<Key>{{GDK_KEY_0, ctrl}};
    std::string steps;
    for (const auto& key : keys) {
        press_key(window, key.key, key.state);
        steps += (steps.empty() ? "" : ",") + zoom_text(view);
    }
    out << "zoom.steps=" << steps << '\n';
}

// Watches the run from the main loop and ends it.
struct Watch {
    const HarnessPaths& paths;
    int run;
    RecordingOpener& opener;
    SettingsPortal& portal;
    bool portal_running;
    gint64 deadline;
    // Both portal flags take the result of write_probe, so a step that failed because the table
    // was not there is tried again on the next tick.
    bool portal_announced = false;
    bool portal_changed = false;
    bool shrinking = false;  // the window has been asked to go below its minimum
    // Nonzero while the timer is installed; finish clears it so that the timer is not removed
    // twice.
    guint source = 0;

    static constexpr const char* kReports[] = {"report.csv", "report (1).csv", "report (2).csv"};

    int saved_reports() const {
        int saved = 0;
        for (const char* name : kReports) saved += read_file(paths.downloads() / name) == kReportCsv ? 1 : 0;
        return saved;
    }

    // Lists what the run still waits for; empty text means it is complete. Downloads and opened
    // addresses count in the full run alone.
    std::string missing() const {
        std::string what;
        const auto probe = read_probe(paths.probe());
        const auto done = probe.find("done");
        // The value must be this run's number: the second run finds the database of the first,
        // where "1" must not pass for "2".
        if (done == probe.end() || done->second != std::to_string(run)) what += " page-done";
        // A reported failure keeps the text from being empty, so the run goes on to its deadline
        // and the message reaches the log.
        if (probe.contains("failure")) what += " (page failed: " + probe.at("failure") + ")";
        if (run == kFullRun) {
            for (const char* name : kReports) {
                if (read_file(paths.downloads() / name) != kReportCsv) what += std::string(" download:") + name;
            }
            for (const char* url : {"https://example.org/x", "https://example.org/nav"}) {
                if (!opener.opened(url)) what += std::string(" opened:") + url;
            }
        }
        return what;
    }

    // The page waits for its downloads to be saved, for the test's portal to
    // be known, and then for the portal's change.
    void talk_to_page() {
        // Fails until the page has made the table; the result can be ignored because the next tick
        // writes the count again.
        write_probe(paths.probe(), "downloads", std::to_string(saved_reports()));
        if (!portal_announced) {
            portal_announced = write_probe(paths.probe(), "portal", portal_running ? "running" : "absent");
        } else if (portal_running && !portal_changed && read_probe(paths.probe()).contains("scheme.initial")) {
            // Sent after the page has recorded scheme.initial, otherwise it might see light as the
            // first value and never observe a change.
            portal.change(kPreferLight);
            portal_changed = write_probe(paths.probe(), "portal.changed", "light");
        }
    }

    void describe_window(const std::string& prefix) {
        GtkWindow* window = nullptr;
        WebKitWebView* view = find_view(&window);
        std::ofstream out(paths.window(), std::ios::app);
        if (view == nullptr) {
            out << prefix << "no-window\n";
            return;
        }
        const char* title = gtk_window_get_title(window);
        // Title and address can be null, and streaming a null string is undefined, so both fall
        // back to empty text.
        out << prefix << "title=" << (title ? title : "") << '\n';
        out << prefix << "uri=" << (webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "") << '\n';
        out << prefix << "view-size=" << gtk_widget_get_allocated_width(GTK_WIDGET(view)) << 'x'
            << gtk_widget_get_allocated_height(GTK_WIDGET(view)) << '\n';
    }

    // 1100x700 is the opening size that the window test expects; any other size means the resize
    // request has taken effect.
    static bool view_resized(WebKitWebView* view) {
        return gtk_widget_get_allocated_width(GTK_WIDGET(view)) != 1100 ||
               gtk_widget_get_allocated_height(GTK_WIDGET(view)) != 700;
    }

    bool tick() {
        if (shrinking) {
            GtkWindow* window = nullptr;
            WebKitWebView* view = find_view(&window);
            // A resize is a request that takes effect later, so ticks go by until the size
            // differs. A window that has vanished ends the wait too and is logged as no-window.
            if (view != nullptr && !view_resized(view)) {
                if (g_get_monotonic_time() <= deadline) return G_SOURCE_CONTINUE;
                std::ofstream(paths.window(), std::ios::app) << "timeout: the window kept its size\n";
            }
            describe_window("shrunk.");
            return finish();
        }
        if (run == kFullRun) talk_to_page();
        const std::string absent = missing();
        if (absent.empty()) {
            // The zoom and the opening size are recorded before the resize below, which would
            // change the view-size line.
            exercise_zoom(paths, run);
            describe_window("");
            // Asks for far less than the minimum; the window must not go below it.
            GtkWindow* window = nullptr;
            if (find_view(&window) != nullptr) gtk_window_resize(window, 300, 200);
            shrinking = true;
            return G_SOURCE_CONTINUE;
        }
        if (g_get_monotonic_time() > deadline) {
            std::ofstream(paths.window(), std::ios::app) << "timeout: still missing" << absent << '\n';
            describe_window("");
            return finish();
        }
        return G_SOURCE_CONTINUE;
    }

    bool finish() {
        // Returning G_SOURCE_REMOVE destroys the timer, so its id must not be used afterwards.
        source = 0;
        // Relies on the shell handling SIGTERM while its loop runs; the default action would kill
        // the child, and run_shell would report a death by signal.
        std::raise(SIGTERM);  // as a desktop session would ask the program to end
        return G_SOURCE_REMOVE;
    }

    static gboolean on_tick(gpointer self) { return static_cast<Watch*>(self)->tick(); }
};

}  // namespace

// GLib takes the home folder from HOME, which the test suite points at its temporary folder.
fs::path HarnessPaths::downloads() const { return fs::path(g_get_home_dir()) / "Downloads"; }

int run_shell_under_test(const HarnessPaths& paths, int run) {
    EventLog events(paths.events());
    RecordingOpener opener(events);

    // The hook takes its time, so a command served before it ends would be seen.
    std::atomic<bool> hook_done{false};
    // exchange returns true to a single caller, so one line is logged even when commands ask for
    // the directory at the same time.
    std::atomic<bool> first_command{true};
    storage::DataDirectoryResolver data_directory = [&]() -> std::optional<fs::path> {
        if (first_command.exchange(false)) {
            events.add(hook_done ? "first-command-after-hook" : "first-command-before-hook");
        }
        return paths.app_data();
    };
    storage::DatabaseBridge bridge(data_directory);
    host::CommandRouter router({bridge, data_directory, opener});
    // The test page's files, and one whose compressed bytes are damaged.
    std::vector<host::EmbeddedAsset> files(host::gtk_shell_test_assets().begin(), host::gtk_shell_test_assets().end());
    files.push_back({"/damaged.js", "application/javascript", "not brotli at all", 4096});
    const host::AssetTable assets(files);

    SettingsPortal portal;
    // The second run gets no portal. In the first, the name is claimed before the shell starts and
    // can ask for it.
    const bool portal_running = run == kFullRun && portal.start(kPreferDark);

    platform::ShellSettings settings;
    settings.window.title = "Brellwick Tessary Test";
    settings.assets = &assets;
    settings.router = &router;
    settings.opener = &opener;
    settings.web_data_directory = paths.web_data();
    settings.setup_hook = [&] {
        events.add("hook-begin");
        // The long wait in the full run gives an early command time to show itself; the second run
        // has no need to be slow.
        std::this_thread::sleep_for(std::chrono::milliseconds(run == kFullRun ? 2000 : 200));
        hook_done = true;
        events.add("hook-end");
    };

    // The deadline counts from here, so starting the shell and the hook's sleep use up part of the
    // minute.
    Watch watch{paths, run, opener, portal, portal_running, g_get_monotonic_time() + kRunLimit};
    // Ticks begin once run_window_shell runs the main loop, and then come about ten times a
    // second.
    watch.source = g_timeout_add(100, &Watch::on_tick, &watch);

    const int status = platform::run_window_shell(settings);
    // The shell may return without finish having run; the timer would then still point at watch,
    // which is about to go out of scope.
    if (watch.source != 0) g_source_remove(watch.source);
    // The router was given the bridge to work with, so it is shut down before the bridge closes.
    router.shut_down();
    bridge.close_all();
    return status;
}

}  // namespace tessary::gtk_test
