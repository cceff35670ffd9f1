#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tessary::host {

// The window's print of the page it shows into a PDF file, without a dialog,
// for the host's own use (the packet in an evidence export). A shell whose
// web view can print to a file installs how; in the others (a browser shows
// the page) nothing is installed and the page prints through the dialog.
// Safe to use from any thread.
class PagePrinter {
public:
    // Called on a command's worker thread: must hand the print to the window's
    // own thread and return at once. `done` is called once, from any thread,
    // with nothing on success or the reason it failed.
    using Done = std::function<void(std::optional<std::string> failure)>;
    using Print = std::function<void(const std::filesystem::path& pdf, Done done)>;

    // By the shell, once its view exists; `remove` before the view goes.
    void install(Print print);
    void remove();

    bool available() const;

    // Prints into `pdf` and waits until the file is complete. Throws with the
    // reason when printing fails, takes longer than `limit`, or nothing is installed.
    void print(const std::filesystem::path& pdf, std::chrono::seconds limit) const;

private:
    mutable std::mutex mutex_;
    Print print_;
};

}  // namespace tessary::host
