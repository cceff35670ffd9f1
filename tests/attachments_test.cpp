// Files attached to records, through the page's commands on the real bridge
// and the real attachment store: the refusals, a file stored and read back,
// the same bytes kept once, opening a private copy, damage found by the
// check, a process killed mid-attach, and the memory a 50 MB file takes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "attachment_store.hpp"
#include "attachments.hpp"
#include "base64.hpp"
#include "child_process.hpp"
#include "command_router.hpp"
#include "file_bytes.hpp"
#include "migration.hpp"
#include "page_printer.hpp"
#include "path_text.hpp"
#include "process_id.hpp"
#include "sha_digest.hpp"
#include "temp_dir.hpp"

#ifdef _WIN32
#include <windows.h>
// psapi.h needs the types windows.h declares.
#include <psapi.h>
#else
#include <sys/stat.h>
#endif

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends JSON commands through a CommandRouter and checks the outcome from several sides: the
// command's answer, the rows in the record database, the files on disk, and the store file opened
// directly with sqlite3. An upload goes begin, write for each piece, finish; an export goes begin,
// file for each attachment, finish; the later steps carry the token that begin returned. Tests of
// the commands share one fixture with its own temporary folder. The crash and memory tests run the
// commands in child processes instead, since one has to be killed midway and the other needs a
// peak memory figure of its own.
const std::string kDb = "sqlite:tarnwick.db";
// Spelled as UTF-8 bytes, so the comparison with the error texts does not depend on the character
// set the compiler assumes for the source.
const std::string kLeft = "\xE2\x80\x9C";   // “
const std::string kRight = "\xE2\x80\x9D";  // ”

// The staff row comes first because the cpe_event row names it as its user. It also serves as a
// record that exists but whose kind takes no files, which the begin test needs to tell that
// refusal from the one for a missing record.
constexpr const char* kRecords = R"(
    INSERT INTO staff (id, tenant_id, email, display_name, created_at, updated_at)
        VALUES ('stf-1', 'tnt_local', 'ann@example.org', 'Ann', 'c', 'u');
    INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, created_at, updated_at)
        VALUES ('cpe-1', 'tnt_local', 'stf-1', '2026-01-10', 'Ethics', 120, 'General', 'c', 'u');
    INSERT INTO peer_review (id, tenant_id, reviewing_org, review_date, rating, created_at, updated_at)
        VALUES ('pr-1', 'tnt_local', 'State board', '2024-05-01', 'Pass', 'c', 'u');
)";

// Bytes that differ from one file to the next and are not all one value.
std::string sample_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The output of mt19937 for a given seed is fixed by the C++ standard, so the same size and
    // seed give the same bytes in this process and in a child. Tests use that to build the
    // expected bytes again instead of keeping them.
    std::mt19937 random(seed);
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

std::string sha256_hex(const std::string& bytes) { return storage::hex_text(storage::sha256(bytes)); }

// The router and bridge the window uses, over a temporary data folder, with
// an opener that records instead of starting programs.
class RecordingOpener final : public host::Opener {
public:
    void open_url(const std::string&) override {}
    void reveal(const fs::path&) override {}
    void open_file(const fs::path& file) override {
        // The lock covers the append. The tests read the list without it, after the command that
        // filled it has returned.
        std::lock_guard lock(mutex);
        files.push_back(file);
    }
    std::mutex mutex;
    std::vector<fs::path> files;
};

// Gives each test a new data folder, database, store and router, so nothing carries over from one
// test to the next. Tests use call() where a command has to succeed and error_of() where the
// refusal text matters; attach(), read_back() and export_files() put whole command sequences
// together from call().
class AttachmentsTest : public ::testing::Test {
protected:
    AttachmentsTest() {
        // Registered before load(), because the INSERT statements of kRecords need the tables the
        // migrations create.
        bridge_.register_migrations(kDb, storage::application_migrations());
        bridge_.load({{"db", kDb}});
        bridge_.execute({{"db", kDb}, {"query", kRecords}, {"values", json::array()}});
        // Made here because the test with the planted link creates that link directly inside tmp,
        // which fails if tmp does not exist.
        fs::create_directories(temp_ / "tmp");
    }
    ~AttachmentsTest() override {
        // The router stops first, so no command can be using a database while close_all closes it.
        // Both run in the destructor's body, before the members are destroyed.
        router_.shut_down();
        bridge_.close_all();
    }

    fs::path data_dir() const { return temp_ / "data"; }
    fs::path store_file() const { return data_dir() / "attachments.db"; }

    // The command's result, or throws its error text.
    json call(const std::string& command, const json& args) {
        const host::CommandOutcome outcome = router_.run(command, args, {"main", true});
        // The payload is JSON only when the command succeeded; on failure it is the bare error
        // text, so it must not reach the parser.
        if (!outcome.ok) throw std::runtime_error(outcome.payload);
        return json::parse(outcome.payload);
    }
    std::string error_of(const std::string& command, const json& args) {
        const host::CommandOutcome outcome = router_.run(command, args, {"main", true});
        // Success gives the empty string, so a test can expect "" for a command that must work and
        // any other text for a refusal.
        return outcome.ok ? "" : outcome.payload;
    }
    json select(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.select({{"db", kDb}, {"query", query}, {"values", std::move(values)}}));
    }
    // A count from the attachment store, read beside the program's own connection.
    std::int64_t store_count(const std::string& table) {
        sqlite3* db = nullptr;
        // Opened read-only, so a store file that does not exist is an error here and not a new
        // empty database. These checks are EXPECT and not ASSERT because ASSERT returns without a
        // value, which a function that returns a count cannot do.
        EXPECT_EQ(sqlite3_open_v2(storage::path_text(store_file()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // A table name cannot be bound as a parameter, so it is joined into the text; the callers
        // pass fixed names.
        EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const std::int64_t n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return n;
    }

    // The size is given apart from any bytes and is signed, so a test can announce a size it never
    // sends, or a negative one.
    json begin_args(const std::string& name, std::int64_t size, const std::string& table = "cpe_event",
                    const std::string& id = "cpe-1") {
        return {{"db", kDb}, {"recordTable", table}, {"recordId", id}, {"fileName", name},
                {"mediaType", "application/pdf"}, {"size", size}};
    }

    // Attaches `bytes` in pieces of `piece` bytes, as the data client does.
    json attach(const std::string& name, const std::string& bytes, std::size_t piece = 1 << 20,
                const std::string& table = "cpe_event", const std::string& id = "cpe-1") {
        // A refused begin throws from call(), so an empty `bytes` ends here: begin takes no file
        // of size 0.
        const std::string token = call("plugin:attachments|begin", begin_args(name, bytes.size(), table, id)).at("upload");
        for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
            const std::string data = host::base64_encode(std::string_view(bytes).substr(offset, piece));
            const json received = call("plugin:attachments|write", {{"upload", token}, {"offset", offset}, {"data", data}});
            // Each write answers with the total received so far, not the length of the piece. For
            // 2,500,000 bytes in 1,048,576-byte pieces the answers are 1048576, 2097152 and
            // 2500000, the last one capped by min().
            EXPECT_EQ(received, std::min(bytes.size(), offset + piece));
        }
        return call("plugin:attachments|finish", {{"upload", token}});
    }

    std::string read_back(const std::string& id, std::size_t piece = 1 << 20) {
        std::string bytes;
        // The loop has no end condition because the caller does not pass the size; a piece shorter
        // than asked for marks the end. 2,500,000 bytes come as two pieces of 1,048,576 and one of
        // 402,848. A file that is an exact multiple of `piece` takes one more read, which comes
        // back empty.
        for (std::size_t offset = 0;; offset += piece) {
            const std::string text = call("plugin:attachments|read", {{"db", kDb}, {"id", id}, {"offset", offset}, {"length", piece}});
            const std::optional<std::string> decoded = host::base64_decode(text);
            if (!decoded) throw std::runtime_error("read gave text that is not base64");
            bytes += *decoded;
            if (decoded->size() < piece) return bytes;
        }
    }

    // Members are built in this order and destroyed in reverse. The bridge and opener must exist
    // before the Attachments and router that are built from them, and the temporary folder comes
    // first so that it goes last, after the members that hold files open in it.
    TempDir temp_;
    RecordingOpener opener_;
    storage::DatabaseBridge bridge_{[this] { return std::optional(data_dir()); }};
    host::Attachments attachments_{bridge_, opener_, temp_ / "tmp"};
    // Starts with no printer installed. A test that wants a packet PDF calls install_printer();
    // the test of a window that cannot print relies on leaving it out.
    host::PagePrinter printer_;
    host::CommandRouter router_{{bridge_, [this] { return std::optional(data_dir()); }, opener_, nullptr,
                                 host::kHostPlatform, &attachments_, [this] { return std::optional(downloads()); },
                                 &printer_},
                                2};

    fs::path downloads() const { return temp_ / "Downloads"; }
    std::vector<std::string> downloads_listing() const {
        std::vector<std::string> names;
        // The fixture does not create Downloads, and iterating a folder that does not exist
        // throws, so a missing one counts as empty.
        if (!fs::exists(downloads())) return names;
        for (const auto& entry : fs::directory_iterator(downloads())) names.push_back(storage::path_text(entry.path().filename()));
        // The order of a directory listing is unspecified, so it is sorted to allow exact
        // comparison.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Exports the given attachments under the given names; the folder's path.
    std::string export_files(const std::vector<std::pair<std::string, std::string>>& files) {
        // The slash in the name is deliberate: the tests expect the folder on disk to be called
        // "Peer Review Packet FY2024-25".
        const std::string token = call("plugin:attachments|export_begin", {{"db", kDb}, {"folder", "Peer Review Packet FY2024/25"}}).at("export");
        // The order of the pairs matters, because the sums file is expected to list the files in
        // the order they were added.
        for (const auto& [id, name] : files) call("plugin:attachments|export_file", {{"export", token}, {"id", id}, {"name", name}});
        return call("plugin:attachments|export_finish", {{"export", token}}).at("folder");
    }
    // Alters one byte of the first stored content in place, as a disk error would.
    void damage_first_content(std::int64_t at) {
        sqlite3* db = nullptr;
        // A failed ASSERT in this helper returns from the helper alone; the test that called it
        // carries on, already marked as failed.
        ASSERT_EQ(sqlite3_open(storage::path_text(store_file()).c_str(), &db), SQLITE_OK);
        sqlite3_blob* blob = nullptr;
        // Opens the `bytes` column of the row with rowid 1 for writing. Callers therefore attach
        // the file they want to damage before any other.
        ASSERT_EQ(sqlite3_blob_open(db, "main", "content", "bytes", 1, 1, &blob), SQLITE_OK);
        char byte = 0;
        ASSERT_EQ(sqlite3_blob_read(blob, &byte, 1, static_cast<int>(at)), SQLITE_OK);
        // Flipping one bit changes the byte whatever its value was. Blob writes of this kind
        // cannot change the length, so the size still agrees and only the digest can reveal the
        // damage.
        byte = static_cast<char>(byte ^ 0x01);
        ASSERT_EQ(sqlite3_blob_write(blob, &byte, 1, static_cast<int>(at)), SQLITE_OK);
        ASSERT_EQ(sqlite3_blob_close(blob), SQLITE_OK);
        sqlite3_close(db);
    }
};

TEST(Base64Test, EncodesAndDecodesTheStandardForm) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // RFC 4648's own examples, and every byte value.
    std::string every_byte;
    // The counter is an int because one the size of a byte would wrap round before it reached 256.
    for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<char>(i));
    const std::vector<Case> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {every_byte, ""},
    };
    for (const Case& c : cases) {
        const std::string text = host::base64_encode(c.bytes);
        // Empty text beside non-empty bytes means that no expected text is given: every_byte goes
        // through the round trip alone. The case of no bytes at all is still compared, since its
        // bytes are empty as well.
        if (!c.text.empty() || c.bytes.empty()) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(host::base64_decode(text), c.bytes) << text;
    }
}

TEST(Base64Test, RefusesTextThatIsNotCanonicalBase64) {
    // "Zh==" differs from "Zg==" only in bits that padding leaves unused. One byte fills the first
    // character and two bits of the second, so the other four must be zero: g is 32 (100000), h is
    // 33 (100001). Accepting both would give one byte two spellings; "Zm9=" fails the same way
    // with two leftover bits. The rest have missing, extra or misplaced padding, white space, the
    // URL alphabet's - and _, or bytes outside ASCII.
    for (const char* text : {"Zg", "Zg=", "Zh==", "Zm9=", "Zg==Zg==", "Z===", "====", "Zm 9", "Zm9v\n", "Zm-_",
                                   "Zm9v=", "\xC3\xA9\xC3\xA9"}) {
        EXPECT_FALSE(host::base64_decode(text).has_value()) << text;
    }
}

TEST(AttachmentNamesTest, NamesToWriteStayInTheirFolder) {
    struct Case {
        std::string given, written;
    };
    // Windows reserves device names such as CON, NUL and COM1 even with an extension, hence the
    // underscore in front; COM10 is not one of them. The long name is cut to 196 characters plus
    // ".pdf", 200 in all, so the extension survives. The literals with \xBC are split in two
    // because a hex escape takes in all hex digits that follow, and the b and e of "ber" are hex
    // digits.
    const std::vector<Case> cases = {
        {"CPE certificate 2025.pdf", "CPE certificate 2025.pdf"},
        {"Bericht \xC3\xBC" "ber.pdf", "Bericht \xC3\xBC" "ber.pdf"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"a\\b.pdf", "a_b.pdf"},
        {"what?.pdf", "what_.pdf"},
        {"report.pdf. . ", "report.pdf"},
        {"..", "attachment"},
        {"", "attachment"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"COM1.pdf", "_COM1.pdf"},
        {"COM10.pdf", "COM10.pdf"},
        {"line\nbreak.txt", "line_break.txt"},
        {std::string(300, 'x') + ".pdf", std::string(196, 'x') + ".pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::file_name_to_write(c.given), c.written) << c.given;
}

TEST_F(AttachmentsTest, BeginRefusesWithTheTextsTheUserSees) {
    struct Case {
        json args;
        std::string error;
    };
    // Sizes in these texts are rounded up to a tenth: 52,428,801 bytes is one over the limit and
    // reads as 50.1 MB, where ordinary rounding would give "50.0 MB" beside "at most 50 MB". 3 <<
    // 30 bytes is 3072 MB exactly. In the quoted name a line break is shown as a question mark,
    // while the invalid byte 0xff comes back unchanged. The upper bound in the last text is 2^59 -
    // 1.
    const std::vector<Case> cases = {
        {begin_args("cert.pdf", 10, "cpe_event", "cpe-missing"), "The record to attach to no longer exists."},
        {begin_args("cert.pdf", 10, "staff", "stf-1"), kLeft + "staff" + kRight + " is not a kind of record that takes files."},
        {begin_args("cert.pdf", 10, "cpe_event; DROP TABLE staff", "cpe-1"),
         kLeft + "cpe_event; DROP TABLE staff" + kRight + " is not a kind of record that takes files."},
        {begin_args("cert.pdf", 0), kLeft + "cert.pdf" + kRight + " is empty: there is nothing to attach."},
        {begin_args("big.pdf", 52428801), kLeft + "big.pdf" + kRight + " is 50.1 MB; a file attached here may be at most 50 MB."},
        {begin_args("huge.mov", 3LL << 30), kLeft + "huge.mov" + kRight + " is 3072.0 MB; a file attached here may be at most 50 MB."},
        {begin_args("", 10), kLeft + kRight + " is not a file name."},
        {begin_args(".", 10), kLeft + "." + kRight + " is not a file name."},
        {begin_args("..", 10), kLeft + ".." + kRight + " is not a file name."},
        {begin_args("scans/cert.pdf", 10), kLeft + "scans/cert.pdf" + kRight + " is not a file name."},
        {begin_args("C:\\scans\\cert.pdf", 10), kLeft + "C:\\scans\\cert.pdf" + kRight + " is not a file name."},
        {begin_args("cert\n.pdf", 10), kLeft + "cert?.pdf" + kRight + " is not a file name."},
        {begin_args("bad\xff.pdf", 10), kLeft + "bad\xff.pdf" + kRight + " is not a file name."},
        {begin_args("cert.pdf", -1), "invalid args `size` for command `begin`: expected a whole number from 0 to 576460752303423487"},
    };
    // One name holds the byte 0xff, which is not valid UTF-8. A plain dump() would throw on it
    // while the failure message is being put together, so bad bytes are replaced.
    for (const Case& c : cases) EXPECT_EQ(error_of("plugin:attachments|begin", c.args), c.error) << c.args.dump(-1, ' ', false, json::error_handler_t::replace);
    // The largest file allowed is taken; nothing refused left anything behind.
    const json largest = call("plugin:attachments|begin", begin_args("exactly 50 MB.pdf", 52428800));
    EXPECT_TRUE(largest.at("upload").is_string());
    // The single row belongs to the upload just begun, which shows that none of the refused ones
    // added a row.
    EXPECT_EQ(store_count("upload"), 1);
    EXPECT_EQ(call("plugin:attachments|cancel", {{"upload", largest.at("upload")}}), nullptr);
    EXPECT_EQ(store_count("upload"), 0);
    EXPECT_EQ(store_count("content"), 0);
}

// Begins an upload of 10 bytes, delivers 4, then sends one wrong request after another. Each
// refusal must leave the count at 4, which the next expected text shows and the successful finish
// at the end confirms.
TEST_F(AttachmentsTest, PiecesMustArriveInOrderAndNoFurtherThanTheFile) {
    const std::string bytes = sample_bytes(10, 1);
    const std::string token = call("plugin:attachments|begin", begin_args("cert.pdf", 10)).at("upload");
    const auto write = [&](std::int64_t offset, const std::string& piece) {
        return error_of("plugin:attachments|write", {{"upload", token}, {"offset", offset}, {"data", host::base64_encode(piece)}});
    };
    EXPECT_EQ(write(0, bytes.substr(0, 4)), "");
    struct Case {
        std::string name;
        std::string error;
    };
    // The commands run while this list is being built, from top to bottom, as C++ guarantees for
    // braced lists. The piece past the end starts at the right offset but holds 8 bytes, and 4 + 8
    // is more than 10. The piece that is too large is one byte over 1,048,576 and is refused for
    // its own size, before its fit in the file is mentioned.
    const std::vector<Case> cases = {
        {"a piece again", write(0, bytes.substr(0, 4))},
        {"a gap", write(6, bytes.substr(6, 4))},
        {"past the end", write(4, bytes.substr(4) + "xy")},
        {"not base64", error_of("plugin:attachments|write", {{"upload", token}, {"offset", 4}, {"data", "***"}})},
        {"too large a piece", error_of("plugin:attachments|write",
                                       {{"upload", token}, {"offset", 4}, {"data", host::base64_encode(std::string((1 << 20) + 1, 'x'))}})},
        {"an unknown upload", error_of("plugin:attachments|write", {{"upload", "upl_nope"}, {"offset", 4}, {"data", "AAAA"}})},
        {"finish too soon", error_of("plugin:attachments|finish", {{"upload", token}})},
        {"finish an unknown upload", error_of("plugin:attachments|finish", {{"upload", "upl_nope"}})},
    };
    const std::vector<std::string> expected = {
        "A piece of the file arrived out of order: expected byte 4, got 0.",
        "A piece of the file arrived out of order: expected byte 4, got 6.",
        "More bytes arrived than the file holds (10).",
        "invalid args `data` for command `write`: not base64",
        "A piece may hold at most 1048576 bytes.",
        "This upload is not in progress; start attaching the file again.",
        "The file did not arrive whole: 4 of 10 bytes.",
        "This upload is not in progress; start attaching the file again.",
    };
    // The two lists are matched by index, so their lengths must agree before the loop.
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].error, expected[i]) << cases[i].name;
    // None of them cost the upload its place: the rest arrives and it finishes.
    EXPECT_EQ(write(4, bytes.substr(4)), "");
    const json row = call("plugin:attachments|finish", {{"upload", token}});
    EXPECT_EQ(row.at("sha256"), sha256_hex(bytes));
    EXPECT_EQ(call("plugin:attachments|cancel", {{"upload", token}}), nullptr);  // finished: nothing to cancel
}

TEST_F(AttachmentsTest, AFileRoundTripsAndTheSameBytesAreKeptOnce) {
    // More than two of the default 1,048,576-byte pieces, so both storing and reading cross the
    // boundaries between pieces.
    const std::string bytes = sample_bytes(2'500'000, 7);
    const json row = attach("CPE certificate.pdf", bytes);
    EXPECT_TRUE(row.at("id").get<std::string>().starts_with("att_"));
    EXPECT_EQ(row.at("recordTable"), "cpe_event");
    EXPECT_EQ(row.at("recordId"), "cpe-1");
    EXPECT_EQ(row.at("fileName"), "CPE certificate.pdf");
    EXPECT_EQ(row.at("mediaType"), "application/pdf");
    EXPECT_EQ(row.at("size"), bytes.size());
    EXPECT_EQ(row.at("sha256"), sha256_hex(bytes));
    const std::string at = row.at("attachedAt");
    // The expected form is like 2026-01-10T09:30:00.000Z: 24 characters, T at index 10, the point
    // before the milliseconds at index 19, and Z last.
    EXPECT_TRUE(at.size() == 24 && at[10] == 'T' && at[19] == '.' && at.back() == 'Z') << at;

    // The row in the records, with the record's tenant; the bytes only in the store.
    EXPECT_EQ(select("SELECT tenant_id, record_table, record_id, file_name, size, sha256 FROM attachment"),
              json::parse(R"([{"tenant_id":"tnt_local","record_table":"cpe_event","record_id":"cpe-1",)"
                          R"("file_name":"CPE certificate.pdf","size":2500000,"sha256":")" + sha256_hex(bytes) + R"("}])"));
    EXPECT_EQ(read_back(row.at("id")), bytes);
    // This piece size does not line up with the pieces the file was written in: seven reads of
    // 333,333 bytes and a last one of 166,669.
    EXPECT_EQ(read_back(row.at("id"), 333'333), bytes);
    EXPECT_EQ(call("plugin:attachments|check", {{"db", kDb}, {"id", row.at("id")}}), "ok");

    // The same bytes under another name, on another record: a second row, one copy of the bytes.
    const json again = attach("Scan.pdf", bytes, 700'000, "peer_review", "pr-1");
    EXPECT_NE(again.at("id"), row.at("id"));
    EXPECT_EQ(again.at("sha256"), row.at("sha256"));
    EXPECT_EQ(read_back(again.at("id")), bytes);
    // Two attachments rest on one row in each of these two tables, although the second upload came
    // in pieces of another size. Neither finish leaves its upload row behind.
    EXPECT_EQ(store_count("stored"), 1);
    EXPECT_EQ(store_count("content"), 1);
    EXPECT_EQ(store_count("upload"), 0);

    // A range past the end reads as nothing; a read longer than a piece is refused.
    EXPECT_EQ(call("plugin:attachments|read", {{"db", kDb}, {"id", row.at("id")}, {"offset", 9'000'000}, {"length", 10}}), "");
    // One byte more than the 1,048,576 a piece may hold.
    EXPECT_NE(error_of("plugin:attachments|read", {{"db", kDb}, {"id", row.at("id")}, {"offset", 0}, {"length", 1048577}}), "");
}

TEST_F(AttachmentsTest, ReadingWhatIsGoneSaysSo) {
    const json row = attach("letter.pdf", sample_bytes(1000, 3));
    const std::string id = row.at("id");
    EXPECT_EQ(error_of("plugin:attachments|read", {{"db", kDb}, {"id", "att_missing"}, {"offset", 0}, {"length", 10}}),
              "This attachment no longer exists.");
    EXPECT_EQ(error_of("plugin:attachments|check", {{"db", kDb}, {"id", "att_missing"}}), "This attachment no longer exists.");
    EXPECT_EQ(error_of("plugin:attachments|open", {{"db", kDb}, {"id", "att_missing"}}), "This attachment no longer exists.");

    // The bytes gone from the store while the row remains.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storage::path_text(store_file()).c_str(), &db), SQLITE_OK);
    // Removes the bytes through a separate connection to the store's file. The attachment row
    // lives in the record database, so it is not touched.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM content; DELETE FROM stored;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(error_of("plugin:attachments|read", {{"db", kDb}, {"id", id}, {"offset", 0}, {"length", 10}}),
              "The bytes of " + kLeft + "letter.pdf" + kRight + " are missing from the attachment store.");
    // With the row still there, lost bytes are a result for check but an error for read. An
    // attachment that has no row is an error for both.
    EXPECT_EQ(call("plugin:attachments|check", {{"db", kDb}, {"id", id}}), "missing");
}

// begin saw the record, so finish has to look for it again. All 5000 bytes have arrived by then,
// which leaves the missing record as the one reason to refuse.
TEST_F(AttachmentsTest, ARecordDeletedDuringTheUploadGetsNoAttachment) {
    const std::string bytes = sample_bytes(5000, 4);
    const std::string token = call("plugin:attachments|begin", begin_args("gone.pdf", 5000, "peer_review", "pr-1")).at("upload");
    call("plugin:attachments|write", {{"upload", token}, {"offset", 0}, {"data", host::base64_encode(bytes)}});
    bridge_.execute({{"db", kDb}, {"query", "DELETE FROM peer_review"}, {"values", json::array()}});
    EXPECT_EQ(error_of("plugin:attachments|finish", {{"upload", token}}), "The record to attach to no longer exists.");
    EXPECT_EQ(select("SELECT count(*) AS n FROM attachment"), json::parse(R"([{"n":0}])"));
}

TEST_F(AttachmentsTest, OpeningWritesAPrivateCopyUnderItsOwnName) {
    const std::string bytes = sample_bytes(300'000, 9);
    const json first = attach("Peer review report.pdf", bytes);
    // The same file name on another record with other bytes, so copies that shared a folder would
    // overwrite each other.
    const json second = attach("Peer review report.pdf", sample_bytes(10, 10), 1 << 20, "peer_review", "pr-1");
    EXPECT_EQ(call("plugin:attachments|open", {{"db", kDb}, {"id", first.at("id")}}), nullptr);
    EXPECT_EQ(call("plugin:attachments|open", {{"db", kDb}, {"id", second.at("id")}}), nullptr);
    EXPECT_EQ(call("plugin:attachments|open", {{"db", kDb}, {"id", first.at("id")}}), nullptr);
    ASSERT_EQ(opener_.files.size(), 3U);

    // The copies lie at tmp, then a folder named for this process, then a folder for the single
    // opening, then the file's own name. That is why the check below goes up two levels from the
    // file.
    const fs::path folder = temp_ / "tmp" / host::open_folder_name(host::current_process_id());
    for (const fs::path& file : opener_.files) {
        EXPECT_EQ(file.filename(), "Peer review report.pdf");
        EXPECT_EQ(file.parent_path().parent_path(), folder);
    }
    // Each opening its own copy: a program holding one never sees it replaced.
    EXPECT_NE(opener_.files[0], opener_.files[2]);
    EXPECT_EQ(read_bytes(opener_.files[0]), bytes);
    EXPECT_EQ(read_bytes(opener_.files[2]), bytes);
    EXPECT_EQ(read_bytes(opener_.files[1]), sample_bytes(10, 10));
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. What remains must give access to the owner
    // alone, since the copies hold the attached records.
    EXPECT_EQ(info.st_mode & 0777, 0700);
#endif

    // A name the page wrote into the table itself never leaves the folder.
    bridge_.execute({{"db", kDb}, {"query", "UPDATE attachment SET file_name = '../../escaped.pdf' WHERE id = $1"},
                     {"values", {first.at("id")}}});
    // The UPDATE went past the name checks in begin, so open has to make the stored name fit for
    // writing by itself.
    EXPECT_EQ(call("plugin:attachments|open", {{"db", kDb}, {"id", first.at("id")}}), nullptr);
    EXPECT_EQ(opener_.files.back().filename(), ".._.._escaped.pdf");
    EXPECT_EQ(opener_.files.back().parent_path().parent_path(), folder);
}

// A program or script is saved, never run, by "open": the desktop would run it.
TEST_F(AttachmentsTest, ProgramsAndScriptsAreNotOpened) {
    struct Case {
        std::string name;
        bool opened;
    };
    // Going by these cases, the last extension decides, whatever its case: report.pdf.exe is
    // refused. "report.exe. . " shows that the decision must rest on the name as written to disk;
    // judged by the stored name, it would pass and then be written as report.exe.
    const std::vector<Case> cases = {
        {"Certificate.pdf", true}, {"scan.PNG", true},      {"notes.txt", true},   {"archive.zip", true},
        {"no extension", true},    {"setup.exe", false},    {"SETUP.EXE", false},  {"run.bat", false},
        {"tool.cmd", false},       {"macro.vbs", false},    {"script.ps1", false}, {"link.lnk", false},
        {"app.desktop", false},    {"install.sh", false},   {"report.pdf.exe", false},
        {"report.exe. . ", false},  // the name written drops the trailing dots and spaces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json row = attach(c.name, sample_bytes(64, 11));
        // The opener keeps its list through the whole loop, so each case compares with the count
        // just before it.
        const std::size_t before = opener_.files.size();
        const std::string error = error_of("plugin:attachments|open", {{"db", kDb}, {"id", row.at("id")}});
        if (c.opened) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(opener_.files.size(), before + 1);
        } else {
            // The message quotes the name as it was attached, with any trailing dots and spaces.
            EXPECT_EQ(error, kLeft + c.name + kRight + " is a program or script, so it is not opened from here; save a copy instead.");
            EXPECT_EQ(opener_.files.size(), before);
            // Its bytes are still there to be saved.
            EXPECT_EQ(read_back(row.at("id")), sample_bytes(64, 11));
        }
    }
}

#ifndef _WIN32
// The folder's name can be worked out from the process id, so another program could make it first.
// With a link in its place the copy would be written to wherever the link points; open must fail
// instead and leave that target empty.
TEST_F(AttachmentsTest, AnOpenFolderSomeoneElsePlantedIsNotUsed) {
    const json row = attach("a.pdf", sample_bytes(100, 1));
    const fs::path folder = temp_ / "tmp" / host::open_folder_name(host::current_process_id());
    fs::create_directories(temp_ / "elsewhere");
    fs::create_directory_symlink(temp_ / "elsewhere", folder);
    EXPECT_NE(error_of("plugin:attachments|open", {{"db", kDb}, {"id", row.at("id")}}), "");
    EXPECT_TRUE(opener_.files.empty());
    EXPECT_TRUE(fs::is_empty(temp_ / "elsewhere"));
}
#endif

// The clean-up has to tell a process that has ended from one that is running, so the test uses the
// id of a real child that has finished beside its own.
TEST_F(AttachmentsTest, StartUpRemovesTheOpenFoldersOfEndedProcesses) {
    const fs::path tmp = temp_ / "tmp";
    // A process that ended: start one and wait for it.
    ChildProcess ended = ChildProcess::role("exit-at-once");
    const std::int64_t gone = ended.id();
    ended.wait();
    // Of these four folders only the first may go. The second belongs to this running process, the
    // third has the prefix but no number after it, and the fourth has the ended process's number
    // behind another prefix.
    for (const std::string& name : {host::open_folder_name(gone), host::open_folder_name(host::current_process_id()),
                                   std::string("tessary-open-abc"), std::string("unrelated-") + std::to_string(gone)}) {
        fs::create_directories(tmp / name / "1");
        write_bytes(tmp / name / "1" / "x.pdf", "x");
    }
    host::remove_stale_open_folders(tmp);
    EXPECT_FALSE(fs::exists(tmp / host::open_folder_name(gone)));
    EXPECT_TRUE(fs::exists(tmp / host::open_folder_name(host::current_process_id()) / "1" / "x.pdf"));
    EXPECT_TRUE(fs::exists(tmp / "tessary-open-abc"));
    EXPECT_TRUE(fs::exists(tmp / ("unrelated-" + std::to_string(gone))));
}

// The child that the test above starts by this same name; its one purpose is to have had a process
// id and ended.
TESSARY_CHILD_ROLE("exit-at-once", arguments) {
    (void)arguments;
    return 0;
}

TEST_F(AttachmentsTest, TheCheckFindsBytesAlteredInTheStore) {
    const std::string bytes = sample_bytes(200'000, 5);
    const json row = attach("Signed evaluation.pdf", bytes);
    // The offset lies well inside the 200,000 bytes, so both the start and the end of the file
    // still look right.
    damage_first_content(123'456);

    EXPECT_EQ(call("plugin:attachments|check", {{"db", kDb}, {"id", row.at("id")}}), "damaged");
    EXPECT_EQ(error_of("plugin:attachments|open", {{"db", kDb}, {"id", row.at("id")}}),
              kLeft + "Signed evaluation.pdf" + kRight + " is damaged: its bytes no longer match their SHA-256, so it was not opened.");
    EXPECT_TRUE(opener_.files.empty());
    // Nothing left behind of the copy that was not opened.
    const fs::path folder = temp_ / "tmp" / host::open_folder_name(host::current_process_id());
    // The iterator throws if the folder is missing, so this also relies on the refused open having
    // created it. Empty subfolders may remain, but no file.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// A printer standing in for the window's: writes a small PDF-like file, or fails.
void install_printer(host::PagePrinter& printer, std::optional<std::string> failure = std::nullopt) {
    printer.install([failure](const fs::path& pdf, host::PagePrinter::Done done) {
        // The stream is a temporary that closes at the end of the statement, so the PDF is
        // complete on disk before `done` is called.
        if (!failure) std::ofstream(pdf, std::ios::binary) << "%PDF-1.4 the packet";
        // Answered from another thread, as the window's thread answers.
        std::thread([done = std::move(done), failure] { done(failure); }).detach();
    });
}

std::string file_text(const fs::path& file) {
    // Read as binary so that Windows does not translate line ends; the sums file is compared byte
    // for byte. A file that cannot be opened reads as empty.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AttachmentsTest, AnExportHoldsThePacketEveryFileAndTheirSums) {
    install_printer(printer_);
    // Longer than one piece of 1,048,576 bytes, so copying it out takes more than a single read.
    const std::string certificate = sample_bytes(1'500'000, 11);
    const std::string report = sample_bytes(40'000, 12);
    const std::string cert_id = attach("Ethics: certificate.pdf", certificate).at("id");
    const std::string report_id = attach("report.pdf", report, 1 << 20, "peer_review", "pr-1").at("id");

    const fs::path folder = storage::path_from_text(export_files({{cert_id, "01 Ethics: certificate.pdf"}, {report_id, "02 report.pdf"}}));
    // The period's slash names no folder; the finished folder has the packet's own name.
    EXPECT_EQ(downloads_listing(), std::vector<std::string>{"Peer Review Packet FY2024-25"});
    EXPECT_EQ(folder, downloads() / "Peer Review Packet FY2024-25");
    EXPECT_EQ(file_text(folder / "01 Ethics_ certificate.pdf"), certificate);
    EXPECT_EQ(file_text(folder / "02 report.pdf"), report);
    const std::string pdf = file_text(folder / "Peer Review Packet FY2024-25.pdf");
    EXPECT_EQ(pdf, "%PDF-1.4 the packet");
    // Each line is the digest, two spaces and the name, the form sha256sum checks. The packet
    // comes first, then the files in the order they were added, under the names written to disk:
    // the colon has become an underscore here too, or the line would point to no file.
    EXPECT_EQ(file_text(folder / "SHA256SUMS.txt"),
              sha256_hex(pdf) + "  Peer Review Packet FY2024-25.pdf\n" + sha256_hex(certificate) +
                  "  01 Ethics_ certificate.pdf\n" + sha256_hex(report) + "  02 report.pdf\n");

    // A second export never writes into the first.
    export_files({{report_id, "01 report.pdf"}});
    EXPECT_EQ(downloads_listing(), (std::vector<std::string>{"Peer Review Packet FY2024-25", "Peer Review Packet FY2024-25 (2)"}));
    // The second export took the suffix (2), and this file, which it did not contain, is still
    // whole in the first folder.
    EXPECT_EQ(file_text(folder / "02 report.pdf"), report);
}

// No printer is installed here. Unlike a print that fails, that does not stop the export: finish
// succeeds and says so with a null packetPdf.
TEST_F(AttachmentsTest, AWindowThatCannotPrintExportsTheFilesAndSaysSo) {
    const std::string id = attach("report.pdf", sample_bytes(5'000, 13), 1 << 20, "peer_review", "pr-1").at("id");
    const std::string token = call("plugin:attachments|export_begin", {{"db", kDb}, {"folder", "Peer Review Packet"}}).at("export");
    call("plugin:attachments|export_file", {{"export", token}, {"id", id}, {"name", "01 report.pdf"}});
    const json result = call("plugin:attachments|export_finish", {{"export", token}});
    EXPECT_TRUE(result.at("packetPdf").is_null());
    // The list names only the exported attachment, with the digest taken from its row, and has no
    // entry for a packet.
    EXPECT_EQ(result.at("files"), json::parse(R"([{"name": "01 report.pdf", "sha256": ")" +
                                               select("SELECT sha256 FROM attachment").at(0).at("sha256").get<std::string>() + R"("}])"));
    const fs::path folder = storage::path_from_text(result.at("folder").get<std::string>());
    EXPECT_TRUE(fs::exists(folder / "01 report.pdf"));
    EXPECT_FALSE(fs::exists(folder / "Peer Review Packet.pdf"));
}

TEST_F(AttachmentsTest, AFailedExportLeavesNoFolderBehind) {
    const std::string first = attach("a.pdf", sample_bytes(300'000, 14)).at("id");
    const std::string second = attach("b.pdf", sample_bytes(300'000, 15), 1 << 20, "peer_review", "pr-1").at("id");
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, std::string>> files;  // the last one is refused
        std::string error;
    };
    // Names are compared without regard to case, because on Windows "01 a.pdf" and "01 A.PDF" are
    // one file. sha256sums.txt clashes with the sums file the export writes itself, so it is
    // refused even as the first name. A path such as ../a.pdf is refused outright, whereas a colon
    // is merely replaced.
    const std::vector<Case> cases = {
        {"an attachment removed meanwhile", {{first, "01 a.pdf"}, {"att_gone", "02 b.pdf"}}, "This attachment no longer exists."},
        {"a name with a folder in it", {{first, "../a.pdf"}}, kLeft + "../a.pdf" + kRight + " is not a file name."},
        {"two names Windows takes as one", {{first, "01 a.pdf"}, {second, "01 A.PDF"}},
         "Two files of the export would be named " + kLeft + "01 A.PDF" + kRight + "."},
        {"the sums file's own name", {{first, "sha256sums.txt"}},
         "Two files of the export would be named " + kLeft + "sha256sums.txt" + kRight + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string token = call("plugin:attachments|export_begin", {{"db", kDb}, {"folder", "Packet"}}).at("export");
        std::string error;
        for (const auto& [id, name] : c.files) {
            // Overwritten on each pass, so the error compared below is that of the last file.
            error = error_of("plugin:attachments|export_file", {{"export", token}, {"id", id}, {"name", name}});
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(downloads_listing(), std::vector<std::string>{});
        // The export is over: the page starts again.
        EXPECT_EQ(error_of("plugin:attachments|export_finish", {{"export", token}}),
                  "This export is not in progress; export the packet again.");
    }

    // A print that fails stops the export at the end.
    install_printer(printer_, "the printer is out of paper");
    const std::string token = call("plugin:attachments|export_begin", {{"db", kDb}, {"folder", "Packet"}}).at("export");
    // This file is accepted, so there is a folder with content to remove when the print fails at
    // finish.
    call("plugin:attachments|export_file", {{"export", token}, {"id", first}, {"name", "01 a.pdf"}});
    EXPECT_EQ(error_of("plugin:attachments|export_finish", {{"export", token}}),
              "the packet could not be printed: the printer is out of paper");
    EXPECT_EQ(downloads_listing(), std::vector<std::string>{});

    // A cancelled export takes its folder with it.
    const std::string cancelled = call("plugin:attachments|export_begin", {{"db", kDb}, {"folder", "Packet"}}).at("export");
    // While an export runs, its folder carries this suffix; the plain name appears only once the
    // export has finished. A folder under the plain name is therefore a complete one.
    EXPECT_EQ(downloads_listing(), std::vector<std::string>{"Packet (incomplete)"});
    call("plugin:attachments|export_cancel", {{"export", cancelled}});
    EXPECT_EQ(downloads_listing(), std::vector<std::string>{});
}

TEST_F(AttachmentsTest, DamagedEvidenceIsNeverExported) {
    const std::string bytes = sample_bytes(2'500'000, 16);
    const std::string id = attach("Signed statement.pdf", bytes).at("id");
    // Past the first piece, so some bytes were already written when the damage shows.
    damage_first_content(2'000'000);
    const std::string token = call("plugin:attachments|export_begin", {{"db", kDb}, {"folder", "Packet"}}).at("export");
    // Byte 2,000,000 lies in the second piece. The digest can be compared only after the last byte
    // has been read, so the refusal comes when a damaged copy is already partly or wholly on disk,
    // and the listing below shows it was removed.
    EXPECT_EQ(error_of("plugin:attachments|export_file", {{"export", token}, {"id", id}, {"name", "01 Signed statement.pdf"}}),
              kLeft + "Signed statement.pdf" + kRight +
                  " is damaged: its bytes no longer match their SHA-256, so the packet was not exported.");
    EXPECT_EQ(downloads_listing(), std::vector<std::string>{});
}

// The bridge and router a child process runs the page's commands through,
// on the records of `data_dir`.
struct ChildHost {
    // The path is copied into both lambdas, because the bridge and router keep them after this
    // constructor and its reference argument are gone.
    explicit ChildHost(const fs::path& data_dir)
        : bridge([data_dir] { return std::optional(data_dir); }),
          router({bridge, [data_dir] { return std::optional(data_dir); }, opener}, 1) {
        bridge.register_migrations(kDb, storage::application_migrations());
        bridge.load({{"db", kDb}});
    }
    // The command's result, or throws its error text.
    json call(const std::string& command, const json& args) {
        const host::CommandOutcome outcome = router.run(command, args, {"main", true});
        if (!outcome.ok) throw std::runtime_error(outcome.payload);
        return json::parse(outcome.payload);
    }

    // Declared before the router, which is built from the bridge and opener, and so also destroyed
    // after it.
    storage::DatabaseBridge bridge;
    RecordingOpener opener;
    host::CommandRouter router;
};

// Child: attaches files to cpe-1 one after another, each through the real
// router, until killed. It tells the parent each time a finish returned.
TESSARY_CHILD_ROLE("attach-until-killed", arguments) {
    const fs::path data_dir = storage::path_from_text(arguments.at(0));
    const std::int64_t first_seed = std::stoll(arguments.at(1));
    try {
        ChildHost host(data_dir);
        const auto call = [&host](const std::string& command, const json& args) { return host.call(command, args); };
        // File numbers start at 0, so -1 cannot be taken for one. It is sent once the host is set
        // up, so the parent's delay before the kill is spent on attaching and not on starting.
        const std::int64_t started = -1;
        send_to_parent(&started, sizeof started);
        // File n has 200,000 to 800,000 bytes, depending on n % 5, and its content is seeded with
        // n % 7. Files n and n + 35 therefore hold the same bytes.
        for (std::int64_t n = first_seed;; ++n) {
            // Sizes that take a few pieces, some bytes repeated so finishing
            // also meets an already stored copy.
            const std::string bytes = sample_bytes(200'000 + static_cast<std::size_t>(n % 5) * 150'000, static_cast<unsigned>(n % 7));
            const std::string token = call("plugin:attachments|begin",
                                           {{"db", kDb}, {"recordTable", "cpe_event"}, {"recordId", "cpe-1"},
                                            {"fileName", "f" + std::to_string(n) + ".pdf"}, {"mediaType", "application/pdf"},
                                            {"size", bytes.size()}})
                                          .at("upload");
            // At 131,072 bytes a piece, the smallest file takes two writes and the largest seven,
            // which leaves many points for the kill to fall between.
            constexpr std::size_t kPiece = 128 * 1024;
            for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
                call("plugin:attachments|write", {{"upload", token}, {"offset", offset},
                                                  {"data", host::base64_encode(std::string_view(bytes).substr(offset, kPiece))}});
            }
            call("plugin:attachments|finish", {{"upload", token}});
            // Sent only after finish has returned, so a number the parent receives stands for an
            // attachment that must exist. A kill between the two steps leaves a whole attachment
            // the parent never heard of, which is allowed.
            send_to_parent(&n, sizeof n);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "attacher failed: %s\n", error.what());
        // Ending by itself makes the parent's check that the child was killed fail, so an error
        // here is not mistaken for a kill.
        return 2;
    }
}

TEST(AttachmentCrashTest, AKilledAttachLeavesNoAttachmentOrAWholeOne) {
    TempDir temp;
    const fs::path data_dir = temp / "data";
    {
        // Sets up the schema and records once, then closes everything before the children open the
        // same files.
        storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
        bridge.register_migrations(kDb, storage::application_migrations());
        bridge.load({{"db", kDb}});
        bridge.execute({{"db", kDb}, {"query", kRecords}, {"values", json::array()}});
        bridge.close_all();
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // The seed differs from run to run; showing it on failure lets the same sequence of delays be
    // set again.
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::set<std::int64_t> acknowledged;
    std::int64_t next = 0;
    for (int round = 0; round < 24; ++round) {
        ChildProcess attacher = ChildProcess::role("attach-until-killed", {storage::path_text(data_dir), std::to_string(next)});
        std::int64_t started = 0;
        ASSERT_TRUE(attacher.read(&started, sizeof started) && started == -1) << "attacher did not start";
        // Waits from 2 ms to just under 122 ms, so over the 24 rounds the kill falls in different
        // steps of an attach.
        std::this_thread::sleep_for(std::chrono::microseconds(2'000 + random() % 120'000));
        attacher.kill();
        ASSERT_TRUE(attacher.wait().killed) << "attacher ended on its own in round " << round;
        // Runs after the child has died: what it sent before the kill can still be read, and the
        // loop stops when nothing is left.
        for (std::int64_t n = 0; attacher.read(&n, sizeof n);) {
            acknowledged.insert(n);
            next = std::max(next, n + 1);
        }
        // With 0, 1 and 2 acknowledged, next is 3 and becomes 4. File 3 may have been finished
        // without its message getting out, so using f3.pdf again could put two files under one
        // name.
        next += 1;  // the file it was attaching when killed is never named again
    }

    storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
    bridge.register_migrations(kDb, storage::application_migrations());
    bridge.load({{"db", kDb}});
    const json rows = json::parse(bridge.select(
        {{"db", kDb}, {"query", "SELECT file_name, size, sha256 FROM attachment"}, {"values", json::array()}}));
    storage::AttachmentStore store(data_dir / "attachments.db");
    std::set<std::string> names;
    for (const json& row : rows) {
        SCOPED_TRACE(row.dump());
        // May hold more names than were acknowledged, for attachments finished just before a kill.
        // So the check further down asks that each acknowledged name is present, not that the two
        // sets are equal.
        names.insert(row.at("file_name").get<std::string>());
        // A whole attachment: its bytes are there and hash to its digest.
        EXPECT_EQ(store.check(row.at("sha256")), storage::AttachmentStore::Check::kOk);
        EXPECT_EQ(store.size_of(row.at("sha256")), row.at("size").get<std::int64_t>());
    }
    // Every finish that returned is there.
    for (const std::int64_t n : acknowledged) EXPECT_TRUE(names.contains("f" + std::to_string(n) + ".pdf")) << n;
    // Without this, a run in which no attach ever finished would pass the checks above with
    // nothing to look at.
    EXPECT_GT(acknowledged.size(), 0U);
    // The killed uploads are all left behind by processes that no longer run, and go.
    store.remove_abandoned_uploads([](std::int64_t owner) { return owner == host::current_process_id(); });
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storage::path_text(data_dir / "attachments.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // All three counts come from one statement, so they describe the same state of the store.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM upload), (SELECT count(*) FROM content), "
                                     "(SELECT count(*) FROM stored)", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), 0);
    // Every byte row is a stored file: nothing half-written is left.
    EXPECT_EQ(sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The peak resident memory of this process, in bytes, as the system counts
// it: the high-water mark of its resident set, or of its working set on Windows.
std::int64_t peak_resident_bytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    // The K32 form of the call is exported by kernel32, so psapi needs no library of its own at
    // link time.
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<std::int64_t>(counters.PeakWorkingSetSize);
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The line reads like "VmHWM:   12345 kB". substr(6) drops the label, stoll skips the
        // blanks and stops at the unit, and the factor 1024 turns the figure into bytes.
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
    }
    // No figure, as on a system without /proc. The memory test asserts that the first figure is
    // above 0, so this shows as a failure and not as zero growth.
    return -1;
#endif
}

// Child: attaches a 50 MB file and reads it back, each in 1 MiB pieces as
// the page sends them, and reports its peak memory before and after.
TESSARY_CHILD_ROLE("attach-fifty-megabytes", arguments) {
    const fs::path data_dir = storage::path_from_text(arguments.at(0));
    try {
        ChildHost host(data_dir);
        host.bridge.execute({{"db", kDb}, {"query", kRecords}, {"values", json::array()}});
        const auto call = [&host](const std::string& command, const json& args) { return host.call(command, args); };
        // 50 times 1,048,576: the largest size begin accepts, and exactly 50 pieces with no short
        // one at the end.
        constexpr std::size_t kSize = 52'428'800;
        constexpr std::size_t kPiece = 1 << 20;
        // The pieces are made as they are sent, as a page reading a file does.
        const auto piece_at = [](std::size_t offset) {
            std::string piece(kPiece, '\0');
            // Computed from the position in the file, so a piece can be made when needed without
            // the ones before it.
            for (std::size_t i = 0; i < kPiece; ++i) piece[i] = static_cast<char>(((offset + i) * 2654435761U) >> 13);
            return piece;
        };
        // Digests are kept in place of the bytes. Holding the 50 MB here for a later comparison
        // would itself raise the peak being measured.
        storage::Sha256Hasher sent;
        // Warm up: one small file through every command, so the baseline holds the code paths' own memory.
        const std::string warm_token = call("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "cpe_event"},
            {"recordId", "cpe-1"}, {"fileName", "warm.pdf"}, {"mediaType", ""}, {"size", kPiece}}).at("upload");
        call("plugin:attachments|write", {{"upload", warm_token}, {"offset", 0}, {"data", host::base64_encode(piece_at(kSize))}});
        const json warm = call("plugin:attachments|finish", {{"upload", warm_token}});
        call("plugin:attachments|read", {{"db", kDb}, {"id", warm.at("id")}, {"offset", 0}, {"length", kPiece}});

        // The peak never falls within a process, so this has to be read after the warm-up and
        // before the first large piece.
        const std::int64_t before = peak_resident_bytes();
        const std::string token = call("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "cpe_event"},
            {"recordId", "cpe-1"}, {"fileName", "large.pdf"}, {"mediaType", "application/pdf"}, {"size", kSize}}).at("upload");
        for (std::size_t offset = 0; offset < kSize; offset += kPiece) {
            const std::string piece = piece_at(offset);
            sent.update(piece);
            call("plugin:attachments|write", {{"upload", token}, {"offset", offset}, {"data", host::base64_encode(piece)}});
        }
        const json row = call("plugin:attachments|finish", {{"upload", token}});
        const std::int64_t after_attach = peak_resident_bytes();
        storage::Sha256Hasher received;
        // The size is known and a multiple of the piece, so the loop ends without the extra empty
        // read that read_back() may need.
        for (std::size_t offset = 0; offset < kSize; offset += kPiece) {
            const std::string text = call("plugin:attachments|read", {{"db", kDb}, {"id", row.at("id")}, {"offset", offset}, {"length", kPiece}});
            received.update(*host::base64_decode(text));
        }
        const std::int64_t after_read = peak_resident_bytes();
        // Both digests must equal the one in the row: the first shows that the store hashed what
        // was sent, the second that reading gives the same bytes back.
        const bool same = storage::hex_text(sent.finish()) == row.at("sha256") &&
                          storage::hex_text(received.finish()) == row.at("sha256");
        // The parent reads these four numbers by position into an array of the same size: whether
        // the bytes agree, then the peak at the start, after attaching and after reading.
        const std::int64_t report[4] = {same ? 1 : 0, before, after_attach, after_read};
        send_to_parent(report, sizeof report);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "large attach failed: %s\n", error.what());
        return 2;
    }
}

TEST(AttachmentMemoryTest, FiftyMegabytesAttachAndReadBackInPieces) {
    TempDir temp;
    // Runs in a process of its own because the peak covers a process's whole life; an earlier test
    // in this one could have raised it enough to hide the growth.
    ChildProcess child = ChildProcess::role("attach-fifty-megabytes", {storage::path_text(temp / "data")});
    std::int64_t report[4] = {};
    ASSERT_TRUE(child.read(report, sizeof report));
    EXPECT_EQ(child.wait().exit_code, 0);
    EXPECT_EQ(report[0], 1) << "the bytes read back are not the bytes sent";
    ASSERT_GT(report[1], 0) << "no figure for the peak memory";
    constexpr std::int64_t kSize = 52'428'800;
    const std::int64_t attach_growth = report[2] - report[1];
    // Measured from the same baseline as the attach. As the peak never falls, this figure includes
    // the growth from attaching and cannot be smaller than it.
    const std::int64_t read_growth = report[3] - report[1];
    std::printf("50 MB attach: peak resident memory %.1f MB before, +%.1f MB after attaching, +%.1f MB after reading back\n",
                static_cast<double>(report[1]) / 1048576.0, static_cast<double>(attach_growth) / 1048576.0,
                static_cast<double>(read_growth) / 1048576.0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks aside to catch late uses, so the
    // peak counts every piece ever sent: it says nothing of the copies held.
    GTEST_SKIP() << "peak memory is not measured under AddressSanitizer";
#endif
    // Held whole even once, the file would add 50 MB; three copies 150 MB.
    EXPECT_LT(attach_growth, kSize / 2);
    // Half of kSize is 26,214,400 bytes, or 25 MB. That leaves room for several pieces with their
    // base64 text, about 1.4 MB each, but not for one copy of the file.
    EXPECT_LT(read_growth, kSize / 2);
}

}  // namespace
}  // namespace tessary::testing
