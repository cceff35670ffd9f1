/*
 * Keeps file contents in a SQLite database, each distinct content filed once under its SHA-256
 * digest. begin_upload() reserves the full length, write_upload() fills it from front to back, and
 * finish_upload() hashes the bytes and files them, or drops them when the same content is already
 * there. The bytes stay in one content row throughout; what changes is whether an upload row or a
 * stored row points at it. Both sides of such a change share a transaction, so a content row is
 * not left without an owner. collect() and remove_abandoned_uploads() clear what is no longer
 * wanted.
 */
#include "attachment_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "blob.hpp"
#include "database_error.hpp"
#include "sha_digest.hpp"
#include "transaction.hpp"

namespace tessary::storage {
namespace {

// No foreign key ties content_id to content, so code that deletes a stored or upload row must deal
// with the content row itself. content.id is the table's rowid, which is what the insert reports
// and the blob calls take. The 64 characters are a 32-byte digest in hex.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS content (
    id    INTEGER PRIMARY KEY,
    bytes BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS stored (
    sha256     TEXT PRIMARY KEY CHECK (length(sha256) = 64),
    content_id INTEGER NOT NULL UNIQUE,
    size       INTEGER NOT NULL CHECK (size > 0),
    added_at   INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS upload (
    token      TEXT PRIMARY KEY,
    content_id INTEGER NOT NULL UNIQUE,
    size       INTEGER NOT NULL CHECK (size > 0),
    received   INTEGER NOT NULL CHECK (received >= 0 AND received <= size),
    owner_pid  INTEGER NOT NULL,
    started_at INTEGER NOT NULL
);
)";

void refuse_unknown_upload(bool known) {
    if (!known) throw AttachmentRefusal("This upload is not in progress; start attaching the file again.");
}

}  // namespace

AttachmentStore::AttachmentStore(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
    : file_(file), connection_(file, [busy_timeout] {
          ConnectionOptions options;
          options.busy_timeout = busy_timeout;
          options.create_if_missing = true;
          options.statement_cache_capacity = 0;
          return options;
      }()) {
    // Every start opens the store: a store already set up is only read here,
    // since even a statement that changes nothing would sync the file.
    bool set_up = false;
    {
        Statement schema = connection_.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                  "('content', 'stored', 'upload')");
        set_up = schema.step() && schema.integer(0) == 3;
    }
    if (set_up) return;
    // Space freed by collected files is given back bit by bit rather than
    // kept forever; only a new, empty file can take the setting.
    connection_.exec("PRAGMA auto_vacuum = INCREMENTAL");
    // Readers (the start-up backup of another instance) never block a writer.
    connection_.exec("PRAGMA journal_mode = WAL");
    connection_.exec(kSchema);
}

std::optional<AttachmentStore::Upload> AttachmentStore::find_upload(const std::string& token) {
    Statement query = connection_.prepare("SELECT content_id, size, received FROM upload WHERE token = ?1");
    query.bind(1, token);
    if (!query.step()) return std::nullopt;
    return Upload{query.integer(0), query.integer(1), query.integer(2)};
}

// The two out-pointers may be null, and they are left untouched when the digest is not stored.
std::optional<std::int64_t> AttachmentStore::stored_content(const std::string& sha256, std::int64_t* size,
                                                            std::int64_t* added_at) {
    Statement query = connection_.prepare("SELECT content_id, size, added_at FROM stored WHERE sha256 = ?1");
    query.bind(1, sha256);
    if (!query.step()) return std::nullopt;
    if (size != nullptr) *size = query.integer(1);
    if (added_at != nullptr) *added_at = query.integer(2);
    return query.integer(0);
}

void AttachmentStore::begin_upload(const std::string& token, std::int64_t size, std::int64_t owner_pid,
                                   std::int64_t now_seconds) {
    // The message spells out kMaxAttachmentBytes as a number, so a new limit needs a new text as
    // well.
    if (size <= 0 || size > kMaxAttachmentBytes) throw AttachmentRefusal("an upload must hold 1 to 52428800 bytes");
    WriteTransaction transaction(connection_);
    // zeroblob reserves the pages without building the bytes in memory.
    connection_.prepare("INSERT INTO content (bytes) VALUES (zeroblob(?1))").bind(1, size).run();
    // Must be read before the next insert, because the upload row gets a rowid too and would
    // replace this one.
    const std::int64_t content_id = sqlite3_last_insert_rowid(connection_.handle());
    connection_
        .prepare("INSERT INTO upload (token, content_id, size, received, owner_pid, started_at) "
                 "VALUES (?1, ?2, ?3, 0, ?4, ?5)")
        .bind(1, token)
        .bind(2, content_id)
        .bind(3, size)
        .bind(4, owner_pid)
        .bind(5, now_seconds)
        .run();
    transaction.commit();
}

std::int64_t AttachmentStore::write_upload(const std::string& token, std::int64_t offset, std::string_view bytes) {
    if (bytes.size() > kAttachmentChunkBytes) throw AttachmentRefusal("a piece may hold at most 1048576 bytes");
    WriteTransaction transaction(connection_);
    const std::optional<Upload> upload = find_upload(token);
    refuse_unknown_upload(upload.has_value());
    // Pieces are accepted only at the exact end of what has arrived. After one full piece the next
    // offset must be 1048576; sending offset 0 again is refused, and upload_received() tells a
    // sender where to go on.
    if (offset != upload->received) {
        throw AttachmentRefusal("A piece of the file arrived out of order: expected byte " +
                                std::to_string(upload->received) + ", got " + std::to_string(offset) + ".");
    }
    const auto length = static_cast<std::int64_t>(bytes.size());
    // Compares with the room left: a file of 1500000 bytes with 1048576 received takes at most
    // 451424 more.
    if (length > upload->size - upload->received) {
        throw AttachmentRefusal("More bytes arrived than the file holds (" + std::to_string(upload->size) + ").");
    }
    // An empty piece at the right offset is accepted, changes nothing and returns the same offset.
    if (length > 0) {
        Blob blob(connection_, "content", "bytes", upload->content_id, Blob::Access::kWrite);
        blob.write(bytes, offset);
        blob.close();
        // Committed together with the bytes, so the count never claims a piece that was not
        // written.
        connection_.prepare("UPDATE upload SET received = ?1 WHERE token = ?2")
            .bind(1, offset + length)
            .bind(2, token)
            .run();
    }
    transaction.commit();
    return offset + length;
}

std::optional<std::int64_t> AttachmentStore::upload_received(const std::string& token) {
    const std::optional<Upload> upload = find_upload(token);
    if (!upload) return std::nullopt;
    return upload->received;
}

// Callers hold a read transaction, so all pieces come from one state of the database. The buffer
// is reused for each piece, so the sink must not keep the view. A file of 2500000 bytes arrives as
// 1048576, 1048576 and 402848.
void AttachmentStore::stream_content(std::int64_t content_id, std::int64_t size,
                                     const std::function<void(std::string_view)>& sink) {
    Blob blob(connection_, "content", "bytes", content_id, Blob::Access::kRead);
    // Reported as corruption so that check() and copy_from() answer "damaged" instead of passing
    // an error on.
    if (blob.size() != size) throw DatabaseError(SQLITE_CORRUPT, "stored bytes have the wrong length");
    std::string piece(std::min<std::size_t>(kAttachmentChunkBytes, static_cast<std::size_t>(size)), '\0');
    for (std::int64_t offset = 0; offset < size;) {
        const int length = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(piece.size()), size - offset));
        blob.read(piece.data(), length, offset);
        sink(std::string_view(piece.data(), static_cast<std::size_t>(length)));
        offset += length;
    }
    blob.close();
}

AttachmentStore::Stored AttachmentStore::finish_upload(const std::string& token, std::int64_t now_seconds) {
    Upload upload;
    std::string digest;
    {
        // The bytes cannot change once all arrived: hashing needs only a read transaction.
        ReadTransaction reading(connection_);
        const std::optional<Upload> found = find_upload(token);
        refuse_unknown_upload(found.has_value());
        upload = *found;
        // The digest is to name the whole file; a short upload is refused but stays in place, so
        // the missing pieces can still be sent.
        if (upload.received != upload.size) {
            throw AttachmentRefusal("The file did not arrive whole: " + std::to_string(upload.received) + " of " +
                                    std::to_string(upload.size) + " bytes.");
        }
        Sha256Hasher hasher;
        stream_content(upload.content_id, upload.size, [&](std::string_view piece) { hasher.update(piece); });
        digest = hex_text(hasher.finish());
    }

    WriteTransaction transaction(connection_);
    // Finished meanwhile by another thread or process: nothing left to file.
    const std::optional<Upload> still = find_upload(token);
    // The digest was worked out for this content row, so the token must still point at the same
    // one before anything is filed under it.
    refuse_unknown_upload(still.has_value() && still->content_id == upload.content_id);
    if (stored_content(digest)) {
        // The same bytes are already here: keep that copy, drop this one, and
        // mark the stored copy claimed now so no collector takes it before
        // its new reference is written.
        connection_.prepare("DELETE FROM content WHERE id = ?1").bind(1, upload.content_id).run();
        // max() keeps the later time: a copy marked 200 stays at 200 when the clock now says 150,
        // so claiming never makes it look older to collect().
        connection_.prepare("UPDATE stored SET added_at = max(added_at, ?1) WHERE sha256 = ?2")
            .bind(1, now_seconds)
            .bind(2, digest)
            .run();
    } else {
        // The content row itself becomes the stored copy; no bytes are moved.
        connection_.prepare("INSERT INTO stored (sha256, content_id, size, added_at) VALUES (?1, ?2, ?3, ?4)")
            .bind(1, digest)
            .bind(2, upload.content_id)
            .bind(3, upload.size)
            .bind(4, now_seconds)
            .run();
    }
    // Goes in the same transaction as the filing, so the content row is not claimed by an upload
    // and a stored file at once.
    connection_.prepare("DELETE FROM upload WHERE token = ?1").bind(1, token).run();
    transaction.commit();
    return Stored{digest, upload.size};
}

// Returns false for a token that is unknown or already finished, so cancelling twice does no harm.
// The freed pages stay in the file until release_free_pages() runs.
bool AttachmentStore::cancel_upload(const std::string& token) {
    WriteTransaction transaction(connection_);
    const std::optional<Upload> upload = find_upload(token);
    if (!upload) return false;
    connection_.prepare("DELETE FROM content WHERE id = ?1").bind(1, upload->content_id).run();
    connection_.prepare("DELETE FROM upload WHERE token = ?1").bind(1, token).run();
    transaction.commit();
    return true;
}

std::optional<std::int64_t> AttachmentStore::size_of(const std::string& sha256) {
    std::int64_t size = 0;
    if (!stored_content(sha256, &size)) return std::nullopt;
    return size;
}

std::optional<std::string> AttachmentStore::read(const std::string& sha256, std::int64_t offset, std::size_t length) {
    // Lookup and blob share one transaction, so another connection's collect() cannot take the row
    // away between them.
    ReadTransaction reading(connection_);
    std::int64_t size = 0;
    const std::optional<std::int64_t> content_id = stored_content(sha256, &size);
    if (!content_id) return std::nullopt;
    // An offset outside the file gives an empty string, while an unknown digest gives no value at
    // all.
    if (offset < 0 || offset >= size) return std::string();
    // Shortens a read that runs past the end: 50 bytes asked at offset 90 of a 100-byte file give
    // 10.
    const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(length), size - offset);
    Blob blob(connection_, "content", "bytes", *content_id, Blob::Access::kRead);
    if (blob.size() != size) throw DatabaseError(SQLITE_CORRUPT, "stored bytes have the wrong length");
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (count > 0) blob.read(bytes.data(), count, offset);
    blob.close();
    return bytes;
}

// The sink gets the pieces without any comparison against the digest; that is left to check() and
// copy_from(). For an unknown digest it is not called at all.
bool AttachmentStore::read_all(const std::string& sha256, const std::function<void(std::string_view)>& sink) {
    ReadTransaction reading(connection_);
    std::int64_t size = 0;
    const std::optional<std::int64_t> content_id = stored_content(sha256, &size);
    if (!content_id) return false;
    stream_content(*content_id, size, sink);
    return true;
}

AttachmentStore::Check AttachmentStore::check(const std::string& sha256) {
    Sha256Hasher hasher;
    // An extended code keeps its primary code in the low byte, hence the mask below:
    // SQLITE_CORRUPT_VTAB, 267, becomes 11, which is SQLITE_CORRUPT.
    try {
        if (!read_all(sha256, [&](std::string_view piece) { hasher.update(piece); })) return Check::kMissing;
    } catch (const DatabaseError& error) {
        // Bytes SQLite itself finds broken are damaged bytes; a busy or
        // unreadable file is not a verdict on them.
        if ((error.extended_code() & 0xff) == SQLITE_CORRUPT) return Check::kDamaged;
        throw;
    }
    return hex_text(hasher.finish()) == sha256 ? Check::kOk : Check::kDamaged;
}

std::vector<std::string> AttachmentStore::stored_digests() {
    std::vector<std::string> digests;
    Statement query = connection_.prepare("SELECT sha256 FROM stored ORDER BY sha256");
    while (query.step()) digests.push_back(query.text(0));
    return digests;
}

AttachmentStore::Copy AttachmentStore::copy_from(AttachmentStore& source, const std::string& sha256) {
    // Goes by the digest's presence alone; the bytes already here are not read again.
    if (stored_content(sha256)) return Copy::kAlreadyHere;
    std::int64_t size = 0;
    std::int64_t added_at = 0;
    if (!source.stored_content(sha256, &size, &added_at)) return Copy::kMissing;
    // One transaction for the whole file: a copy needs no resumable upload,
    // and one commit (one sync) a file instead of one a piece keeps copying
    // gigabytes quick. It is kept only when its digest proves it whole.
    WriteTransaction transaction(connection_);
    connection_.prepare("INSERT INTO content (bytes) VALUES (zeroblob(?1))").bind(1, size).run();
    const std::int64_t content_id = sqlite3_last_insert_rowid(connection_.handle());
    try {
        Blob blob(connection_, "content", "bytes", content_id, Blob::Access::kWrite);
        Sha256Hasher hasher;
        std::int64_t offset = 0;
        const bool found = source.read_all(sha256, [&](std::string_view piece) {
            hasher.update(piece);
            blob.write(piece, offset);
            offset += static_cast<std::int64_t>(piece.size());
        });
        blob.close();
        // read_all() looks the digest up again in its own transaction, so a file found above may
        // be gone by now. This return and the next leave before commit(), so the reserved row is
        // not kept.
        if (!found) return Copy::kMissing;
        if (offset != size || hex_text(hasher.finish()) != sha256) return Copy::kDamaged;
    } catch (const DatabaseError& error) {
        // Broken in the source: not copied, and the source is no worse for it.
        if ((error.extended_code() & 0xff) == SQLITE_CORRUPT) return Copy::kDamaged;
        throw;
    }
    // Carries over the source's added_at, so the copy keeps its age when collect() compares it
    // with the cutoff.
    connection_.prepare("INSERT INTO stored (sha256, content_id, size, added_at) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, sha256)
        .bind(2, content_id)
        .bind(3, size)
        .bind(4, added_at)
        .run();
    transaction.commit();
    return Copy::kCopied;
}

std::size_t AttachmentStore::remove_abandoned_uploads(const std::function<bool(std::int64_t)>& owner_running) {
    // Tokens are gathered first, because cancel_upload() opens a write transaction and deletes
    // from the table this query reads.
    std::vector<std::string> abandoned;
    {
        Statement query = connection_.prepare("SELECT token, owner_pid FROM upload ORDER BY token");
        while (query.step()) {
            if (!owner_running(query.integer(1))) abandoned.push_back(query.text(0));
        }
    }
    for (const std::string& token : abandoned) cancel_upload(token);
    if (!abandoned.empty()) release_free_pages();
    // Counts the uploads found abandoned, including one that was finished or cancelled before its
    // turn came.
    return abandoned.size();
}

std::size_t AttachmentStore::collect(const std::set<std::string>& keep, std::int64_t stored_before) {
    std::vector<std::string> unreferenced;
    {
        // The cutoff is exclusive: with stored_before at 1000, an unreferenced file from 999 goes
        // and one from 1000 stays. It protects files stored recently whose reference may not be in
        // keep yet.
        Statement query = connection_.prepare("SELECT sha256 FROM stored WHERE added_at < ?1 ORDER BY sha256");
        query.bind(1, stored_before);
        while (query.step()) {
            std::string digest = query.text(0);
            if (!keep.contains(digest)) unreferenced.push_back(std::move(digest));
        }
    }
    std::size_t removed = 0;
    for (const std::string& digest : unreferenced) {
        // One transaction per file keeps the write lock short, so other writers get their turn
        // between removals.
        WriteTransaction transaction(connection_);
        // Checked again under the write lock: another instance may have stored the same bytes since.
        std::int64_t content_id = 0;
        {
            Statement query = connection_.prepare("SELECT content_id FROM stored WHERE sha256 = ?1 AND added_at < ?2");
            query.bind(1, digest).bind(2, stored_before);
            // finish_upload() may have moved added_at past the cutoff, or the file may be gone
            // already; either way it is skipped and not counted.
            if (!query.step()) continue;
            content_id = query.integer(0);
        }
        connection_.prepare("DELETE FROM stored WHERE sha256 = ?1").bind(1, digest).run();
        connection_.prepare("DELETE FROM content WHERE id = ?1").bind(1, content_id).run();
        transaction.commit();
        ++removed;
    }
    if (removed > 0) release_free_pages();
    return removed;
}

void AttachmentStore::release_free_pages() { connection_.exec("PRAGMA incremental_vacuum"); }

}  // namespace tessary::storage
