#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_blob;

namespace tessary::storage {

class Connection;

// An open handle on the bytes of one BLOB cell (table, column, row id of the
// main database), read and written in place without holding them whole.
// Closed with the scope; close() reports what the destructor cannot, so a
// writer calls it on the way out. Errors throw DatabaseError.
class Blob {
public:
    enum class Access { kRead, kWrite };

    Blob(Connection& connection, const char* table, const char* column, std::int64_t row, Access access);
    ~Blob();
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    std::int64_t size() const;
    // `length` bytes from `offset` into `into`; the range must lie within the blob.
    void read(char* into, std::int64_t length, std::int64_t offset);
    // Overwrites bytes in place; a blob never grows, so the range must lie within it.
    void write(std::string_view bytes, std::int64_t offset);
    void close();

private:
    sqlite3_blob* open_handle() const;
    void check_range(std::int64_t length, std::int64_t offset) const;

    sqlite3* db_;
    sqlite3_blob* blob_ = nullptr;
};

}  // namespace tessary::storage
