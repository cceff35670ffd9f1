/*
 * Carries attached files between the page and the store in pieces. An upload goes through begin,
 * write and then finish or cancel under a token kept in uploads_, and the row that ties the bytes
 * to a record is added by finish. Reading, checking and opening look up that row with describe
 * first, then fetch the bytes by their SHA-256 from the store that belongs to the database. The
 * uploads, the open stores and the counter of openings are shared under mutex_, which store_at,
 * upload_of and copy_checked_locked expect their caller to hold.
 */
#include "attachments.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "base64.hpp"
#include "command_args.hpp"
#include "data_folder.hpp"
#include "path_text.hpp"
#include "private_folder.hpp"
#include "process_id.hpp"
#include "random_bytes.hpp"
#include "sha_digest.hpp"
#include "statement.hpp"
#include "utf8.hpp"

namespace tessary::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A process id follows this prefix. remove_stale_open_folders finds its folders by it, so after a
// change of the text, folders with the old prefix would no longer be cleared.
constexpr std::string_view kOpenFolderPrefix = "tessary-open-";

// Extensions the Windows shell or a Linux desktop runs rather than shows.
constexpr std::array<std::string_view, 38> kProgramExtensions = {
    "exe", "com", "bat", "cmd", "scr", "pif", "msi", "msp", "mst", "msc", "cpl", "hta", "jar",
    "js",  "jse", "vbs", "vbe", "wsf", "wsh", "ws",  "ps1", "psm1", "psd1", "reg", "lnk", "url",
    "scf", "inf", "application", "appref-ms", "gadget", "settingcontent-ms", "library-ms",
    "desktop", "sh", "run", "appimage", "command",
};
constexpr std::string_view kDefaultMediaType = "application/octet-stream";
constexpr std::string_view kRecordGone = "The record to attach to no longer exists.";
constexpr std::string_view kAttachmentGone = "This attachment no longer exists.";

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Megabytes of 1,048,576 bytes with one decimal, rounded up, so a file over
// the limit never reads as exactly 50.0 MB.
std::string megabytes(std::int64_t size) {
    // One byte over the limit, 52,428,801, gives (524,288,010 + 1,048,575) / 1,048,576 = 501
    // tenths, shown as 50.1. begin() bounds the size at INT64_MAX / 16, so the multiplication by
    // ten cannot overflow.
    const std::int64_t tenths = (size * 10 + 1'048'575) / 1'048'576;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string media_type_or_default(const std::string& given) {
    // A media type is a short ASCII token pair; anything else is not one.
    const bool plausible = !given.empty() && given.size() <= 255 && given.find('/') != std::string::npos &&
                           std::all_of(given.begin(), given.end(), [](char c) {
                               const auto byte = static_cast<unsigned char>(c);
                               // Spaces, control characters and bytes outside ASCII are refused,
                               // so "text/plain; charset=utf-8" becomes the default type because
                               // of its space.
                               return byte > 0x20 && byte < 0x7f;
                           });
    return plausible ? given : std::string(kDefaultMediaType);
}

bool is_windows_device_name(std::string_view name) {
    // The part before the first dot decides, since Windows may take a device name with an
    // extension for the device too: "nul.txt" gives the stem "NUL".
    std::string stem(name.substr(0, name.find('.')));
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    // COM1 to COM9 and LPT1 to LPT9 match; "COM10" is too long and "COM0" is out of range.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// A file written into `into` from the store, removed again unless kept.
class OpenedCopy {
public:
    explicit OpenedCopy(fs::path file) : file_(std::move(file)) {}
    ~OpenedCopy() {
        if (!keep_) {
            std::error_code ignored;
            // The form with an error code is used because this destructor also runs while an
            // exception is on its way, when a second one would end the program.
            fs::remove(file_, ignored);
        }
    }
    OpenedCopy(const OpenedCopy&) = delete;
    OpenedCopy& operator=(const OpenedCopy&) = delete;
    const fs::path& file() const { return file_; }
    void keep() { keep_ = true; }

private:
    fs::path file_;
    bool keep_ = false;
};

}  // namespace

// Control characters become question marks, so a name cannot break a message into several lines.
// Bytes from 0x80 up pass unchanged, which keeps UTF-8 characters whole, and the two three-byte
// sequences are the curly quotation marks.
std::string in_quotes(std::string_view name) {
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        shown.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
    }
    return "\xE2\x80\x9C" + shown + "\xE2\x80\x9D";
}

// Refuses names that could lead to another folder, that hold control characters or that are not
// UTF-8. Both slashes are refused on each platform, so a name accepted on Linux does not turn into
// a path on Windows.
bool is_acceptable_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || !storage::is_valid_utf8(name)) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

// Makes a name that can be created on disk from the one in the row. Refused bytes become
// underscores, so "a:b?.txt" is written as "a_b_.txt"; then the end is trimmed, the length cut,
// and the result checked for being empty, a device name or invalid UTF-8. These checks come after
// the trimming and cutting because those steps can change what is left.
std::string file_name_to_write(std::string_view name) {
    std::string written;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = byte < 0x20 || byte == 0x7f || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos;
        written.push_back(refused ? '_' : c);
    }
    // Windows drops trailing dots and spaces, which would change the name.
    while (!written.empty() && (written.back() == '.' || written.back() == ' ')) written.pop_back();
    // Long names are cut at a character boundary, keeping the extension that picks the program.
    constexpr std::size_t kLongest = 200;
    if (written.size() > kLongest) {
        // The last dot starts an extension when at most 16 bytes, the dot included, remain from
        // there; a longer tail is treated as part of the name.
        const auto dot = written.rfind('.');
        const std::string extension =
            dot != std::string::npos && written.size() - dot <= 16 ? written.substr(dot) : std::string();
        // For 250 bytes ending in ".pdf" the cut starts at 200 - 4 = 196. It then moves back while
        // it stands on a UTF-8 continuation byte, whose top two bits are 10, so no character is
        // split and the result stays within 200 bytes.
        std::size_t cut = kLongest - extension.size();
        while (cut > 0 && (static_cast<unsigned char>(written[cut]) & 0xC0) == 0x80) --cut;
        written = written.substr(0, cut) + extension;
    }
    // A name made of dots and spaces alone has lost everything by now.
    if (written.empty()) written = "attachment";
    // "nul.txt" becomes "_nul.txt", which Windows no longer takes for the device.
    if (is_windows_device_name(written)) written.insert(0, "_");
    if (!storage::is_valid_utf8(written)) written = "attachment";
    return written;
}

// The last extension decides, whatever its case: "report.pdf.EXE" counts as a program, while
// "setup.exe.txt" and a name without a dot do not.
bool runs_as_program(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(kProgramExtensions.begin(), kProgramExtensions.end(), extension) != kProgramExtensions.end();
}

std::string open_folder_name(std::int64_t process_id) { return std::string(kOpenFolderPrefix) + std::to_string(process_id); }

void remove_stale_open_folders(const fs::path& temporary_folder) {
    std::error_code ec;
    for (fs::directory_iterator it(temporary_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = storage::path_text(it->path().filename());
        if (!name.starts_with(kOpenFolderPrefix)) continue;
        const std::string digits = name.substr(kOpenFolderPrefix.size());
        // What follows the prefix has to be digits alone, as in "tessary-open-4711". The limit of
        // nine digits also keeps stoll from overflowing.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::int64_t owner = std::stoll(digits);
        // The folder of a process that still runs stays, since it may be in the middle of handing
        // over a copy.
        if (owner == current_process_id() || process_is_running(owner)) continue;
        // Only a real folder: a link of that name is removed, never followed.
        std::error_code ignored;
        // A separate error code: a folder that cannot be removed is passed over, while an error in
        // `ec` would end the loop.
        fs::remove_all(it->path(), ignored);
    }
}

Attachments::Attachments(storage::DatabaseBridge& bridge, Opener& opener, fs::path temporary_folder)
    : bridge_(bridge), opener_(opener), temporary_folder_(std::move(temporary_folder)) {}

Attachments::~Attachments() = default;

fs::path Attachments::store_file(const std::string& db) const {
    // The store is found from the folder of the database itself, so records and bytes stay
    // together for each `db`.
    return DataFolder(bridge_.database_path(db).parent_path()).attachment_store();
}

storage::AttachmentStore& Attachments::store_at(const fs::path& file) {
    // A path seen for the first time gets an empty pointer here, filled on the next line. When
    // opening the store throws, the entry stays empty and the next call tries again.
    auto& store = stores_[file];
    if (!store) store = std::make_unique<storage::AttachmentStore>(file);
    return *store;
}

// The reference leads into uploads_, so the caller has to keep mutex_ for as long as it uses it,
// and must not use it after the entry is erased.
Attachments::Upload& Attachments::upload_of(const std::string& token) {
    const auto found = uploads_.find(token);
    if (found == uploads_.end()) {
        throw storage::AttachmentRefusal("This upload is not in progress; start attaching the file again.");
    }
    return found->second;
}

// Copies the row's values out while the statement is still in use, so the result does not depend
// on the connection afterwards. An id without a row throws.
Attachments::Described Attachments::describe(const std::string& db, const std::string& id) {
    std::optional<Described> described;
    bridge_.with_connection(db, false, [&](storage::Connection& connection) {
        storage::Statement& row = connection.prepare_cached("SELECT file_name, size, sha256 FROM attachment WHERE id = ?1");
        storage::StatementUse use(row);
        row.bind(1, id);
        // The values follow the order of the fields of Described and not that of the query: the
        // SHA-256 is column 2 and the size column 1.
        if (row.step()) described = Described{row.text(0), row.text(2), row.integer(1)};
    });
    if (!described) throw std::runtime_error(std::string(kAttachmentGone));
    return *described;
}

// Checks the table, the name, the size and the record before the store is touched, so a refused
// file leaves nothing behind. The answer holds the token that write, finish and cancel ask for.
std::string Attachments::begin(const json& args) {
    const std::string db = string_arg(args, "db", "begin");
    const std::string table = string_arg(args, "recordTable", "begin");
    const std::string record_id = string_arg(args, "recordId", "begin");
    const std::string file_name = string_arg(args, "fileName", "begin");
    const json& media_type_value = arg(args, "mediaType", "begin");
    // A mediaType that is not text, null for instance, becomes empty here and the default type
    // further down.
    const std::string media_type = media_type_value.is_string() ? media_type_value.get<std::string>() : std::string();
    // The range goes far beyond the 50 MB limit on purpose of the checks below: a file that is too
    // large gets the message with its name and size instead of an argument error.
    const std::int64_t size = integer_arg(args, "size", "begin", 0, INT64_MAX / 16);

    if (!storage::is_attachable_table(table)) throw std::runtime_error(in_quotes(table) + " is not a kind of record that takes files.");
    if (!is_acceptable_file_name(file_name)) throw std::runtime_error(in_quotes(file_name) + " is not a file name.");
    if (size == 0) throw std::runtime_error(in_quotes(file_name) + " is empty: there is nothing to attach.");
    if (size > storage::kMaxAttachmentBytes) {
        throw std::runtime_error(in_quotes(file_name) + " is " + megabytes(size) +
                                 " MB; a file attached here may be at most 50 MB.");
    }
    // The table's name comes from the list above, never from the page's text.
    bool found = false;
    bridge_.with_connection(db, false, [&](storage::Connection& connection) {
        // A table name cannot be bound as a parameter, so it is joined into the text; the check
        // with is_attachable_table has to come before this line.
        storage::Statement& record = connection.prepare_cached("SELECT 1 FROM " + table + " WHERE id = ?1");
        storage::StatementUse use(record);
        record.bind(1, record_id);
        found = record.step();
    });
    // Saves sending the bytes for a record that is already gone. finish() looks again, because the
    // record can be deleted during the upload.
    if (!found) throw std::runtime_error(std::string(kRecordGone));

    const fs::path store = store_file(db);
    const std::string token = random_id("upl_");
    std::lock_guard lock(mutex_);
    // The store comes first: when begin_upload throws, uploads_ holds no token without an upload
    // behind it. The process id lets a later start tell whether the upload was abandoned.
    store_at(store).begin_upload(token, size, current_process_id(), now_seconds());
    uploads_[token] = Upload{db, store, table, record_id, file_name, media_type_or_default(media_type), size};
    return json{{"upload", token}}.dump();
}

std::string Attachments::write(const json& args) {
    const std::string token = string_arg(args, "upload", "write");
    const std::int64_t offset = integer_arg(args, "offset", "write", 0, storage::kMaxAttachmentBytes);
    const json& data = arg(args, "data", "write");
    if (!data.is_string()) throw std::runtime_error("invalid args `data` for command `write`: expected base64 text");
    // A reference into the arguments, so the text of a whole piece is not copied.
    const std::string& text = data.get_ref<const std::string&>();
    // Refused before decoding, so an oversized piece costs no memory.
    if (base64_decoded_limit(text.size()) > storage::kAttachmentChunkBytes + 2) {
        throw std::runtime_error("A piece may hold at most 1048576 bytes.");
    }
    const std::optional<std::string> bytes = base64_decode(text);
    if (!bytes) throw std::runtime_error("invalid args `data` for command `write`: not base64");
    // The check before decoding goes by the length of the text and leaves two bytes of room for
    // padding. A piece of 1,048,576 bytes takes 1,398,104 characters, which could stand for up to
    // 1,048,578 bytes, so the exact size is checked here.
    if (bytes->size() > storage::kAttachmentChunkBytes) throw std::runtime_error("A piece may hold at most 1048576 bytes.");

    // Taken after the decoding, so that work does not hold up the other attachment commands.
    std::lock_guard lock(mutex_);
    const Upload& upload = upload_of(token);
    return json(store_at(upload.store).write_upload(token, offset, *bytes)).dump();
}

// Works in two steps: the store completes the upload under mutex_, then the row is inserted
// without it. The order matters, since a row written first could refer to bytes that never became
// complete.
std::string Attachments::finish(const json& args) {
    const std::string token = string_arg(args, "upload", "finish");
    Upload upload;
    storage::AttachmentStore::Stored stored;
    {
        std::lock_guard lock(mutex_);
        // A copy, because the entry is erased below while the insert still needs its fields after
        // the lock is gone.
        upload = upload_of(token);
        // Refused while bytes are missing; the upload then stays open.
        stored = store_at(upload.store).finish_upload(token, now_seconds());
        // From here on the token is unknown, so a second finish with it is refused by upload_of.
        uploads_.erase(token);
    }
    // The bytes are stored: the reference follows, in one statement that
    // finds the record and takes its tenant. A record deleted meanwhile
    // leaves the bytes unreferenced, for a later start to collect.
    const std::string id = random_id("att_");
    json attached;
    bridge_.with_connection(upload.db, true, [&](storage::Connection& connection) {
        // The table's name was checked by begin() before it entered uploads_, which is why it may
        // be joined into the statement.
        storage::Statement& insert = connection.prepare_cached(
            "INSERT INTO attachment (id, tenant_id, record_table, record_id, file_name, media_type, size, sha256, "
            "attached_at) SELECT ?1, r.tenant_id, ?2, r.id, ?3, ?4, ?5, ?6, strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
            "FROM " + upload.record_table + " AS r WHERE r.id = ?7 "
            "RETURNING id, record_table, record_id, file_name, media_type, size, sha256, attached_at");
        storage::StatementUse use(insert);
        insert.bind(1, id)
            .bind(2, upload.record_table)
            .bind(3, upload.file_name)
            .bind(4, upload.media_type)
            .bind(5, stored.size)
            .bind(6, stored.sha256)
            .bind(7, upload.record_id);
        // No row means that the SELECT found no record, so nothing was inserted; `attached` stays
        // null and the check after the call throws.
        if (!insert.step()) return;
        attached = json{{"id", insert.text(0)},
                        {"recordTable", insert.text(1)},
                        {"recordId", insert.text(2)},
                        {"fileName", insert.text(3)},
                        {"mediaType", insert.text(4)},
                        {"size", insert.integer(5)},
                        {"sha256", insert.text(6)},
                        {"attachedAt", insert.text(7)}};
        // The step above stopped at the returned row; running on to the end completes the insert.
        insert.run();
    });
    if (attached.is_null()) throw std::runtime_error(std::string(kRecordGone));
    return attached.dump();
}

// Cancelling is no error for a token that is unknown, already finished or already cancelled: the
// answer is null in each case, so the page may cancel without knowing how far the upload got.
std::string Attachments::cancel(const json& args) {
    const std::string token = string_arg(args, "upload", "cancel");
    std::lock_guard lock(mutex_);
    const auto found = uploads_.find(token);
    if (found == uploads_.end()) return "null";
    // Copied first, because erasing the entry destroys the path it holds.
    const fs::path store = found->second.store;
    // The entry goes before the store is asked, so the token is dead even when cancel_upload
    // throws.
    uploads_.erase(found);
    store_at(store).cancel_upload(token);
    return "null";
}

std::string Attachments::read(const json& args) {
    const std::string db = string_arg(args, "db", "read");
    const std::string id = string_arg(args, "id", "read");
    const std::int64_t offset = integer_arg(args, "offset", "read", 0, INT64_MAX / 16);
    const std::int64_t length =
        integer_arg(args, "length", "read", 0, static_cast<std::int64_t>(storage::kAttachmentChunkBytes));
    // The database is asked before mutex_ is taken, here as in open, check and copy_checked, so a
    // slow query does not hold up commands that need the stores.
    const Described described = describe(db, id);
    const fs::path store = store_file(db);
    std::lock_guard lock(mutex_);
    const std::optional<std::string> bytes =
        store_at(store).read(described.sha256, offset, static_cast<std::size_t>(length));
    if (!bytes) {
        throw std::runtime_error("The bytes of " + in_quotes(described.file_name) + " are missing from the attachment store.");
    }
    // A single piece cannot be compared with the SHA-256 of the whole file; check() and
    // copy_checked() are the ways to do that.
    return json(base64_encode(*bytes)).dump();
}

std::string Attachments::open(const json& args) {
    const std::string db = string_arg(args, "db", "open");
    const std::string id = string_arg(args, "id", "open");
    const Described described = describe(db, id);
    const fs::path store = store_file(db);
    // The name as written to disk is the one judged below, since the desktop goes by it:
    // "run.exe." is written as "run.exe" and refused.
    const std::string name = file_name_to_write(described.file_name);
    // Handing a program to the desktop's "open" runs it, with no warning of
    // where it came from: such a file is only ever saved as a copy.
    if (runs_as_program(name)) {
        throw std::runtime_error(in_quotes(described.file_name) +
                                 " is a program or script, so it is not opened from here; save a copy instead.");
    }

    std::lock_guard lock(mutex_);
    // One private folder per process; one folder per opening inside it, so
    // two files of the same name, or the same file opened twice while a
    // program holds the first copy, never meet.
    const fs::path folder = temporary_folder_ / open_folder_name(current_process_id());
    make_private_folder(folder);
    fs::path into;
    for (;;) {
        into = folder / std::to_string(++opened_);
        std::error_code error;
        // For a folder that already exists create_directory returns false without an error, and
        // the counter moves on. Such folders can be left by an earlier process that had the same
        // id: with 1 and 2 present, the third pass makes 3.
        if (fs::create_directory(into, error)) break;
        if (error) throw std::system_error(error, "could not create a folder for the opened file");
    }
    // From here on each exception removes the file again, so a copy that is half written or
    // damaged does not stay on disk.
    OpenedCopy copy(into / storage::path_from_text(name));
    {
        std::ofstream out(copy.file(), std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("could not write " + in_quotes(described.file_name) + " to open it");
        // Never hand over bytes that are not the ones attached.
        copy_checked_locked(store, described, [&](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }, ", so it was not opened");
        // Closing writes out what is still buffered, so a full disk may show only now. The stream
        // is therefore tested after the close and before the file is handed over.
        out.close();
        if (!out) throw std::runtime_error("could not write " + in_quotes(described.file_name) + " to open it");
    }
    opener_.open_file(fs::absolute(copy.file()));
    // Comes after open_file, so a copy the desktop did not take is removed. A kept copy stays for
    // the program that shows it, until a later start clears the folder of this process.
    copy.keep();
    return "null";
}

// Hashes each piece on its way to the sink, so the file is never gathered into one string here.
// The sink has already had the bytes when a mismatch is found, so a caller has to discard its
// output when this throws, as open() does through OpenedCopy. `not_done` is put before the full
// stop of either message.
void Attachments::copy_checked_locked(const fs::path& store, const Described& described,
                                      const std::function<void(std::string_view)>& sink, std::string_view not_done) {
    storage::Sha256Hasher hasher;
    const bool found = store_at(store).read_all(described.sha256, [&](std::string_view piece) {
        hasher.update(piece);
        sink(piece);
    });
    if (!found) {
        throw std::runtime_error("The bytes of " + in_quotes(described.file_name) +
                                 " are missing from the attachment store" + std::string(not_done) + ".");
    }
    if (storage::hex_text(hasher.finish()) != described.sha256) {
        throw std::runtime_error(in_quotes(described.file_name) + " is damaged: its bytes no longer match their SHA-256" +
                                 std::string(not_done) + ".");
    }
}

// The form for callers that do not hold mutex_. The lock is kept while the sink runs, so a slow
// sink holds up the other attachment commands. The returned description gives the caller the
// file's name and size along with the bytes.
Attachments::Described Attachments::copy_checked(const std::string& db, const std::string& id,
                                                 const std::function<void(std::string_view)>& sink,
                                                 std::string_view not_done) {
    const Described described = describe(db, id);
    const fs::path store = store_file(db);
    std::lock_guard lock(mutex_);
    copy_checked_locked(store, described, sink, not_done);
    return described;
}

// Has the store check the bytes of one attachment and answers with a JSON string, its quotation
// marks included. Damaged and missing bytes are answers here, while an id without a row still
// throws from describe.
std::string Attachments::check(const json& args) {
    const std::string db = string_arg(args, "db", "check");
    const std::string id = string_arg(args, "id", "check");
    const Described described = describe(db, id);
    const fs::path store = store_file(db);
    std::lock_guard lock(mutex_);
    switch (store_at(store).check(described.sha256)) {
        case storage::AttachmentStore::Check::kOk:
            return R"("ok")";
        case storage::AttachmentStore::Check::kDamaged:
            return R"("damaged")";
        case storage::AttachmentStore::Check::kMissing:
            break;
    }
    return R"("missing")";
}

}  // namespace tessary::host
