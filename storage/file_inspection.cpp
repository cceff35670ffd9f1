#include "file_inspection.hpp"

#include <sqlite3.h>

#include <utility>

#include "connection.hpp"
#include "database_error.hpp"
#include "path_text.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace tessary::storage {
namespace {

constexpr std::size_t kProblemsKept = 10;

bool has_log(const std::filesystem::path& file) {
    std::filesystem::path log = file;
    log += "-wal";
    std::error_code ec;
    return std::filesystem::exists(log, ec);
}

// Opening never creates a missing file: a typo'd path must not become an empty database.
// A live file without a log has nothing to read but itself, so it is opened
// immutable too: a read-only open would still leave an empty log and shared
// memory file beside it, and beside a damaged file nothing ever removes them.
Connection open_for_reading(const std::filesystem::path& file, InspectedFile kind) {
    ConnectionOptions options;
    options.statement_cache_capacity = 0;
    options.checkpoint_on_close = false;
    const bool with_log = kind == InspectedFile::kLive && has_log(file);
    options.read_only = with_log;
    options.immutable = !with_log;
    return Connection(file, options);
}

// Codes that describe the file's content rather than the circumstances of reading it.
bool means_damaged(int extended_code) {
    switch (extended_code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return extended_code == SQLITE_IOERR_SHORT_READ;
    }
}

IntegrityReport run_quick_check(const std::filesystem::path& file, InspectedFile kind) {
    try {
        Connection db = open_for_reading(file, kind);
        Statement check = db.prepare("PRAGMA quick_check");
        IntegrityReport report;
        while (check.step()) {
            std::string line = check.text(0);
            if (line != "ok" && report.problems.size() < kProblemsKept) report.problems.push_back(std::move(line));
        }
        report.intact = report.problems.empty();
        return report;
    } catch (const DatabaseError& error) {
        if (means_damaged(error.extended_code())) return {false, {error.sqlite_message()}};
        throw;
    }
}

}  // namespace

IntegrityReport check_integrity(const std::filesystem::path& file, InspectedFile kind) {
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing)) {
        throw DatabaseError(SQLITE_CANTOPEN, "unable to open database file: " + path_text(file));
    }
    const bool had_log = kind == InspectedFile::kLive && has_log(file);
    IntegrityReport report = run_quick_check(file, kind);
    // Read immutable while another window opened and wrote it, the file can
    // look torn; with its log now there, the ordinary read decides.
    if (!report.intact && kind == InspectedFile::kLive && !had_log && has_log(file)) report = run_quick_check(file, kind);
    return report;
}

RecordCounts count_records(const std::filesystem::path& snapshot) {
    RecordCounts counts;
    try {
        Connection db = open_for_reading(snapshot, InspectedFile::kSnapshot);
        // A table the snapshot does not have (an old schema) is simply not counted.
        const auto count = [&](const char* query) -> std::optional<std::int64_t> {
            try {
                Statement statement = db.prepare(query);
                if (!statement.step()) return std::nullopt;
                return statement.integer(0);
            } catch (const DatabaseError&) {
                return std::nullopt;
            }
        };
        counts.engagements = count("SELECT count(*) FROM engagement");
        counts.findings = count("SELECT count(*) FROM finding");
        counts.staff = count("SELECT count(*) FROM staff");
    } catch (const DatabaseError&) {
        // Unreadable: nothing counted.
    }
    return counts;
}

std::optional<std::set<std::string>> attachment_digests(const std::filesystem::path& file, InspectedFile kind) {
    Connection db = open_for_reading(file, kind);
    // One read transaction: the table's presence and its rows are one state.
    ReadTransaction reading(db);
    if (!db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'attachment'").step()) {
        return std::nullopt;
    }
    std::set<std::string> digests;
    Statement rows = db.prepare("SELECT DISTINCT sha256 FROM attachment");
    while (rows.step()) {
        if (!rows.is_null(0)) digests.insert(rows.text(0));
    }
    return digests;
}

}  // namespace tessary::storage
