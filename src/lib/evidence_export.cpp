/*
 * Writes a packet's attached files into a folder in Downloads, over several commands tied together
 * by a token. begin claims a working folder and files a session under a new token; add copies one
 * attachment into it per call; finish prints the packet if it can, writes the checksum list and
 * renames the folder; cancel discards it. The mutex guards only the session table. add and finish
 * move the session out of the table first, so copying and printing run without the lock, and a
 * failure in their work deletes the folder and ends the token.
 */
#include "evidence_export.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "command_args.hpp"
#include "path_text.hpp"
#include "random_bytes.hpp"
#include "sha_digest.hpp"

namespace tessary::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kNotExported = ", so the packet was not exported";
constexpr std::string_view kSumsFile = "SHA256SUMS.txt";
// A long packet over many sheets prints in well under this.
constexpr std::chrono::seconds kPrintLimit{300};

// The parameter is unsigned char because tolower is undefined for negative values. The result
// serves for comparing names; files are written with their case kept.
std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Creates the first free folder among "<stem><first>", "<stem> 2<rest>", ...
fs::path claim_folder(const fs::path& parent, const std::string& stem, const std::string& suffix) {
    for (int n = 1; n < 1000; ++n) {
        // The number goes inside the closing bracket of the suffix: "Packet (incomplete)" is
        // followed by "Packet (incomplete 2)".
        const std::string name = n == 1 ? stem + suffix : stem + suffix.substr(0, suffix.size() - 1) + " " + std::to_string(n) + ")";
        const fs::path candidate = parent / storage::path_from_text(name);
        std::error_code error;
        // Creating the folder is also the test that it is free: an existing folder gives false
        // without an error and the next number is tried, so two exports cannot claim the same one.
        if (fs::create_directory(candidate, error)) return candidate;
        if (error) throw std::system_error(error, "could not create the export folder in " + storage::path_text(parent));
    }
    throw std::runtime_error("no free folder name for the export in " + storage::path_text(parent));
}

// Renames the finished folder to the first free one of "<name>", "<name> (2)", ...
fs::path give_name(const fs::path& folder, const fs::path& parent, const std::string& name) {
    for (int n = 1; n < 1000; ++n) {
        const fs::path candidate =
            parent / storage::path_from_text(n == 1 ? name : name + " (" + std::to_string(n) + ")");
        std::error_code error;
        // Rename would replace an empty folder on Linux: only a name that is free.
        if (fs::exists(candidate, error) || error) continue;
        // A failed rename, for example because the name was taken since the check above, moves on
        // to the next number; the loop gives up after 999.
        fs::rename(folder, candidate, error);
        if (!error) return candidate;
    }
    throw std::runtime_error("no free folder name for the export in " + storage::path_text(parent));
}

void remove_folder(const fs::path& folder) {
    // Errors are dropped so that clean-up in a catch block does not replace the exception being
    // rethrown, and the destructor does not throw.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::string file_sha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("could not read back " + storage::path_text(file.filename()));
    storage::Sha256Hasher hasher;
    std::string piece(1 << 16, '\0');
    // Reads 64 KiB at a time. The last read is usually short and sets the fail state, but gcount
    // still counts its bytes, so they are hashed before the loop tests the stream again.
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        hasher.update(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
    }
    return storage::hex_text(hasher.finish());
}

}  // namespace

std::string export_entry_name(std::string_view text) {
    std::string name(text);
    std::replace(name.begin(), name.end(), '/', '-');
    return file_name_to_write(name);
}

EvidenceExport::EvidenceExport(Attachments& attachments, DirectoryResolver downloads, PagePrinter* printer)
    : attachments_(attachments), downloads_(std::move(downloads)), printer_(printer) {}

EvidenceExport::~EvidenceExport() {
    // Exports never finished leave no folder behind.
    for (auto& [token, session] : sessions_) remove_folder(session.folder);
}

// Moving the session out gives the caller sole use of it: a second command with the same token
// meanwhile finds nothing and throws. The caller must put it back for the export to go on, or
// remove its folder.
EvidenceExport::Session EvidenceExport::take(const std::string& token) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(token);
    if (found == sessions_.end()) throw std::runtime_error("This export is not in progress; export the packet again.");
    Session session = std::move(found->second);
    sessions_.erase(found);
    return session;
}

std::string EvidenceExport::begin(const json& args) {
    const std::string db = string_arg(args, "db", "export_begin");
    const std::string name = export_entry_name(string_arg(args, "folder", "export_begin"));
    // An unset resolver counts the same as one that finds no folder.
    const std::optional<fs::path> downloads = downloads_ ? downloads_() : std::nullopt;
    if (!downloads) throw std::runtime_error("There is no Downloads folder to export into.");
    std::error_code error;
    fs::create_directories(*downloads, error);
    if (error) throw std::system_error(error, "could not create " + storage::path_text(*downloads));

    Session session;
    session.db = db;
    session.name = name;
    session.downloads = *downloads;
    // The folder is made before the lock is taken, so slow disk work does not hold up other
    // exports.
    session.folder = claim_folder(*downloads, name, " (incomplete)");
    const std::string token = random_id("exp_");
    std::lock_guard lock(mutex_);
    sessions_.emplace(token, std::move(session));
    return json{{"export", token}}.dump();
}

std::string EvidenceExport::add(const json& args) {
    const std::string token = string_arg(args, "export", "export_file");
    const std::string id = string_arg(args, "id", "export_file");
    const std::string given = string_arg(args, "name", "export_file");
    // Taken only after the arguments are read, so a throw while reading them leaves the export in
    // the table.
    Session session = take(token);
    try {
        if (!is_acceptable_file_name(given)) throw std::runtime_error(in_quotes(given) + " is not a file name.");
        const std::string name = file_name_to_write(given);
        // The checksum list's own name is reserved, and insert reports false for a name already
        // used. "Memo.pdf" and "memo.PDF" therefore clash, as they would overwrite each other on
        // Windows.
        if (lower_ascii(name) == lower_ascii(std::string(kSumsFile)) ||
            !session.taken.insert(lower_ascii(name)).second) {
            throw std::runtime_error("Two files of the export would be named " + in_quotes(name) + ".");
        }
        const fs::path file = session.folder / storage::path_from_text(name);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("could not write " + in_quotes(name) + " into the export folder");
        const Attachments::Described described = attachments_.copy_checked(
            session.db, id, [&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); },
            kNotExported);
        // Closing flushes what is still buffered, so the test after it also catches a disk that
        // fills up at the very end.
        out.close();
        if (!out) throw std::runtime_error("could not write " + in_quotes(name) + " into the export folder");
        session.files.push_back({name, described.sha256});
    } catch (...) {
        // Nothing partial stays behind, and the page starts again.
        remove_folder(session.folder);
        throw;
    }
    const Written& written = session.files.back();
    // Built before the session is moved back, because written refers into its list of files.
    json result{{"name", written.name}, {"sha256", written.sha256}};
    std::lock_guard lock(mutex_);
    sessions_.emplace(token, std::move(session));
    return result.dump();
}

std::string EvidenceExport::finish(const json& args) {
    const std::string token = string_arg(args, "export", "export_finish");
    Session session = take(token);
    try {
        // A copy, so that the PDF can join the checksum list without appearing among the
        // attachments in the reply.
        std::vector<Written> sums = session.files;
        const bool print = printer_ != nullptr && printer_->available();
        std::string pdf_name;
        if (print) {
            pdf_name = session.name + ".pdf";
            const fs::path pdf = session.folder / storage::path_from_text(pdf_name);
            printer_->print(pdf, kPrintLimit);
            // The PDF is hashed from disk once printing returns, and is listed first.
            sums.insert(sums.begin(), Written{pdf_name, file_sha256(pdf)});
        }
        // The format sha256sum -c and most checkers read: "<digest>  <name>".
        std::ofstream out(session.folder / storage::path_from_text(std::string(kSumsFile)), std::ios::binary | std::ios::trunc);
        // The stream is binary, so lines end in a bare newline on Windows too.
        for (const Written& file : sums) out << file.sha256 << "  " << file.name << "\n";
        out.close();
        if (!out) throw std::runtime_error("could not write " + std::string(kSumsFile) + " into the export folder");

        // Comes after the list is closed, since Windows refuses to rename a folder that holds an
        // open file.
        const fs::path folder = give_name(session.folder, session.downloads, session.name);
        json files = json::array();
        for (const Written& file : session.files) files.push_back({{"name", file.name}, {"sha256", file.sha256}});
        return json{{"folder", storage::path_text(folder)},
                    {"files", std::move(files)},
                    {"packetPdf", print ? json(pdf_name) : json(nullptr)}}
            .dump();
    } catch (...) {
        // The session is not put back, so the token is spent whether finish succeeds or fails.
        remove_folder(session.folder);
        throw;
    }
}

std::string EvidenceExport::cancel(const json& args) {
    const std::string token = string_arg(args, "export", "export_cancel");
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(token);
    // An unknown or already finished token gets the same null as a real cancel, so cancelling
    // twice is no error.
    if (found == sessions_.end()) return "null";
    remove_folder(found->second.folder);
    sessions_.erase(found);
    return "null";
}

}  // namespace tessary::host
