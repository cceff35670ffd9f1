#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "attachment_kinds.hpp"
#include "connection.hpp"

namespace tessary::storage {

// A request the store turns down because of what was asked (an unknown
// upload, bytes out of order); what() is one line for the user.
class AttachmentRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of attached files, each kept once under its SHA-256 and never
// changed after it is stored. A file arrives as an upload, in pieces written
// straight into a preallocated blob (zeroblob + sqlite3_blob_write), and is
// read back the same way (sqlite3_blob_read): no file is ever held whole.
//
//   content (id, bytes)                   the bytes, one row per file
//   stored  (sha256, content_id, size, added_at)
//                                         finished files by digest; added_at is
//                                         the last time a file with these bytes
//                                         was stored, so the collector spares
//                                         bytes that were just claimed again
//   upload  (token, content_id, size, received, owner_pid, started_at)
//                                         files still arriving
//
// Every step is one transaction, so a process killed at any moment leaves
// either an upload (removed once its owner no longer runs) or a stored file.
// One connection; not safe for use by two threads at once.
class AttachmentStore {
public:
    explicit AttachmentStore(const std::filesystem::path& file,
                             std::chrono::milliseconds busy_timeout = std::chrono::seconds(5));

    const std::filesystem::path& file() const noexcept { return file_; }

    // Makes room for `size` bytes (1..kMaxAttachmentBytes) under `token`.
    void begin_upload(const std::string& token, std::int64_t size, std::int64_t owner_pid, std::int64_t now_seconds);
    // Writes `bytes` at `offset`, which must be the count received so far;
    // returns the new count. AttachmentRefusal for an unknown token, a piece
    // out of order or one past the end.
    std::int64_t write_upload(const std::string& token, std::int64_t offset, std::string_view bytes);

    struct Stored {
        std::string sha256;  // lowercase hex
        std::int64_t size = 0;
    };
    // Hashes the bytes as they lie in the store, then files them under their
    // digest, or drops them when the same bytes are already stored.
    // AttachmentRefusal when the token is unknown or bytes are still missing.
    Stored finish_upload(const std::string& token, std::int64_t now_seconds);
    // Drops an upload and its bytes; false when there was none.
    bool cancel_upload(const std::string& token);
    // How many bytes of the upload arrived, when there is one.
    std::optional<std::int64_t> upload_received(const std::string& token);

    // The size of the stored bytes, when they are here.
    std::optional<std::int64_t> size_of(const std::string& sha256);
    // Up to `length` bytes from `offset`; none when the bytes are not here.
    std::optional<std::string> read(const std::string& sha256, std::int64_t offset, std::size_t length);
    // Streams every byte to `sink` in pieces of kAttachmentChunkBytes; false when not here.
    bool read_all(const std::string& sha256, const std::function<void(std::string_view)>& sink);

    enum class Check { kOk, kDamaged, kMissing };
    // Recomputes the digest of the stored bytes.
    Check check(const std::string& sha256);

    // Every digest stored, in order.
    std::vector<std::string> stored_digests();

    enum class Copy { kCopied, kAlreadyHere, kMissing, kDamaged };
    // Stores here the bytes `source` keeps under `sha256`, streamed piece by
    // piece and hashed on the way: bytes that no longer match their digest
    // are never copied as if they were sound. The copy keeps the source's
    // added_at, so both stores let the bytes go at the same start.
    Copy copy_from(AttachmentStore& source, const std::string& sha256);

    // Drops the uploads of processes for which `owner_running` is false.
    std::size_t remove_abandoned_uploads(const std::function<bool(std::int64_t)>& owner_running);
    // Drops the stored files whose digest is not in `keep` and that were
    // stored before `stored_before` (seconds since 1970).
    std::size_t collect(const std::set<std::string>& keep, std::int64_t stored_before);

    // Closes now, reporting a failure to finish writing.
    void close() { connection_.close(); }

private:
    struct Upload {
        std::int64_t content_id = 0;
        std::int64_t size = 0;
        std::int64_t received = 0;
    };
    std::optional<Upload> find_upload(const std::string& token);
    std::optional<std::int64_t> stored_content(const std::string& sha256, std::int64_t* size = nullptr,
                                               std::int64_t* added_at = nullptr);
    // Streams the content row `content_id` of `size` bytes to `sink`.
    void stream_content(std::int64_t content_id, std::int64_t size, const std::function<void(std::string_view)>& sink);
    void release_free_pages();

    std::filesystem::path file_;
    Connection connection_;
};

}  // namespace tessary::storage
