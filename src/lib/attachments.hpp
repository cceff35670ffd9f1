#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "attachment_store.hpp"
#include "database_bridge.hpp"
#include "opener.hpp"

namespace tessary::host {

// A file's name as a message shows it: in curly quotes, on one line
// whatever it holds.
std::string in_quotes(std::string_view name);

// What the attachment commands refuse as a file name: empty, "." or "..",
// or holding a folder separator (/ or \), a control character or bytes that
// are not UTF-8.
bool is_acceptable_file_name(std::string_view name);

// A name under which a stored file can be written on any system: the
// characters no system takes in a name become "_", and a device name of
// Windows (CON, NUL, COM1, ...) gets a leading "_". Never a path.
std::string file_name_to_write(std::string_view name);

// Whether a file of this name is run, not shown, when the desktop "opens" it:
// programs, scripts, installers, shortcuts and launchers. Judged by the
// extension, without regard to case, on every system alike.
bool runs_as_program(std::string_view name);

// The folder, under the user's temporary folder, that receives the copies a
// process opens: one per process ("tessary-open-<pid>").
std::string open_folder_name(std::int64_t process_id);
// Removes the open folders of processes that no longer run.
void remove_stale_open_folders(const std::filesystem::path& temporary_folder);

// The page's attachment commands. The bytes go to the attachment store
// beside the records database (attachments.db); the description of each
// file goes into the attachment table of the records, through the bridge,
// only after the bytes are stored. A process killed at any moment therefore
// leaves either no attachment row or a whole one; bytes stored but never
// referenced are collected at a later start.
// Safe to call from many threads: the commands take turns.
class Attachments {
public:
    Attachments(storage::DatabaseBridge& bridge, Opener& opener,
                std::filesystem::path temporary_folder = std::filesystem::temp_directory_path());
    ~Attachments();

    Attachments(const Attachments&) = delete;
    Attachments& operator=(const Attachments&) = delete;

    // The commands' JSON results, as text; refusals are thrown as one line.
    std::string begin(const nlohmann::json& args);
    std::string write(const nlohmann::json& args);
    std::string finish(const nlohmann::json& args);
    std::string cancel(const nlohmann::json& args);
    std::string read(const nlohmann::json& args);
    std::string open(const nlohmann::json& args);
    std::string check(const nlohmann::json& args);

    // What one attachment is, as its row in the records says.
    struct Described {
        std::string file_name;
        std::string sha256;
        std::int64_t size = 0;
    };
    // Streams the attachment's stored bytes into `sink`, piece by piece, and
    // checks them against its SHA-256 at the end. Throws when it no longer
    // exists, its bytes are missing, or they are damaged; the message ends
    // with `not_done` (", so it was not opened"), and `sink` may then have
    // taken bytes that must not be used.
    Described copy_checked(const std::string& db, const std::string& id,
                           const std::function<void(std::string_view)>& sink, std::string_view not_done);

private:
    struct Upload {
        std::string db;
        std::filesystem::path store;
        std::string record_table;
        std::string record_id;
        std::string file_name;
        std::string media_type;
        std::int64_t size = 0;
    };
    storage::AttachmentStore& store_at(const std::filesystem::path& file);
    std::filesystem::path store_file(const std::string& db) const;
    Described describe(const std::string& db, const std::string& id);
    // copy_checked with the lock held.
    void copy_checked_locked(const std::filesystem::path& store, const Described& described,
                             const std::function<void(std::string_view)>& sink, std::string_view not_done);
    Upload& upload_of(const std::string& token);

    storage::DatabaseBridge& bridge_;
    Opener& opener_;
    std::filesystem::path temporary_folder_;

    std::mutex mutex_;  // everything below, and one command at a time on the stores
    std::map<std::filesystem::path, std::unique_ptr<storage::AttachmentStore>> stores_;
    std::map<std::string, Upload> uploads_;
    std::uint64_t opened_ = 0;
};

}  // namespace tessary::host
