#include "downloads.hpp"

#include <exception>
#include <string>

#include "download_names.hpp"

namespace tessary::platform::gtk {
namespace {

namespace fs = std::filesystem;

constexpr char kDirectoryKey[] = "tessary-downloads-directory";
constexpr char kReservedKey[] = "tessary-reserved-file";

void delete_path(gpointer path) { delete static_cast<fs::path*>(path); }

// A C callback: no exception may unwind into WebKit.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer directory) {
    fs::path reserved;
    try {
        reserved = reserve_download_file(*static_cast<const fs::path*>(directory), suggested_name ? suggested_name : "");
        g_object_set_data_full(G_OBJECT(download), kReservedKey, new fs::path(reserved), &delete_path);
    } catch (const std::exception& error) {
        g_printerr("download not saved: %s\n", error.what());
        webkit_download_cancel(download);
        return TRUE;
    }
    // The empty file we just created holds the name; the download replaces it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, reserved.c_str());
    return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
    // Do not leave the empty placeholder behind for a download that never came.
    if (const auto* reserved = static_cast<const fs::path*>(g_object_get_data(G_OBJECT(download), kReservedKey))) {
        std::error_code ignored;
        if (fs::is_regular_file(*reserved, ignored) && fs::file_size(*reserved, ignored) == 0) fs::remove(*reserved, ignored);
    }
}

void on_download_started(WebKitWebContext* context, WebKitDownload* download, gpointer) {
    gpointer directory = g_object_get_data(G_OBJECT(context), kDirectoryKey);
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), directory);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void save_downloads_into(WebKitWebContext* context, const fs::path& directory) {
    // The folder lives as long as the context that starts the downloads.
    g_object_set_data_full(G_OBJECT(context), kDirectoryKey, new fs::path(directory), &delete_path);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace tessary::platform::gtk
