/*
 * Answers a web view's file choosers from a fixed list of paths, so no dialog opens. The list is
 * built once, when the handler is connected, and each request reads it without changing it.
 */
#include "file_chooser.hpp"

#include <glib.h>

#include <string>

namespace tessary::platform::gtk {
namespace {

// Owned by the signal connection; freed with it.
struct Answer {
    std::vector<std::string> paths;
};

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
    const auto* answer = static_cast<const Answer*>(data);
    // A chooser for one file gets the first only, as the dialog would allow.
    const std::size_t count = webkit_file_chooser_request_get_select_multiple(request) ? answer->paths.size() : 1;
    // These pointers borrow from answer->paths. The closing null marks the end for WebKit, hence
    // the size minus one in the message.
    std::vector<const gchar*> names;
    for (std::size_t i = 0; i < count && i < answer->paths.size(); ++i) names.push_back(answer->paths[i].c_str());
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, names.data());
    g_printerr("file chooser answered with %zu files\n", names.size() - 1);
    return TRUE;
}

void free_answer(gpointer data, GClosure*) { delete static_cast<Answer*>(data); }

}  // namespace

void answer_file_choosers(WebKitWebView* view, const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return;
    auto* answer = new Answer;
    // Made absolute now, so a later change of working directory does not matter.
    for (const auto& file : files) answer->paths.push_back(std::filesystem::absolute(file).string());
    g_signal_connect_data(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), answer, &free_answer,
                          GConnectFlags{});
}

}  // namespace tessary::platform::gtk
