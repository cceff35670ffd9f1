#pragma once

#include <filesystem>
#include <string>

namespace tessary::host {

// Hands addresses and folders to the user's desktop.
class Opener {
public:
    virtual ~Opener() = default;
    // Opens an address with the default handler. Throws std::runtime_error on failure.
    virtual void open_url(const std::string& url) = 0;
    // Shows the folder that holds `item` in the file manager.
    virtual void reveal(const std::filesystem::path& item) = 0;
    // Opens a file the host itself wrote with the desktop's default program
    // for its kind. Never given a path from the page.
    virtual void open_file(const std::filesystem::path& file) = 0;
};

// The desktop's own handlers: xdg-open on Linux (started directly, never through a
// shell), the Windows shell's ShellExecute on Windows.
class DesktopOpener final : public Opener {
public:
    void open_url(const std::string& url) override;
    void reveal(const std::filesystem::path& item) override;
    void open_file(const std::filesystem::path& file) override;
};

}  // namespace tessary::host
