// The test host's command channel under hostile input: every case is
// refused or answered, and a plain select right after it answers at once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "connection.hpp"
#include "devhost_process.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Starts a separate host process for each test and posts JSON command bodies to its /ipc address
// with the host's bearer token. Tables of cases pair a body with the outcome it must have, and the
// fixture sends each one, compares the reply, checks that the process still runs and then times a
// plain select. After the table, the tests look for side effects: opened addresses, created
// tables, copied files, attached databases and changed connection settings. Cases in one test
// share a host and its database, so they run in order and an earlier one can affect a later one.
const std::string kDb = "sqlite:tarnwick.db";

// Goes through the JSON library, which escapes quotes and NUL bytes in the arguments. It can
// therefore build only well-formed bodies; dump throws on invalid UTF-8 and writes NaN as null, so
// cases of those kinds spell out their body by hand.
std::string request(std::string_view command, const json& args) {
    return json{{"cmd", command}, {"args", args}}.dump();
}

std::string select_body(const std::string& query, const json& values = json::array()) {
    return request("plugin:sql|select", {{"db", kDb}, {"query", query}, {"values", values}});
}

// Makes the text directly, without building a JSON value of that depth first: a depth of 2 gives
// [[]].
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The error is searched for as a part of the reply's message, so a case needs to name just the
// words that tell its refusal from others.
struct Case {
    std::string name;
    std::string body;
    // "" when the command must succeed; otherwise a part of the error text.
    std::string error;
};

std::vector<Case> hostile_cases() {
    std::string many_statements;
    // Nine bytes a statement make a text of about 1 MB, which must run to its end and succeed.
    for (int i = 0; i < 116'000; ++i) many_statements += "SELECT 1;";
    const std::string big_text(8 << 20, 'x');
    json nested_value = "leaf";
    // Each pass wraps the value in one more list. With 40 lists inside the values list, the args
    // object and the request object, the body is 43 levels deep, below the limit of 64 that the
    // cases on nesting expect.
    for (int i = 0; i < 40; ++i) nested_value = json::array({nested_value});

    // Texts with a NUL give their length, since a plain literal would end at it: "SELECT 1" is 8
    // bytes and the NUL makes 9; the CREATE text is 19 bytes, the NUL 1 and the DROP text 12,
    // together 32. The two huge directory numbers both become 14 when cut to 32 bits, so they show
    // that the range is checked before any narrowing. A length of 1 << 24 is 16,777,216, far above
    // the 1,048,576 bytes named for a piece.
    return {
        // Bodies that are not a request.
        {"empty body", "", "not valid JSON"},
        {"not JSON", "not json", "not valid JSON"},
        {"cut short", R"({"cmd":"plugin:app|version","args":{)", "not valid JSON"},
        {"trailing bytes", R"({"cmd":"plugin:app|version"}x)", "not valid JSON"},
        {"NaN", R"({"cmd":"plugin:sql|select","args":{"db":"sqlite:tarnwick.db","query":"SELECT $1","values":[NaN]}})",
         "not valid JSON"},
        {"number out of range", R"({"cmd":"plugin:sql|select","args":{"db":"sqlite:tarnwick.db","query":"SELECT $1","values":[1e400]}})",
         "not valid JSON"},
        {"invalid UTF-8", "{\"cmd\":\"plugin:app|version\",\"args\":{\"x\":\"\xff\xfe\"}}", "not valid JSON"},
        {"no command", R"({"args":{}})", "expected {"},
        {"command not text", R"({"cmd":5})", "expected {"},
        {"a list", "[]", "expected {"},
        // Nesting: refused while parsing, whatever the depth.
        {"args nested 85,000 deep", R"({"cmd":"plugin:app|version","args":)" + nested_arrays(85'000) + "}",
         "nested deeper than 64"},
        {"values nested 65 deep", R"({"cmd":"plugin:sql|select","args":{"values":)" + nested_arrays(65) + "}}",
         "nested deeper than 64"},
        {"a value nested 40 deep is stored as its text", select_body("SELECT length($1) AS n", json::array({nested_value})),
         ""},
        // SQL text.
        {"NUL after a statement", select_body(std::string("SELECT 1\0", 9)), "NUL byte"},
        {"NUL between statements",
         request("plugin:sql|execute", {{"db", kDb}, {"query", std::string("CREATE TABLE t (x);\0DROP TABLE t", 32)},
                                         {"values", json::array()}}),
         "NUL byte"},
        {"116,000 statements in one text",
         request("plugin:sql|execute", {{"db", kDb}, {"query", many_statements}, {"values", json::array()}}), ""},
        {"an 8 MB value", select_body("SELECT length($1) AS n", json::array({big_text})), ""},
        {"a named parameter", select_body("SELECT :name"), "unsupported SQL parameter format: :name"},
        {"a folded parameter", select_body("SELECT $2 a, $2 b, ?1 c", json::array({1, "two"})), "?1"},
        {"a missing value", select_body("SELECT ?40000", json::array({1})), "?40000"},
        {"a transaction left open",
         request("plugin:sql|execute", {{"db", kDb}, {"query", "BEGIN; SELECT 1"}, {"values", json::array()}}),
         "rolled back"},
        // Commands outside the permission set.
        {"open a local file", request("plugin:opener|open_path", {{"path", "/etc/passwd"}}), "not allowed"},
        {"show a folder the page names", request("plugin:opener|reveal_item_in_dir", {{"path", "/etc"}}), "not allowed"},
        {"unknown command", request("plugin:fs|read_text_file", {{"path", "/etc/passwd"}}), "not allowed"},
        {"a process command", request("plugin:shell|execute", {{"program", "sh"}}), "not allowed"},
        {"empty command name", request("", json::object()), "not allowed"},
        {"a granted name with a space", request(std::string("plugin:sql|load "), {{"db", kDb}}), "not allowed"},
        // Addresses the opener refuses.
        {"file address", request("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}), "not allowed to open url"},
        {"script address", request("plugin:opener|open_url", {{"url", "javascript:alert(1)"}}), "not allowed to open url"},
        {"data address", request("plugin:opener|open_url", {{"url", "data:text/html,hi"}}), "not allowed to open url"},
        {"ftp address", request("plugin:opener|open_url", {{"url", "ftp://example.org/"}}), "not allowed to open url"},
        {"leading space", request("plugin:opener|open_url", {{"url", " https://example.org"}}), "not allowed to open url"},
        {"space inside", request("plugin:opener|open_url", {{"url", "https://example.org/a b"}}), "not allowed to open url"},
        {"a named program", request("plugin:opener|open_url", {{"url", "https://example.org"}, {"with", "sh"}}),
         "not allowed"},
        // Arguments of the wrong type.
        {"db not text", request("plugin:sql|load", {{"db", 5}}), "invalid args `db`"},
        {"query a list", request("plugin:sql|select", {{"db", kDb}, {"query", json::array({"SELECT 1"})}}),
         "invalid args `query`"},
        {"values text", request("plugin:sql|select", {{"db", kDb}, {"query", "SELECT 1"}, {"values", "1"}}),
         "invalid args `values`"},
        {"values a record", request("plugin:sql|select", {{"db", kDb}, {"query", "SELECT 1"}, {"values", json::object()}}),
         "invalid args `values`"},
        {"args a list", request("plugin:sql|select", json::array({kDb, "SELECT 1"})), "invalid args"},
        {"directory as text", request("plugin:path|resolve_directory", {{"directory", "14"}}), "unsupported directory"},
        {"directory 2^32 + 14", request("plugin:path|resolve_directory", {{"directory", 4294967310ULL}}),
         "unsupported directory"},
        {"directory 14 - 2^32", request("plugin:path|resolve_directory", {{"directory", -4294967282LL}}),
         "unsupported directory"},
        {"directory 14.5", request("plugin:path|resolve_directory", {{"directory", 14.5}}), "unsupported directory"},
        {"paths not a list", request("plugin:path|join", {{"paths", "a"}}), "expected a list"},
        {"paths of numbers", request("plugin:path|join", {{"paths", json::array({1})}}), "expected texts"},
        {"url missing", request("plugin:opener|open_url", json::object()), "missing required key url"},
        // The attachment commands: a table name, a path or a size from the page never gets through.
        {"a table name with SQL",
         request("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "finding WHERE 1=1; --"}, {"recordId", "x"},
                                          {"fileName", "a.pdf"}, {"mediaType", "application/pdf"}, {"size", 1}}),
         "is not a kind of record that takes files"},
        {"a file name with a path",
         request("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "finding"}, {"recordId", "x"},
                                          {"fileName", "../../.bashrc"}, {"mediaType", "text/plain"}, {"size", 1}}),
         "is not a file name"},
        {"a size as text",
         request("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "finding"}, {"recordId", "x"},
                                          {"fileName", "a.pdf"}, {"mediaType", "text/plain"}, {"size", "1"}}),
         "invalid args `size`"},
        {"a size of 2^64 - 1",
         request("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "finding"}, {"recordId", "x"},
                                          {"fileName", "a.pdf"}, {"mediaType", "text/plain"}, {"size", 18446744073709551615ULL}}),
         "invalid args `size`"},
        {"a database outside the data folder",
         request("plugin:attachments|read", {{"db", "sqlite:../../elsewhere.db"}, {"id", "x"}, {"offset", 0}, {"length", 1}}),
         "not loaded"},
        {"an 8 MB piece", request("plugin:attachments|write", {{"upload", "upl_x"}, {"offset", 0}, {"data", big_text}}),
         "at most 1048576 bytes"},
        {"a negative offset", request("plugin:attachments|write", {{"upload", "upl_x"}, {"offset", -1}, {"data", ""}}),
         "invalid args `offset`"},
        {"a read longer than a piece",
         request("plugin:attachments|read", {{"db", kDb}, {"id", "x"}, {"offset", 0}, {"length", 1 << 24}}),
         "invalid args `length`"},
        {"open an attachment that is not there", request("plugin:attachments|open", {{"db", kDb}, {"id", "/etc/passwd"}}),
         "This attachment no longer exists."},
    };
}

// GoogleTest makes a new fixture object for each test, so every test gets its own folder, host
// process and database, and nothing a test leaves behind reaches the next.
class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a host that did not start
        // is reported once, with its first line, and not as a failure of each case.
        ASSERT_GT(host_.port, 0) << "first line was: " << host_.first_line;
        // The commands that follow name this database, so it has to be loaded before them.
        const json loaded = post(request("plugin:sql|load", {{"db", kDb}}));
        ASSERT_EQ(loaded, json({{"ok", kDb}}));
    }

    // The reply envelope of one raw body; an empty object when none came.
    json post(const std::string& body) {
        httplib::Client client("127.0.0.1", host_.port);
        // Leaves time for the heavy bodies, such as 116,000 statements or an 8 MB value;
        // promptness is checked separately by the plain select.
        client.set_read_timeout(120, 0);
        auto result = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}}, body, "application/json");
        if (!result) return json::object();
        json reply = json::parse(result->body, nullptr, /*allow_exceptions=*/false);
        // Keeps the status in the failure message. Like the empty object, this one has neither an
        // "ok" nor an "error" key, so it fails a case whichever outcome was expected.
        if (reply.is_discarded()) return {{"unreadable reply", result->status}};
        return reply;
    }

    // A plain select must answer promptly after anything the channel was sent.
    void expect_channel_still_serves(const std::string& after) {
        httplib::Client client("127.0.0.1", host_.port);
        // This limit is the promptness check: a select that waits more than five seconds for data
        // counts as no answer.
        client.set_read_timeout(5, 0);
        auto result = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}},
                                  select_body("SELECT 1 AS one"), "application/json");
        // Has to be fatal, because the next line reads the body through the result.
        ASSERT_TRUE(result) << "no answer to a plain select after: " << after;
        EXPECT_EQ(json::parse(result->body), json::parse(R"({"ok":[{"one":1}]})")) << after;
    }

    // The case is answered or refused as it says, the host lives, and the channel serves on.
    void expect_outcome(const Case& c) {
        const json reply = post(c.body);
        // Comes before the checks on the reply, so that a host that died is reported as such and
        // not as a reply lacking a key.
        ASSERT_TRUE(host_.running()) << "the host ended on: " << c.name;
        if (c.error.empty()) {
            EXPECT_TRUE(reply.contains("ok")) << c.name << ": " << reply.dump().substr(0, 300);
        } else {
            // Fatal because the lines below index a const JSON object, which is undefined for a
            // key that is not there.
            ASSERT_TRUE(reply.contains("error")) << c.name << ": " << reply.dump().substr(0, 300);
            EXPECT_NE(reply["error"].get<std::string>().find(c.error), std::string::npos)
                << c.name << ": " << reply["error"];
        }
        expect_channel_still_serves(c.name);
    }

    // Must stay declared before the host: members are destroyed in reverse order, so the process
    // object goes before the folder it works in.
    TempDir temp_;
    DevHostProcess host_{temp_ / "data"};
};

TEST_F(HostileInputTest, EveryCaseIsRefusedOrAnsweredAndTheChannelServesOn) {
    // An ASSERT inside the helper returns from the helper alone; this wrapper ends the test as
    // well, so no further cases are sent to a dead host. A failed EXPECT still lets the remaining
    // cases run.
    for (const Case& c : hostile_cases()) ASSERT_NO_FATAL_FAILURE(expect_outcome(c));
    // Nothing the refused addresses named reached the opener.
    httplib::Client client("127.0.0.1", host_.port);
    // The host's own record of what was opened or revealed is read after all the cases, so an
    // address that was refused in the reply but opened anyway would show up here.
    auto opened = client.Get("/test/opened", {{"Authorization", "Bearer " + host_.token}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(json::parse(opened->body)["ok"], json::parse(R"({"opened":[],"revealed":[],"files":[]})"));
    // A statement cut at its NUL byte ran nothing: the table is not there.
    EXPECT_EQ(post(select_body("SELECT count(*) AS n FROM sqlite_master WHERE name = 't'")),
              json::parse(R"({"ok":[{"n":0}]})"));
}

// SQL that would reach past the database file, or change how the connection
// or the database behaves for every later command, is refused when prepared.
TEST_F(HostileInputTest, SqlReachingPastTheDatabaseOrChangingItsSettingsIsRefused) {
    const std::string outside = storage::path_text(temp_ / "outside");
    // The folder has to exist, or VACUUM INTO could fail for lack of it and the missing copy would
    // prove nothing.
    std::filesystem::create_directories(temp_ / "outside");
    {
        // Creates a real second database before the cases run, so that the refused ATTACH names a
        // file that is there.
        storage::ConnectionOptions options;
        options.create_if_missing = true;
        storage::Connection(temp_ / "outside" / "other.db", options).exec("CREATE TABLE secret (x); INSERT INTO secret VALUES ('s')");
    }
    const auto execute = [](const std::string& query) {
        return request("plugin:sql|execute", {{"db", kDb}, {"query", query}, {"values", json::array()}});
    };
    const std::string past = "ATTACH, DETACH and VACUUM are not allowed from a page";
    const std::vector<Case> cases = {
        {"a copy of every record anywhere", execute("VACUUM INTO '" + outside + "/copy.db'"), past},
        {"a vacuum", execute("VACUUM"), past},
        {"another database file", execute("ATTACH DATABASE '" + outside + "/other.db' AS other"), past},
        {"a detach", execute("DETACH DATABASE other"), past},
        {"foreign keys off", execute("PRAGMA foreign_keys=OFF"), "PRAGMA foreign_keys = OFF is not allowed from a page"},
        {"read only for the rest of the run", execute("PRAGMA query_only = ON"), "PRAGMA query_only = ON is not allowed"},
        {"another journal", execute("PRAGMA journal_mode = DELETE"), "PRAGMA journal_mode = DELETE is not allowed"},
        {"no syncing", execute("PRAGMA synchronous = OFF"), "PRAGMA synchronous = OFF is not allowed"},
        {"a writable schema", execute("PRAGMA writable_schema = 1"), "PRAGMA writable_schema = 1 is not allowed"},
        {"an exclusive lock", execute("PRAGMA main.locking_mode = EXCLUSIVE"), "PRAGMA locking_mode = EXCLUSIVE"},
        {"the schema's version", execute("PRAGMA user_version = 7"), "PRAGMA user_version = 7 is not allowed"},
        {"a setting in a script", execute("SELECT 1; PRAGMA foreign_keys = 0"), "PRAGMA foreign_keys = 0"},
        {"a setting inside a select", select_body("SELECT * FROM pragma_foreign_keys(0)"), "too many arguments"},
        {"an extension", select_body("SELECT load_extension('/tmp/x.so')"), "not authorized"},
        // What the interface and the tests read stays open to them.
        {"reading foreign keys", select_body("PRAGMA foreign_keys"), ""},
        {"reading the journal", select_body("PRAGMA journal_mode"), ""},
        {"the integrity check", select_body("PRAGMA integrity_check"), ""},
        {"a table's columns", select_body("SELECT name FROM pragma_table_info('app_setting')"), ""},
        {"the schema's version, read", select_body("PRAGMA user_version"), ""},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(expect_outcome(c));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "outside" / "copy.db"));
    // SQLite names its own databases main and temp, so any other row would be an attached file.
    EXPECT_EQ(post(select_body("SELECT count(*) AS n FROM pragma_database_list WHERE name NOT IN ('main', 'temp')")),
              json::parse(R"({"ok":[{"n":0}]})"));

    // Every connection of the pool still enforces foreign keys and takes writes:
    // commands from four clients at once spread over several connections.
    ASSERT_TRUE(post(execute("CREATE TABLE parent (id INTEGER PRIMARY KEY); "
                             "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id))"))
                    .contains("ok"));
    std::vector<std::thread> clients;
    // Sized before the threads start, so each reply has a fixed slot written by one thread, and no
    // lock is needed.
    std::vector<json> replies(24);
    constexpr std::size_t kClients = 4;
    for (std::size_t client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            // Client 1 takes slots 1, 5, 9 and so on to 21, six for each client. As the step is
            // even, clients 0 and 2 send only inserts while 1 and 3 only read settings.
            for (std::size_t i = client; i < replies.size(); i += kClients) {
                // The parent table is still empty, so every one of these ids, 100 to 122, must
                // break the foreign key.
                replies[i] = i % 2 == 0 ? post(execute("INSERT INTO child (parent_id) VALUES (" + std::to_string(100 + i) + ")"))
                                        : post(select_body("SELECT (SELECT foreign_keys FROM pragma_foreign_keys) AS fk, "
                                                           "(SELECT query_only FROM pragma_query_only) AS qo"));
            }
        });
    }
    // All replies must be written before the checks below read them.
    for (std::thread& client : clients) client.join();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i % 2 == 0) {
            // Falls back to an empty text when the insert was accepted, so the search fails with
            // the reply shown.
            EXPECT_NE(replies[i].value("error", std::string()).find("FOREIGN KEY constraint failed"), std::string::npos)
                << replies[i];
        } else {
            EXPECT_EQ(replies[i], json::parse(R"({"ok":[{"fk":1,"qo":0}]})"));
        }
    }
    EXPECT_EQ(post(select_body("SELECT count(*) AS n FROM child")), json::parse(R"({"ok":[{"n":0}]})"));
    // The parent row goes in first within the same script. Its success shows that the earlier
    // inserts failed for their missing parents and not because writing was blocked.
    EXPECT_TRUE(post(execute("INSERT INTO parent (id) VALUES (1); INSERT INTO child (parent_id) VALUES (1)")).contains("ok"));
}

// Sends the refused request twelve times in a row, because a connection kept back by each refusal
// would show only once the pool ran out. Stopping comes last, as the select needs a running host,
// and must return 0.
TEST_F(HostileInputTest, MoreNulRequestsThanConnectionsLeaveThePoolServingAndTheHostStoppable) {
    for (int i = 0; i < 12; ++i) {
        const json reply = post(select_body(std::string("SELECT 1\0", 9)));
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
    }
    expect_channel_still_serves("twelve NUL requests");
    EXPECT_EQ(host_.stop(), 0);
}

}  // namespace
}  // namespace tessary::testing
