#include "file_inspection.hpp"

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "connection.hpp"
#include "database_error.hpp"

namespace tessary::storage {
namespace {

constexpr int kBusyTimeoutMs = 5'000;
constexpr std::size_t kProblemsKept = 10;

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using ReadOnlyConnection = std::unique_ptr<sqlite3, ConnectionCloser>;
using PreparedStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

ReadOnlyConnection open_read_only(const std::filesystem::path& file, InspectedFile kind) {
    // Opening never creates a missing file: a typo'd path must not become an empty database.
    const std::string uri = sqlite_file_uri(file, kind == InspectedFile::kSnapshot ? "mode=ro&immutable=1" : "mode=ro");
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    ReadOnlyConnection db(raw);
    if (rc != SQLITE_OK) {
        if (!db) throw DatabaseError(rc, sqlite3_errstr(rc));
        throw DatabaseError(sqlite3_extended_errcode(db.get()), sqlite3_errmsg(db.get()),
                            sqlite3_system_errno(db.get()));
    }
    check_ok(db.get(), sqlite3_extended_result_codes(db.get(), 1));
    check_ok(db.get(), sqlite3_busy_timeout(db.get(), kBusyTimeoutMs));
    return db;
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

IntegrityReport damaged(std::string problem) { return {false, {std::move(problem)}}; }

}  // namespace

IntegrityReport check_integrity(const std::filesystem::path& file, InspectedFile kind) {
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing)) {
        throw DatabaseError(SQLITE_CANTOPEN, "unable to open database file: " + file.string());
    }
    try {
        ReadOnlyConnection db = open_read_only(file, kind);
        sqlite3_stmt* raw = nullptr;
        const int prepared = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &raw, nullptr);
        PreparedStatement check(raw);
        if (prepared != SQLITE_OK) throw_last_error(db.get());

        IntegrityReport report;
        for (;;) {
            const int rc = sqlite3_step(check.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw_last_error(db.get());
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            const std::string line = text != nullptr ? text : "";
            if (line == "ok") continue;
            if (report.problems.size() < kProblemsKept) report.problems.push_back(line);
        }
        report.intact = report.problems.empty();
        return report;
    } catch (const DatabaseError& error) {
        if (means_damaged(error.extended_code())) return damaged(error.sqlite_message());
        throw;
    }
}

RecordCounts count_records(const std::filesystem::path& snapshot) {
    RecordCounts counts;
    ReadOnlyConnection db;
    try {
        db = open_read_only(snapshot, InspectedFile::kSnapshot);
    } catch (const DatabaseError&) {
        return counts;
    }
    const auto count = [&](const char* query) -> std::optional<std::int64_t> {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), query, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
        PreparedStatement statement(raw);
        if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
        return sqlite3_column_int64(statement.get(), 0);
    };
    counts.engagements = count("SELECT count(*) FROM engagement");
    counts.findings = count("SELECT count(*) FROM finding");
    counts.staff = count("SELECT count(*) FROM staff");
    return counts;
}

}  // namespace tessary::storage
