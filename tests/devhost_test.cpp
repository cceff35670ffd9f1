// The test host as outside checks see it: its one line, its token, the
// migrated database behind plugin:sql|load, and the interface it serves.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "devhost_process.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Every test gets its own host process on its own temporary directory, because the framework
// builds a new fixture object for each test. State left in the database or in the opener's record
// by one test therefore can't reach another.
class DevHostTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no request is sent to a port
    // that was never announced.
    void SetUp() override { ASSERT_GT(host_.port, 0) << "first line was: " << host_.first_line; }

    // Sends the token exactly as given, which lets a test pass a wrong one. The headers are taken
    // by value because the Authorization entry is added to them here. The result tests false when
    // no HTTP answer came back, so callers check it before reading status or body.
    httplib::Result ipc(const json& body, const std::string& token, httplib::Headers extra = {}) {
        httplib::Client client("127.0.0.1", host_.port);
        extra.emplace("Authorization", "Bearer " + token);
        return client.Post("/ipc", extra, body.dump(), "application/json");
    }
    // Uses the host's own token and returns the parsed body whatever the HTTP status was, so a
    // refused command shows up as an "error" member to compare. Braced pairs such as {{"db", x}}
    // become a JSON object; an empty list has to be written json::array(), since bare braces would
    // give null.
    json call(const std::string& command, const json& args) {
        auto result = ipc({{"cmd", command}, {"args", args}}, host_.token);
        if (!result) throw std::runtime_error("no answer");
        return json::parse(result->body);
    }

    // The order of these two members matters: host_ is started with a path taken from temp_, and
    // members are destroyed in reverse, so the host goes before its directory does.
    TempDir temp_;
    DevHostProcess host_{temp_ / "data"};
};

TEST_F(DevHostTest, LoadGivesAMigratedDatabaseInTheDataDirectory) {
    EXPECT_EQ(call("plugin:sql|load", {{"db", "sqlite:tarnwick.db"}}), json::parse(R"({"ok":"sqlite:tarnwick.db"})"));
    EXPECT_TRUE(std::filesystem::exists(temp_ / "data" / "tarnwick.db"));
    const json ledger = call("plugin:sql|select", {{"db", "sqlite:tarnwick.db"},
                                                   {"query", "SELECT count(*) AS n FROM _schema_migrations"},
                                                   {"values", json::array()}});
    // Every migration the program carries.
    EXPECT_EQ(ledger, json({{"ok", json::array({{{"n", storage::application_migrations().size()}}})}}));
    // The answer is the same folder that was handed to the host at start, compared in the text
    // form path_text gives.
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 14}})["ok"], storage::path_text(temp_ / "data"));
    EXPECT_EQ(call("plugin:opener|open_path", {{"path", "/"}}),
              json::parse(R"({"error":"plugin:opener|open_path not allowed on window main"})"));
    // Stopping comes last, as no call can be answered afterwards; the test also expects a clean
    // exit code of 0.
    EXPECT_EQ(host_.stop(), 0);
}

TEST_F(DevHostTest, RefusesRequestsWithoutTheTokenOrFromElsewhere) {
    const json body = {{"cmd", "plugin:sql|load"}, {"args", {{"db", "sqlite:tarnwick.db"}}}};
    struct Case {
        std::string name;
        std::string token;
        httplib::Headers headers;
        int status;
    };
    // The first three cases fail on the token and expect 401. The suffix case would pass if only
    // the leading characters were compared. The last two carry the right token, so their 403 comes
    // from the origin alone; the same address with another port still counts as foreign.
    const std::vector<Case> cases = {
        {"wrong token", std::string(64, '0'), {}, 401},
        {"empty token", "", {}, 401},
        {"token with a suffix", host_.token + "0", {}, 401},
        {"foreign origin", host_.token, {{"Origin", "https://example.org"}}, 403},
        {"other port", host_.token, {{"Origin", "http://127.0.0.1:1"}}, 403},
    };
    for (const Case& c : cases) {
        auto result = ipc(body, c.token, c.headers);
        // A refusal is still an HTTP answer. The assertion is fatal because reading through an
        // empty result is undefined.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        EXPECT_TRUE(json::parse(result->body).contains("error")) << c.name;
    }
    httplib::Client client("127.0.0.1", host_.port);
    // The connection goes to the loopback address while the Host header names another site, as
    // happens when a foreign name is rebound to this machine. The token is right, so only the
    // header can cause the refusal.
    auto rebound = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}, {"Host", "evil.example:80"}},
                               body.dump(), "application/json");
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
    // None of the refused load commands may have created the database. This has to be checked
    // before the request below, which is accepted and runs the same load.
    EXPECT_FALSE(std::filesystem::exists(temp_ / "data" / "tarnwick.db"));

    auto same_origin = ipc(body, host_.token, {{"Origin", "http://127.0.0.1:" + std::to_string(host_.port)}});
    ASSERT_TRUE(same_origin);
    EXPECT_EQ(same_origin->status, 200);
}

TEST_F(DevHostTest, BadRequestBodiesAreRefusedAndTheHostCarriesOn) {
    httplib::Client client("127.0.0.1", host_.port);
    // The token is valid throughout, so each 400 is about the body: text that isn't JSON, JSON
    // that isn't an object, a missing "cmd", a "cmd" that isn't a string, and a byte that can't
    // occur in UTF-8.
    for (const std::string body : {"", "not json", "[]", R"({"args":{}})", R"({"cmd":5})", "{\"cmd\":\"\xff\"}"}) {
        auto result = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}}, body, "application/json");
        ASSERT_TRUE(result) << body;
        EXPECT_EQ(result->status, 400) << body;
    }
    // An ordinary call after the bad ones shows the process survived them; had it died, call would
    // throw for want of an answer.
    EXPECT_EQ(call("plugin:app|version", json::object()), json::parse(R"({"ok":"1.8.0"})"));
}

TEST_F(DevHostTest, TheOpenerRecordsAddressesForTestsInsteadOfOpeningThem) {
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "https://example.org/guide"}}), json::parse(R"({"ok":null})"));
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "mailto:qc@example.org"}}), json::parse(R"({"ok":null})"));
    // Showing a folder the page names is no command of ours.
    EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", "/tmp"}}),
              json::parse(R"({"error":"plugin:opener|reveal_item_in_dir not allowed on window main"})"));

    httplib::Client client("127.0.0.1", host_.port);
    // The record lists addresses in the order they were opened. The refused reveal command above
    // leaves "revealed" empty.
    auto record = client.Get("/test/opened", {{"Authorization", "Bearer " + host_.token}});
    ASSERT_TRUE(record);
    EXPECT_EQ(json::parse(record->body), json::parse(R"({"ok":{
        "opened":["https://example.org/guide","mailto:qc@example.org"],"revealed":[],"files":[]}})"));

    // Without a token this route answers 403, whereas /ipc answers a wrong token with 401.
    auto without_token = client.Get("/test/opened");
    ASSERT_TRUE(without_token);
    EXPECT_EQ(without_token->status, 403);
}

// What the interface's tests see of opening an attachment: the path of the
// private copy, which they can read.
TEST_F(DevHostTest, TheOpenerRecordsTheCopyOfAnOpenedAttachment) {
    const std::string db = "sqlite:tarnwick.db";
    ASSERT_EQ(call("plugin:sql|load", {{"db", db}}), json({{"ok", db}}));
    ASSERT_TRUE(call("plugin:sql|execute",
                     {{"db", db},
                      {"query", "INSERT INTO peer_review (id, tenant_id, reviewing_org, review_date, rating, created_at, "
                                "updated_at) VALUES ('pr-1', 'tnt_local', 'Board', '2024-05-01', 'Pass', 'c', 'u')"},
                      {"values", json::array()}})
                    .contains("ok"));
    // An upload runs begin, write, finish: begin returns the token that the other two need, and
    // finish returns the stored row whose id is used to open it. The declared size matches the
    // data written below: 16 base64 characters with one pad carry 4 * 3 - 1 = 11 bytes.
    const json begun = call("plugin:attachments|begin", {{"db", db}, {"recordTable", "peer_review"}, {"recordId", "pr-1"},
                                                         {"fileName", "Report.txt"}, {"mediaType", "text/plain"}, {"size", 11}});
    const std::string token = begun.at("ok").at("upload");
    EXPECT_EQ(call("plugin:attachments|write", {{"upload", token}, {"offset", 0}, {"data", "aGVsbG8gd29ybGQ="}}),
              json({{"ok", 11}}));
    const json row = call("plugin:attachments|finish", {{"upload", token}}).at("ok");
    // The hash is that of the decoded bytes, not of the base64 text that was sent.
    EXPECT_EQ(row.at("sha256"), "b94d27b9934d3e08a52e52d7da7dabfac484efe37a5380ee9088f7ace2efcde9");
    EXPECT_EQ(call("plugin:attachments|open", {{"db", db}, {"id", row.at("id")}}), json::parse(R"({"ok":null})"));

    httplib::Client client("127.0.0.1", host_.port);
    auto record = client.Get("/test/opened", {{"Authorization", "Bearer " + host_.token}});
    ASSERT_TRUE(record);
    const json files = json::parse(record->body).at("ok").at("files");
    // Fatal, because indexing an empty constant array below would be undefined.
    ASSERT_EQ(files.size(), 1U);
    const std::filesystem::path copy = storage::path_from_text(files[0].get<std::string>());
    EXPECT_EQ(copy.filename(), "Report.txt");
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello world");
}

// The test of refused requests checks only the status for this header; here the wording of the
// error is fixed too.
TEST_F(DevHostTest, AForeignHostIsNamedAsSuch) {
    httplib::Client client("127.0.0.1", host_.port);
    auto rebound = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}, {"Host", "evil.example:80"}},
                               R"({"cmd":"plugin:app|version"})", "application/json");
    ASSERT_TRUE(rebound);
    EXPECT_EQ(json::parse(rebound->body), json::parse(R"({"error":"request refused: foreign host"})"));
}

TEST_F(DevHostTest, ServesTheInterfaceWithTheHostObjectBeforeAnyPageScript) {
    httplib::Client client("127.0.0.1", host_.port);
    // A page route and a mistyped asset name both get the HTML page with status 200, not a 404.
    for (const std::string path : {"/", "/staff", "/assets/index-MISTYPED.js"}) {
        auto page = client.Get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
        const std::string& html = page->body;
        // The checks below compare positions in the text. A failed find yields npos, the largest
        // value, so a page without a head tag fails the comparison. The search for the second
        // script starts after the first closing tag; the object's name must come before it.
        const auto host_object = html.find("__TESSARY_HOST__");
        ASSERT_NE(host_object, std::string::npos);
        EXPECT_LT(html.find("<head>"), host_object);
        EXPECT_NE(html.find(host_.token), std::string::npos);
        EXPECT_NE(html.find("id=\"root\""), std::string::npos);
        // The injected script is the first script on the page.
        EXPECT_LT(host_object, html.find("<script", html.find("</script>")));
    }
}

// Uses no fixture, since DevHostTest would start a host with a data directory. Checking that the
// process wasn't killed makes exit code 2 its own choice.
TEST(DevHostCommandLineTest, RefusesToStartWithoutADataDirectory) {
    ChildProcess devhost(TESSARY_DEVHOST_PATH, {}, /*quiet=*/true);
    const ChildProcess::Ending ending = devhost.wait();
    EXPECT_FALSE(ending.killed);
    EXPECT_EQ(ending.exit_code, 2);
}

}  // namespace
}  // namespace tessary::testing
