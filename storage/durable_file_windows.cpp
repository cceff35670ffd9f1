/*
 * Does the same file steps through the Win32 API, with Handle closing what is open when an error
 * is thrown. Content is flushed through a writable handle before the file is renamed, and the
 * rename itself is written through, so no separate folder step follows.
 */
#include <windows.h>

#include <system_error>
#include <utility>
#include <vector>

#include "durable_file.hpp"
#include "path_text.hpp"
#include "os_error.hpp"

namespace tessary::storage {
namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        // Skips a handle that was moved from, closed or never opened.
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Win32 calls differ in how they signal failure: CreateFileW returns INVALID_HANDLE_VALUE,
    // others return null. Both count as no handle.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // The member is reset before the result is known, so the destructor never closes the same
    // handle twice.
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// Other processes may read and write alongside (SQLite does); the file is
// never deleted from under us.
Handle open_file(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    // The null security attributes keep child processes from inheriting the handle. Leaving out
    // FILE_SHARE_DELETE also means the file cannot be renamed while this handle is open.
    return Handle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

Handle open_or_fail(const std::filesystem::path& path, DWORD access, DWORD disposition, const char* verb) {
    Handle handle = open_file(path, access, disposition);
    if (!handle.valid()) throw_last_os_error(std::string("could not ") + verb + " " + path_text(path));
    return handle;
}

void flush_or_fail(const Handle& file, const std::filesystem::path& path) {
    if (!::FlushFileBuffers(file.get())) throw_last_os_error("could not write " + path_text(path));
}

}  // namespace

bool create_new_file(const std::filesystem::path& file) {
    // CREATE_NEW fails if the name exists, so checking and creating are one step.
    Handle handle = open_file(file, GENERIC_WRITE, CREATE_NEW);
    if (!handle.valid()) {
        // Saved at once, because later calls may overwrite the thread's last error; the saved code
        // is what gets thrown.
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
        throw_os_error(static_cast<int>(error), "could not create " + path_text(file));
    }
    if (!handle.close()) throw_last_os_error("could not create " + path_text(file));
    return true;
}

void copy_file_contents(const std::filesystem::path& from, const std::filesystem::path& to) {
    Handle in = open_or_fail(from, GENERIC_READ, OPEN_EXISTING, "read");
    // TRUNCATE_EXISTING needs write access and an existing file, and empties it on opening, so
    // source and target must differ.
    Handle out = open_or_fail(to, GENERIC_WRITE, TRUNCATE_EXISTING, "write");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            throw_last_os_error("could not read " + path_text(from));
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) break;
        // Advances by what WriteFile reports as written, so a partial write continues at the first
        // byte not yet taken.
        for (DWORD written = 0; written < got;) {
            DWORD put = 0;
            if (!::WriteFile(out.get(), buffer.data() + written, got - written, &put, nullptr)) {
                throw_last_os_error("could not write " + path_text(to));
            }
            written += put;
        }
    }
    // The flush needs the handle open, and the explicit close lets a failure be thrown, which the
    // destructor would drop.
    flush_or_fail(out, to);
    if (!out.close()) throw_last_os_error("could not write " + path_text(to));
}

// Because of the write access, a file marked read-only fails here with an exception even though
// its content is not changed.
void flush_file(const std::filesystem::path& file) {
    // FlushFileBuffers needs a handle opened for writing.
    flush_or_fail(open_or_fail(file, GENERIC_WRITE, OPEN_EXISTING, "open"), file);
}

// Handles from open_file on either path must be closed first. Without MOVEFILE_COPY_ALLOWED a move
// to another volume fails instead of turning into a copy that could stop halfway.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // One rename on NTFS, which replaces the target atomically; write-through
    // returns only once the change is on the disk (the folder needs no flush).
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw_last_os_error("could not put " + path_text(to.filename()) + " in place");
    }
}

}  // namespace tessary::storage
