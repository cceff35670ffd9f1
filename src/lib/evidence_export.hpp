#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "attachments.hpp"
#include "page_printer.hpp"

namespace tessary::host {

// The name a folder or file of an export is written under: the page's text
// with "/" as "-" (a period "FY2024/25" names no folder), then made a name
// every system takes. Never empty.
std::string export_entry_name(std::string_view text);

// "Export packet with attachments": one folder in the user's Downloads
// holding every attached file the packet lists, under the name the packet
// gives it, the packet itself as a PDF where the window can print to a file,
// and SHA256SUMS.txt, which a reviewer checks the folder against.
//
// The folder is written as "<name> (incomplete)" and takes its own name only
// when everything in it is written and checked, so a folder under the
// packet's name is always whole. Each file's bytes are checked against their
// SHA-256 while they are written; a damaged or missing file stops the export
// and its folder is removed: damaged evidence never leaves silently.
//
// One command per file, so the page can show progress on a large export.
// Safe to call from many threads.
class EvidenceExport {
public:
    using DirectoryResolver = std::function<std::optional<std::filesystem::path>()>;

    EvidenceExport(Attachments& attachments, DirectoryResolver downloads, PagePrinter* printer);
    ~EvidenceExport();

    EvidenceExport(const EvidenceExport&) = delete;
    EvidenceExport& operator=(const EvidenceExport&) = delete;

    // {db, folder} -> {export}: starts a folder named after `folder`.
    std::string begin(const nlohmann::json& args);
    // {export, id, name} -> {name, sha256}: writes one attachment as `name`.
    std::string add(const nlohmann::json& args);
    // {export} -> {folder, files, packetPdf}: prints the page into the folder
    // where the window can (packetPdf names the file, else it is null),
    // writes the sums and gives the folder its name.
    std::string finish(const nlohmann::json& args);
    // {export}: drops the folder being written.
    std::string cancel(const nlohmann::json& args);

private:
    struct Written {
        std::string name;
        std::string sha256;
    };
    struct Session {
        std::string db;
        std::string name;
        std::filesystem::path downloads;
        std::filesystem::path folder;  // "<name> (incomplete)" until finished
        std::vector<Written> files;
        std::set<std::string> taken;   // names in lower case: Windows does not tell case apart
        bool busy = false;
    };
    // Takes the session out of the table while a command works on it.
    Session take(const std::string& token);

    Attachments& attachments_;
    DirectoryResolver downloads_;
    PagePrinter* printer_;

    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

}  // namespace tessary::host
