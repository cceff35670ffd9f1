// The test host's command channel under hostile input: every case is
// refused or answered, and a plain select right after it answers at once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devhost_process.hpp"
#include "host_commands.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;
namespace commands = host::commands;

const std::string kDb = "sqlite:tarnwick.db";

std::string request(std::string_view command, const json& args) {
    return json{{"cmd", command}, {"args", args}}.dump();
}

std::string select_body(const std::string& query, const json& values = json::array()) {
    return request(commands::kSqlSelect, {{"db", kDb}, {"query", query}, {"values", values}});
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Case {
    std::string name;
    std::string body;
    // "" when the command must succeed; otherwise a part of the error text.
    std::string error;
};

std::vector<Case> hostile_cases() {
    std::string many_statements;
    for (int i = 0; i < 116'000; ++i) many_statements += "SELECT 1;";
    const std::string big_text(8 << 20, 'x');
    json nested_value = "leaf";
    for (int i = 0; i < 40; ++i) nested_value = json::array({nested_value});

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
         request(commands::kSqlExecute, {{"db", kDb}, {"query", std::string("CREATE TABLE t (x);\0DROP TABLE t", 32)},
                                         {"values", json::array()}}),
         "NUL byte"},
        {"116,000 statements in one text",
         request(commands::kSqlExecute, {{"db", kDb}, {"query", many_statements}, {"values", json::array()}}), ""},
        {"an 8 MB value", select_body("SELECT length($1) AS n", json::array({big_text})), ""},
        {"a named parameter", select_body("SELECT :name"), "unsupported SQL parameter format: :name"},
        {"a folded parameter", select_body("SELECT $2 a, $2 b, ?1 c", json::array({1, "two"})), "?1"},
        {"a missing value", select_body("SELECT ?40000", json::array({1})), "?40000"},
        {"a transaction left open",
         request(commands::kSqlExecute, {{"db", kDb}, {"query", "BEGIN; SELECT 1"}, {"values", json::array()}}),
         "rolled back"},
        // Commands outside the permission set.
        {"open a local file", request(commands::kOpenPath, {{"path", "/etc/passwd"}}), "not allowed"},
        {"unknown command", request("plugin:fs|read_text_file", {{"path", "/etc/passwd"}}), "not allowed"},
        {"a process command", request("plugin:shell|execute", {{"program", "sh"}}), "not allowed"},
        {"empty command name", request("", json::object()), "not allowed"},
        {"a granted name with a space", request(std::string(commands::kSqlLoad) + " ", {{"db", kDb}}), "not allowed"},
        // Addresses the opener refuses.
        {"file address", request(commands::kOpenUrl, {{"url", "file:///etc/passwd"}}), "not allowed to open url"},
        {"script address", request(commands::kOpenUrl, {{"url", "javascript:alert(1)"}}), "not allowed to open url"},
        {"data address", request(commands::kOpenUrl, {{"url", "data:text/html,hi"}}), "not allowed to open url"},
        {"ftp address", request(commands::kOpenUrl, {{"url", "ftp://example.org/"}}), "not allowed to open url"},
        {"leading space", request(commands::kOpenUrl, {{"url", " https://example.org"}}), "not allowed to open url"},
        {"space inside", request(commands::kOpenUrl, {{"url", "https://example.org/a b"}}), "not allowed to open url"},
        {"a named program", request(commands::kOpenUrl, {{"url", "https://example.org"}, {"with", "sh"}}),
         "not allowed"},
        // Arguments of the wrong type.
        {"db not text", request(commands::kSqlLoad, {{"db", 5}}), "invalid args `db`"},
        {"query a list", request(commands::kSqlSelect, {{"db", kDb}, {"query", json::array({"SELECT 1"})}}),
         "invalid args `query`"},
        {"values text", request(commands::kSqlSelect, {{"db", kDb}, {"query", "SELECT 1"}, {"values", "1"}}),
         "invalid args `values`"},
        {"values a record", request(commands::kSqlSelect, {{"db", kDb}, {"query", "SELECT 1"}, {"values", json::object()}}),
         "invalid args `values`"},
        {"args a list", request(commands::kSqlSelect, json::array({kDb, "SELECT 1"})), "invalid args"},
        {"directory as text", request(commands::kResolveDirectory, {{"directory", "14"}}), "unsupported directory"},
        {"directory 2^32 + 14", request(commands::kResolveDirectory, {{"directory", 4294967310ULL}}),
         "unsupported directory"},
        {"directory 14 - 2^32", request(commands::kResolveDirectory, {{"directory", -4294967282LL}}),
         "unsupported directory"},
        {"directory 14.5", request(commands::kResolveDirectory, {{"directory", 14.5}}), "unsupported directory"},
        {"paths not a list", request(commands::kPathJoin, {{"paths", "a"}}), "expected a list"},
        {"paths of numbers", request(commands::kPathJoin, {{"paths", json::array({1})}}), "expected texts"},
        {"url missing", request(commands::kOpenUrl, json::object()), "missing required key url"},
    };
}

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(host_.port, 0) << "first line was: " << host_.first_line;
        const json loaded = post(request(commands::kSqlLoad, {{"db", kDb}}));
        ASSERT_EQ(loaded, json({{"ok", kDb}}));
    }

    // The reply envelope of one raw body; an empty object when none came.
    json post(const std::string& body) {
        httplib::Client client("127.0.0.1", host_.port);
        client.set_read_timeout(120, 0);
        auto result = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}}, body, "application/json");
        if (!result) return json::object();
        json reply = json::parse(result->body, nullptr, /*allow_exceptions=*/false);
        if (reply.is_discarded()) return {{"unreadable reply", result->status}};
        return reply;
    }

    // A plain select must answer promptly after anything the channel was sent.
    void expect_channel_still_serves(const std::string& after) {
        httplib::Client client("127.0.0.1", host_.port);
        client.set_read_timeout(5, 0);
        auto result = client.Post("/ipc", {{"Authorization", "Bearer " + host_.token}},
                                  select_body("SELECT 1 AS one"), "application/json");
        ASSERT_TRUE(result) << "no answer to a plain select after: " << after;
        EXPECT_EQ(json::parse(result->body), json::parse(R"({"ok":[{"one":1}]})")) << after;
    }

    TempDir temp_;
    DevHostProcess host_{temp_ / "data"};
};

TEST_F(HostileInputTest, EveryCaseIsRefusedOrAnsweredAndTheChannelServesOn) {
    for (const Case& c : hostile_cases()) {
        const json reply = post(c.body);
        ASSERT_TRUE(host_.running()) << "the host ended on: " << c.name;
        if (c.error.empty()) {
            EXPECT_TRUE(reply.contains("ok")) << c.name << ": " << reply.dump().substr(0, 300);
        } else {
            ASSERT_TRUE(reply.contains("error")) << c.name << ": " << reply.dump().substr(0, 300);
            EXPECT_NE(reply["error"].get<std::string>().find(c.error), std::string::npos)
                << c.name << ": " << reply["error"];
        }
        expect_channel_still_serves(c.name);
    }
    // Nothing the refused addresses named reached the opener.
    httplib::Client client("127.0.0.1", host_.port);
    auto opened = client.Get("/test/opened", {{"Authorization", "Bearer " + host_.token}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(json::parse(opened->body)["ok"], json::parse(R"({"opened":[],"revealed":[]})"));
    // A statement cut at its NUL byte ran nothing: the table is not there.
    EXPECT_EQ(post(select_body("SELECT count(*) AS n FROM sqlite_master WHERE name = 't'")),
              json::parse(R"({"ok":[{"n":0}]})"));
}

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
