/*
 * Creates, copies, flushes and renames files through POSIX calls, throwing on failure while
 * FileDescriptor closes whatever is still open. A durable replacement needs its order kept: the
 * content is written and synced first, then renamed into place, then the folder is synced.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "durable_file.hpp"
#include "os_error.hpp"
#include "path_text.hpp"

namespace tessary::storage {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The source is left at -1, so only one of the two objects closes the descriptor.
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Gives up the number before closing, even if close fails: the destructor must not close it
    // again, as another thread may have been given it by then.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

FileDescriptor open_or_fail(const std::filesystem::path& path, int flags, const char* verb) {
    FileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC, 0644));
    if (fd.get() < 0) throw_last_os_error(std::string("could not ") + verb + " " + path_text(path));
    return fd;
}

void sync_or_fail(const FileDescriptor& fd, const std::filesystem::path& path) {
    if (::fsync(fd.get()) != 0) throw_last_os_error("could not write " + path_text(path));
}

}  // namespace

bool create_new_file(const std::filesystem::path& file) {
    // O_EXCL makes the check and the creation one step, so of two callers racing for a name only
    // one gets true.
    FileDescriptor fd(::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == EEXIST) return false;
        throw_last_os_error("could not create " + path_text(file));
    }
    if (fd.close() != 0) throw_last_os_error("could not create " + path_text(file));
    return true;
}

void copy_file_contents(const std::filesystem::path& from, const std::filesystem::path& to) {
    FileDescriptor in = open_or_fail(from, O_RDONLY, "read");
    // Without O_CREAT a missing target is an error. The target is emptied before the first read,
    // so the two paths must name different files.
    FileDescriptor out = open_or_fail(to, O_WRONLY | O_TRUNC, "write");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw_last_os_error("could not read " + path_text(from));
        }
        if (got == 0) break;
        // write may take only part: after 40960 of 65536 bytes, the next turn offers the remaining
        // 24576.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.get(), buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                throw_last_os_error("could not write " + path_text(to));
            }
            written += put;
        }
    }
    // Synced while the descriptor is still open; the close is checked too, because some file
    // systems report a write error only then.
    sync_or_fail(out, to);
    if (out.close() != 0) throw_last_os_error("could not write " + path_text(to));
}

void flush_file(const std::filesystem::path& file) { sync_or_fail(open_or_fail(file, O_RDONLY, "open"), file); }

// Both paths must be on one file system, or rename fails and the target stays as it was. A bare
// file name has no parent path, so "." is synced. If that last sync throws, the new content
// already stands under the target name.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw_last_os_error("could not put " + path_text(to.filename()) + " in place");
    // The new name is durable once the folder holding it is.
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    sync_or_fail(open_or_fail(folder, O_RDONLY | O_DIRECTORY, "open"), folder);
}

}  // namespace tessary::storage
