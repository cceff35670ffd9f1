#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Looking at a database file without changing it: SQLite's quick check and
// a few record counts.
namespace tessary::storage {

enum class InspectedFile {
    // The live database: read with its write-ahead log when it has one, so
    // committed changes still in the log are checked too. Without a log it is
    // opened immutable, so nothing at all is written beside it.
    kLive,
    // A snapshot copy: opened immutable, so not even a lock or a log file is created.
    kSnapshot,
};

struct IntegrityReport {
    bool intact = false;
    // What the check found, one line each (at most a handful); empty when intact.
    std::vector<std::string> problems;
};

// Runs PRAGMA quick_check. A file SQLite cannot read as a database (not a
// database, malformed, short) is reported damaged with SQLite's words. A
// failure that says nothing about the file's content (busy, locked, no
// permission, missing) is thrown as DatabaseError instead.
IntegrityReport check_integrity(const std::filesystem::path& file, InspectedFile kind);

struct RecordCounts {
    // nullopt when the file has no such table or it cannot be read.
    std::optional<std::int64_t> engagements;
    std::optional<std::int64_t> findings;
    std::optional<std::int64_t> staff;
};

// Counts the engagements, findings and staff of a snapshot (opened immutable).
RecordCounts count_records(const std::filesystem::path& snapshot);

// The SHA-256 digests (lowercase hex) the file's attachment rows refer to;
// none when the file has no attachment table (written before attachments
// existed). Throws DatabaseError when the file cannot be read.
std::optional<std::set<std::string>> attachment_digests(const std::filesystem::path& file, InspectedFile kind);

}  // namespace tessary::storage
