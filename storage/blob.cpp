/*
 * Turns SQLite's incremental blob calls into range-checked reads and writes that throw on failure.
 * Both go through check_range, which asks size() and so open_handle(), so a closed blob is refused
 * before its handle reaches SQLite.
 */
#include "blob.hpp"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "connection.hpp"
#include "database_error.hpp"

namespace tessary::storage {

Blob::Blob(Connection& connection, const char* table, const char* column, std::int64_t row, Access access)
    : db_(connection.handle()) {
    const int rc = sqlite3_blob_open(db_, "main", table, column, row, access == Access::kWrite ? 1 : 0, &blob_);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob_);  // NULL on failure; closing it is harmless
        blob_ = nullptr;
        check_ok(db_, rc);
    }
}

Blob::~Blob() { sqlite3_blob_close(blob_); }

sqlite3_blob* Blob::open_handle() const {
    if (blob_ == nullptr) throw DatabaseError(SQLITE_MISUSE, "the blob is closed");
    return blob_;
}

std::int64_t Blob::size() const { return sqlite3_blob_bytes(open_handle()); }

// Subtracts rather than testing offset + length, which could overflow. In a 10-byte blob, offset 8
// with length 3 fails because 3 > 2, while offset 10 with length 0 passes.
void Blob::check_range(std::int64_t length, std::int64_t offset) const {
    const std::int64_t bytes = size();
    if (length < 0 || offset < 0 || offset > bytes || length > bytes - offset) {
        throw DatabaseError(SQLITE_ERROR, "bytes " + std::to_string(offset) + " to " + std::to_string(offset + length) +
                                              " lie outside the blob of " + std::to_string(bytes) + " bytes");
    }
}

void Blob::read(char* into, std::int64_t length, std::int64_t offset) {
    check_range(length, offset);
    // The casts lose nothing: the range lies within a size that SQLite itself reports as an int.
    check_ok(db_, sqlite3_blob_read(blob_, into, static_cast<int>(length), static_cast<int>(offset)));
}

void Blob::write(std::string_view bytes, std::int64_t offset) {
    const auto length = static_cast<std::int64_t>(bytes.size());
    check_range(length, offset);
    check_ok(db_, sqlite3_blob_write(blob_, bytes.data(), static_cast<int>(length), static_cast<int>(offset)));
}

void Blob::close() {
    // SQLite releases the handle even when closing reports an error, so the member is emptied
    // first; the destructor cannot close it again, and a second close() does nothing.
    sqlite3_blob* closing = std::exchange(blob_, nullptr);
    if (closing != nullptr) check_ok(db_, sqlite3_blob_close(closing));
}

}  // namespace tessary::storage
