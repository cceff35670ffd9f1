#include "startup_backup.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app_paths.hpp"
#include "identity.hpp"

namespace tessary::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupFolder = "backups";
constexpr std::string_view kCopyPrefix = "tarnwick-";
constexpr std::string_view kCopySuffix = ".db";
constexpr int kSourceBusyTimeoutMs = 5'000;

// The outcome of one step: empty on success, else the text for the report.
using Failure = std::optional<std::string>;

std::string errno_text(int error) { return std::generic_category().message(error); }

std::int64_t whole_seconds_since_epoch(std::chrono::system_clock::time_point now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

// Names that are not valid UTF-8 cannot be read as text, so they are never counted.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool is_counted_copy(const std::string& name) {
    return name.starts_with(kCopyPrefix) && name.ends_with(kCopySuffix) && is_valid_utf8(name);
}

// Removes the scratch file unless it was renamed into place.
class ScratchFile {
public:
    explicit ScratchFile(fs::path path) : path_(std::move(path)) {}
    ~ScratchFile() {
        if (!keep_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const fs::path& path() const { return path_; }
    void release() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

// Creates the scratch file ourselves so that a refused folder yields the
// system's own error text rather than SQLite's generic one. Its leading dot
// keeps it out of the counted copies.
Failure create_scratch(const fs::path& folder, std::int64_t seconds, std::optional<ScratchFile>& scratch) {
    const std::string stem = "." + std::string(kCopyPrefix) + std::to_string(seconds) + "-" + std::to_string(::getpid());
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = folder / (stem + "-" + std::to_string(attempt) + ".partial");
        const int fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            // A leftover from a crashed run may hold the name; try the next one.
            if (errno == EEXIST && attempt < 16) continue;
            return errno_text(errno);
        }
        scratch.emplace(std::move(candidate));
        if (::close(fd) != 0) return errno_text(errno);
        return std::nullopt;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// The fallback for a file SQLite cannot read: the bytes as they are, so that
// even a damaged database is kept.
Failure copy_bytes(const fs::path& source, const fs::path& destination) {
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno_text(errno);
    FileDescriptor out(::open(destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0) return errno_text(errno);

    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno_text(errno);
        }
        if (got == 0) break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.get(), buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno_text(errno);
            }
            written += put;
        }
    }
    if (::fsync(out.get()) != 0) return errno_text(errno);
    if (out.close() != 0) return errno_text(errno);
    return std::nullopt;
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// SQLite's errno for a failed file operation names the real cause
// ("Permission denied", "No space left on device") better than its own text.
std::string sqlite_failure_text(sqlite3* db, int rc) {
    if (db != nullptr) {
        if (const int system_error = sqlite3_system_errno(db); system_error != 0) return errno_text(system_error);
    }
    return sqlite3_errstr(rc);
}

// Codes meaning the source cannot be read as a database at all.
bool is_unreadable_source(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
    }
}

enum class SnapshotResult { kDone, kSourceUnreadable, kFailed };

// Takes a consistent snapshot through SQLite's online backup, so committed
// changes still in the write-ahead log are included and a concurrent writer
// cannot tear the copy. The source is only read.
SnapshotResult snapshot_database(const fs::path& source, const fs::path& destination, std::string& failure) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(source.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle src(raw);
    if (rc != SQLITE_OK) {
        if (is_unreadable_source(rc)) return SnapshotResult::kSourceUnreadable;
        failure = sqlite_failure_text(src.get(), rc);
        return SnapshotResult::kFailed;
    }
    // Without NO_CKPT_ON_CLOSE, closing the last connection would fold the
    // log into the database file; that is the program's job, not the backup's.
    if ((rc = sqlite3_extended_result_codes(src.get(), 1)) != SQLITE_OK ||
        (rc = sqlite3_busy_timeout(src.get(), kSourceBusyTimeoutMs)) != SQLITE_OK ||
        (rc = sqlite3_db_config(src.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr))) !=
            SQLITE_OK) {
        failure = sqlite3_errstr(rc);
        return SnapshotResult::kFailed;
    }

    raw = nullptr;
    rc = sqlite3_open_v2(destination.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle dest(raw);
    if (rc != SQLITE_OK) {
        failure = sqlite_failure_text(dest.get(), rc);
        return SnapshotResult::kFailed;
    }
    // The scratch file is thrown away on any failure, so it needs no journal.
    if ((rc = sqlite3_extended_result_codes(dest.get(), 1)) != SQLITE_OK ||
        (rc = sqlite3_exec(dest.get(), "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        failure = sqlite_failure_text(dest.get(), rc);
        return SnapshotResult::kFailed;
    }

    sqlite3_backup* backup = sqlite3_backup_init(dest.get(), "main", src.get(), "main");
    if (backup == nullptr) {
        rc = sqlite3_extended_errcode(dest.get());
        failure = sqlite_failure_text(dest.get(), rc);
        return SnapshotResult::kFailed;
    }
    // All pages in one step: the source read lock is held throughout, so the
    // copy is one committed state.
    int step_rc = sqlite3_backup_step(backup, -1);
    const int finish_rc = sqlite3_backup_finish(backup);
    if (step_rc == SQLITE_DONE) step_rc = finish_rc;
    if (step_rc != SQLITE_OK) {
        if (is_unreadable_source(step_rc)) return SnapshotResult::kSourceUnreadable;
        failure = sqlite_failure_text(dest.get(), step_rc);
        return SnapshotResult::kFailed;
    }

    // Closing checks that the copy reached the file; the handle goes either way.
    sqlite3* finished = dest.release();
    if ((rc = sqlite3_close(finished)) != SQLITE_OK) {
        sqlite3_close_v2(finished);
        failure = sqlite3_errstr(rc);
        return SnapshotResult::kFailed;
    }
    return SnapshotResult::kDone;
}

Failure copy_database(const fs::path& source, const fs::path& folder, std::int64_t seconds) {
    std::optional<ScratchFile> scratch;
    if (Failure failure = create_scratch(folder, seconds, scratch)) return failure;

    std::string failure_text;
    switch (snapshot_database(source, scratch->path(), failure_text)) {
        case SnapshotResult::kDone:
            break;
        case SnapshotResult::kSourceUnreadable:
            if (Failure failure = copy_bytes(source, scratch->path())) return failure;
            break;
        case SnapshotResult::kFailed:
            return failure_text;
    }

    // The rename replaces a copy from the same second in one step.
    const fs::path target = folder / (std::string(kCopyPrefix) + std::to_string(seconds) + std::string(kCopySuffix));
    std::error_code ec;
    fs::rename(scratch->path(), target, ec);
    if (ec) return ec.message();
    scratch->release();
    return std::nullopt;
}

Failure prune_copies(const fs::path& folder) {
    std::vector<fs::path> copies;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (is_counted_copy(path.filename().string())) copies.push_back(path);
    }
    // An unfinished listing could make a newer copy look like the oldest.
    if (ec) return ec.message();

    std::sort(copies.begin(), copies.end());
    for (std::size_t i = 0; copies.size() - i > kBackupsKept; ++i) {
        std::error_code ignored;
        fs::remove(copies[i], ignored);
    }
    return std::nullopt;
}

Failure run_backup(const fs::path& directory, std::chrono::system_clock::time_point now) {
    const std::int64_t seconds = whole_seconds_since_epoch(now);
    const fs::path source = directory / kDatabaseFileName;

    std::error_code ec;
    const fs::file_status source_status = fs::status(source, ec);
    if (ec || !fs::exists(source_status)) return std::nullopt;  // first start: nothing to keep yet

    const fs::path folder = directory / kBackupFolder;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();

    if (Failure failure = copy_database(source, folder, seconds)) return failure;
    return prune_copies(folder);
}

}  // namespace

void run_startup_backup(const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report) {
    if (!data_directory) return;
    Failure failure;
    try {
        failure = run_backup(*data_directory, now);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure) report << "startup backup skipped: " << *failure << '\n';
}

void run_startup_backup() { run_startup_backup(app_data_directory(), std::chrono::system_clock::now(), std::cerr); }

}  // namespace tessary::host
