/*
 * Turns Windows error codes into std::system_error exceptions whose messages are the system's own
 * texts converted to UTF-8.
 */
#include "os_error.hpp"

#include <windows.h>

#include <filesystem>

#include "path_text.hpp"

namespace tessary::storage {
namespace {

class WindowsCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        wchar_t* text = nullptr;
        // With ALLOCATE_BUFFER the function stores the address of its own buffer in text, hence
        // the cast; LocalFree must release it once the text is copied. IGNORE_INSERTS leaves
        // placeholders such as %1 as they are, since no arguments are supplied.
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        if (length == 0 || text == nullptr) return "Windows error " + std::to_string(static_cast<DWORD>(code));
        std::wstring wide(text, length);
        ::LocalFree(text);
        // The system ends its texts with a full stop and a line break.
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' ')) {
            wide.pop_back();
        }
        return path_text(std::filesystem::path(wide));
    }
};

}  // namespace

const std::error_category& os_error_category() {
    // Error categories compare by address, so the errors thrown here must share this one object.
    static const WindowsCategory category;
    return category;
}

void throw_os_error(int code, const std::string& what) { throw std::system_error(code, os_error_category(), what); }

void throw_last_os_error(const std::string& what) { throw_os_error(static_cast<int>(::GetLastError()), what); }

}  // namespace tessary::storage
