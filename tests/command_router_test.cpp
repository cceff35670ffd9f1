// The permission set and the command table, as the page reaches them.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>

#include "command_router.hpp"
#include "command_script.hpp"
#include "command_table.hpp"
#include "path_text.hpp"
#include "permissions.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Records what would have been handed to the desktop.
class RecordingOpener final : public host::Opener {
public:
    void open_url(const std::string& url) override {
        std::lock_guard lock(mutex);
        urls.push_back(url);
    }
    void reveal(const std::filesystem::path& item) override {
        std::lock_guard lock(mutex);
        revealed.push_back(item);
    }
    void open_file(const std::filesystem::path& file) override {
        std::lock_guard lock(mutex);
        files.push_back(file);
    }
    // Held by each override while it appends, since a dispatched command runs on another thread
    // than the test's. The tests read the vectors without it, once run() has returned.
    std::mutex mutex;
    std::vector<std::string> urls;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::filesystem::path> files;
};

class CommandRouterTest : public ::testing::Test {
protected:
    // Holds a value on every call, which is why the tests dereference it unchecked. The lambdas
    // below call it whenever they are asked, so bridge, recovery and router agree on one directory
    // under temp_.
    std::optional<std::filesystem::path> data_dir() const { return temp_ / "data"; }

    // The default origin is the main window showing the application's own content. Tests that name
    // only a window and a flag leave the caller at its default.
    host::CommandOutcome run(const std::string& command, const json& args = json::object(),
                             host::CommandOrigin origin = {"main", true}) {
        return router_.run(command, args, origin);
    }

    TempDir temp_;
    RecordingOpener opener_;
    storage::DatabaseBridge bridge_{[this] { return data_dir(); }};
    host::DatabaseRecovery recovery_{bridge_, [this] { return data_dir(); }};
    // Declared last because it is built from the members above it. Members are destroyed in
    // reverse order, so the router goes first, while the bridge, the opener and the recovery
    // object still exist.
    host::CommandRouter router_{{bridge_, [this] { return data_dir(); }, opener_, &recovery_}, 2};
};

TEST_F(CommandRouterTest, GrantedCommandsWork) {
    struct Case {
        std::string command;
        json args;
        std::string result;
    };
    const std::string data = storage::path_text(*data_dir());
    const std::string database = storage::path_text(*data_dir() / "tarnwick.db");
    // The rows run in order on one fixture, so a later row meets the database as the earlier ones
    // left it. In nlohmann's brace syntax a list made up wholly of pairs that start with a string
    // becomes an object, and other lists become arrays: {{"paths", {"a", "/b"}}} is
    // {"paths":["a","/b"]}. That row also shows an absolute part replacing what stood before it.
    const std::vector<Case> cases = {
        {"plugin:app|version", json::object(), R"("1.8.0")"},
#ifdef _WIN32
        {"plugin:app|platform", json::object(), R"("windows")"},
#else
        {"plugin:app|platform", json::object(), R"("linux")"},
#endif
        {"plugin:path|resolve_directory", {{"directory", 14}}, json(data).dump()},
        {"plugin:path|join", {{"paths", {data, "tarnwick.db"}}}, json(database).dump()},
        {"plugin:path|join", {{"paths", {"a", "/b"}}}, R"("/b")"},
        {"plugin:sql|load", {{"db", "sqlite:tarnwick.db"}}, R"("sqlite:tarnwick.db")"},
        {"plugin:sql|execute", {{"db", "sqlite:tarnwick.db"}, {"query", "CREATE TABLE t (v)"}, {"values", json::array()}}, "[0,0]"},
        {"plugin:sql|select", {{"db", "sqlite:tarnwick.db"}, {"query", "SELECT 1 AS one"}, {"values", json::array()}}, R"([{"one":1}])"},
        {"plugin:opener|open_url", {{"url", "https://example.org/a?b=c"}}, "null"},
        {"plugin:opener|open_url", {{"url", "mailto:support@example.org"}}, "null"},
        {"plugin:evidence|digest", {{"value", {{"b", 1}, {"a", "x"}}}},
         R"("cdab067e9f3beb32d1252cfd63e492592fecbf591b0d08cadb24bb17f3864246")"},
        {"plugin:snapshots|list", json::object(), "[]"},
        {"plugin:recovery|health", json::object(),
         json{{"damaged", false}, {"databasePath", database}, {"problems", json::array()},
              {"newestIntactSnapshot", nullptr}}.dump()},
    };
    for (const Case& c : cases) {
        const host::CommandOutcome outcome = run(c.command, c.args);
        EXPECT_TRUE(outcome.ok) << c.command << ": " << outcome.payload;
        // Payloads are compared as JSON text, so a string result keeps its quotes and spacing
        // counts. dump() writes object keys in sorted order, whatever order the expected value was
        // written in above.
        EXPECT_EQ(outcome.payload, c.result) << c.command;
    }
    // Both addresses must reach the opener unchanged, once each and in the order of the rows.
    EXPECT_EQ(opener_.urls, (std::vector<std::string>{"https://example.org/a?b=c", "mailto:support@example.org"}));
}

TEST_F(CommandRouterTest, EverythingElseIsRefused) {
    // The database closes with the host, never at the page's word.
    for (const std::string command : {"plugin:opener|open_path", "plugin:opener|reveal_item_in_dir", "plugin:sql|close",
                                      "plugin:fs|read_file", "plugin:shell|execute", "plugin:dialog|open",
                                      "plugin:http|fetch", "plugin:sql|drop", "", "load"}) {
        const host::CommandOutcome outcome = run(command, {{"path", "/etc/passwd"}});
        EXPECT_FALSE(outcome.ok) << command;
        // The refusal has to name the command. For the empty command find() returns 0 whatever the
        // payload says, so that row rests on the check of ok alone.
        EXPECT_NE(outcome.payload.find(command), std::string::npos) << outcome.payload;
    }
    EXPECT_EQ(run("plugin:opener|open_path").payload, "plugin:opener|open_path not allowed on window main");
    EXPECT_TRUE(opener_.urls.empty());
    EXPECT_TRUE(opener_.revealed.empty());
}

// The table is the whole truth: each command is routed, granted to exactly the
// callers it names and only from the main window's own content, answered at
// once only if it has a quick handler, and named in the interface's list.
TEST_F(CommandRouterTest, EveryCommandOfTheTableIsRoutedGrantedAndNamedAsTheTableSays) {
    std::map<std::string, std::string> interface_names;
    const std::string script = tools::host_commands_typescript();
    // Group 1 is the script key and group 2 the command name: a line reading load:
    // 'plugin:sql|load', after two spaces would give load and plugin:sql|load. A match ends at the
    // comma and leaves the next newline unread, so entries on adjacent lines are all found. The
    // iterator refers to both script and entry_line, so both must stay alive through the loop.
    const std::regex entry_line(R"(\n  (\w+): '([^']*)',)");
    for (auto line = std::sregex_iterator(script.begin(), script.end(), entry_line); line != std::sregex_iterator();
         ++line) {
        // emplace() keeps the first value and reports false for a key already present, so a
        // repeated key fails here instead of vanishing into the map.
        EXPECT_TRUE(interface_names.emplace((*line)[1], (*line)[2]).second) << (*line)[1] << " named twice";
    }
    std::map<std::string, std::string> table_names;

    for (const host::CommandEntry& entry : host::command_table()) {
        const std::string name(entry.name);
        table_names.emplace(entry.script_key, name);
        // Comparing addresses asks for this very entry, not an equal one. If two entries shared a
        // name, the lookup could return only one of them and the other would fail.
        EXPECT_EQ(host::find_command(name), &entry) << name;
        for (const host::Caller caller : host::kEveryCaller) {
            const std::string who = name + " from caller " + std::to_string(static_cast<int>(caller));
            const std::string not_found = "command " + name + " not found";
            const std::string not_allowed = name + " not allowed on window main";
            const std::string foreign = "command " + name + " refused: the request is not from the application's content";

            // Empty arguments: enough to reach the handler, which may refuse them.
            const host::CommandOutcome own = run(name, json::object(), {"main", true, caller});
            // is_granted() and run() are checked against the same caller set, so the permission
            // answer and the actual routing cannot drift apart unnoticed.
            EXPECT_EQ(host::is_granted("main", caller, name), entry.callers.contains(caller)) << who;
            if (entry.callers.contains(caller)) {
                // A granted handler may still fail on empty arguments, so ok is not checked; the
                // payload only has to differ from the three refusals that come before a handler.
                EXPECT_NE(own.payload, not_found) << who;
                EXPECT_NE(own.payload, not_allowed) << who;
                EXPECT_NE(own.payload, foreign) << who;
            } else {
                EXPECT_EQ(own.payload, not_allowed) << who;
            }

            const host::CommandOutcome other_window = run(name, json::object(), {"other", true, caller});
            EXPECT_FALSE(other_window.ok) << who;
            EXPECT_EQ(other_window.payload, name + " not allowed on window other") << who;
            EXPECT_FALSE(host::is_granted("other", caller, name)) << who;

            // The foreign text is expected even for callers the entry does not grant, so where the
            // request comes from must be judged before who sent it.
            const host::CommandOutcome remote = run(name, json::object(), {"main", false, caller});
            EXPECT_FALSE(remote.ok) << who;
            EXPECT_EQ(remote.payload, foreign) << who;

            // Without a quick handler the window always goes through a worker; a refusal is given at once.
            const std::optional<host::CommandOutcome> quick =
                router_.run_if_quick(name, json::object(), {"main", true, caller});
            // This holds in one direction only: a quick handler may still decline, so nothing is
            // required of entries that have one. Callers without a grant are left out because
            // their refusal comes back immediately.
            if (entry.quick == nullptr && entry.callers.contains(caller)) {
                EXPECT_FALSE(quick.has_value()) << who;
            }
            const std::optional<host::CommandOutcome> quick_remote =
                router_.run_if_quick(name, json::object(), {"main", false, caller});
            // A refusal needs no handler, so it must be there even for entries without a quick
            // one. ASSERT stops the test before the next line would dereference an empty optional.
            ASSERT_TRUE(quick_remote.has_value()) << who;
            EXPECT_EQ(quick_remote->payload, foreign) << who;
        }
    }
    // Comparing whole maps catches a command missing from the script, one the table lacks, and a
    // key paired with the wrong name.
    EXPECT_EQ(interface_names, table_names);
}

TEST_F(CommandRouterTest, OpenUrlOnlyOpensTheFourAllowedSchemes) {
    // A scheme with nothing after it names nothing to open.
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "data:text/html,x",
                                  "tessary://app/index.html", "https:", "https://", "HTTP://", "mailto:",
                                  "http://exa mple.org", "https://a\nb", "  https://example.org", "example.org"}) {
        const host::CommandOutcome outcome = run("plugin:opener|open_url", {{"url", url}});
        EXPECT_FALSE(outcome.ok) << url;
        // One of the addresses contains a line break, so a refusal that quoted it raw would fail
        // here.
        EXPECT_EQ(outcome.payload.find('\n'), std::string::npos);
    }
    // The address alone would be accepted; the extra "with" argument is what gets the request
    // refused.
    EXPECT_FALSE(run("plugin:opener|open_url", {{"url", "https://example.org"}, {"with", "firefox"}}).ok);
    EXPECT_TRUE(run("plugin:opener|open_url", {{"url", "HTTPS://example.org"}}).ok);
    EXPECT_TRUE(run("plugin:opener|open_url", {{"url", "tel:+15550100"}}).ok);
    // The exact list also proves that no refused address reached the opener, and that an
    // upper-case scheme is passed on as written.
    EXPECT_EQ(opener_.urls, (std::vector<std::string>{"HTTPS://example.org", "tel:+15550100"}));
}

TEST_F(CommandRouterTest, RequestsFromOtherContentOrWindowsAreRefused) {
    const host::CommandOutcome foreign = run("plugin:app|version", json::object(), {"main", false});
    EXPECT_FALSE(foreign.ok);
    EXPECT_NE(foreign.payload.find("refused"), std::string::npos);
    EXPECT_FALSE(run("plugin:sql|load", {{"db", "sqlite:tarnwick.db"}}, {"other", true}).ok);
    // Each test has its own fixture, so a file here could only come from the load above. Its
    // absence shows the refusal came before any database was created.
    EXPECT_FALSE(std::filesystem::exists(*data_dir() / "tarnwick.db"));
}

// What the window answers at once must be what dispatch() would have said.
TEST_F(CommandRouterTest, QuickAnswersAreTheFullPathsAnswersAndRefusalsStayRefusals) {
    const json db = {{"db", "sqlite:tarnwick.db"}};
    ASSERT_TRUE(run("plugin:sql|load", db).ok);
    const json read = {{"db", "sqlite:tarnwick.db"}, {"query", "SELECT 40 + 2 AS answer"}, {"values", json::array()}};
    ASSERT_TRUE(run("plugin:sql|select", read).ok);  // leaves a connection idle

    // The answered field says whether run_if_quick() returns an outcome at all, and a refusal
    // counts as one. The rows expecting false are those that load, change the schema or open
    // something.
    const struct {
        std::string command;
        json args;
        host::CommandOrigin origin;
        bool answered;
    } cases[] = {
        {"plugin:sql|select", read, {"main", true}, true},
        {"plugin:app|version", json::object(), {"main", true}, true},
        {"plugin:app|version", json::object(), {"main", false}, true},  // the refusal itself
        {"plugin:sql|select", read, {"other", true}, true},
        {"plugin:sql|execute", {{"db", "sqlite:tarnwick.db"}, {"query", "CREATE TABLE t (v)"}}, {"main", true}, false},
        {"plugin:sql|load", db, {"main", true}, false},
        {"plugin:opener|open_url", {{"url", "https://example.org"}}, {"main", true}, false},
    };
    for (const auto& c : cases) {
        const std::optional<host::CommandOutcome> quick = router_.run_if_quick(c.command, c.args, c.origin);
        ASSERT_EQ(quick.has_value(), c.answered) << c.command;
        if (!quick) continue;
        // The command now runs a second time, so a row marked as answered must give the same
        // result twice. Reads and refusals do; a CREATE TABLE would not.
        const host::CommandOutcome full = run(c.command, c.args, c.origin);
        EXPECT_EQ(quick->ok, full.ok) << c.command;
        EXPECT_EQ(quick->payload, full.payload) << c.command;
    }
}

TEST_F(CommandRouterTest, BadArgumentsComeBackAsOneLine) {
    struct Case {
        std::string command;
        json args;
    };
    // The rows cover a wrong value, a wrong type, a missing key and arguments that are no object:
    // directory 14 is accepted elsewhere, while 7 and the string "14" are not. The last row passes
    // no arguments and must fail on a fixture where no snapshot has been taken.
    const std::vector<Case> cases = {
        {"plugin:path|resolve_directory", {{"directory", 7}}},
        {"plugin:path|resolve_directory", {{"directory", "14"}}},
        {"plugin:path|resolve_directory", json::object()},
        {"plugin:path|join", {{"paths", "a/b"}}},
        {"plugin:path|join", {{"paths", {1, 2}}}},
        {"plugin:opener|open_url", {{"url", 5}}},
        {"plugin:sql|select", json::array()},
        {"plugin:sql|load", {{"db", "mysql:x"}}},
        {"plugin:evidence|digest", json::object()},
        {"plugin:snapshots|restore", {{"name", 5}}},
        {"plugin:snapshots|restore", {{"name", "../tarnwick.db"}}},
        {"plugin:recovery|restore_newest", json::object()},
    };
    for (const Case& c : cases) {
        const host::CommandOutcome outcome = run(c.command, c.args);
        EXPECT_FALSE(outcome.ok) << c.command << " " << c.args;
        EXPECT_FALSE(outcome.payload.empty());
        EXPECT_EQ(outcome.payload.find('\n'), std::string::npos) << outcome.payload;
    }
    // After the whole run of refusals the same router must still answer an ordinary command.
    EXPECT_TRUE(run("plugin:app|version").ok);
}

TEST_F(CommandRouterTest, DispatchRunsOffTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    // Carries the worker's thread id and the outcome back together, so the expectations run on the
    // test's own thread. get() blocks until the callback has set the value; a callback made
    // directly inside dispatch() would report the caller's id and fail the comparison.
    std::promise<std::pair<std::thread::id, host::CommandOutcome>> done;
    router_.dispatch("plugin:app|version", json::object(), {"main", true}, [&](host::CommandOutcome outcome) {
        done.set_value({std::this_thread::get_id(), std::move(outcome)});
    });
    auto [worker, outcome] = done.get_future().get();
    EXPECT_NE(worker, caller);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.payload, R"("1.8.0")");
}

}  // namespace
}  // namespace tessary::testing
