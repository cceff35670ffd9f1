// The bridge's commands as the page sees them: load, conversions, binding, errors.
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <fstream>
#include <thread>

#include "bridge_fixture.hpp"
#include "path_text.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Base for tests that need an open database and a table. Tests on plain BridgeTest call load()
// themselves or check what happens without it.
class DatabaseBridgeTest : public BridgeTest {
protected:
    void SetUp() override {
        // Has to come first, because execute() is refused until a database is loaded.
        load();
        // The columns differ in declared type, so a test picks a conversion by picking a column.
        // `id` is SQLite's rowid under another name, which makes it the last insert id. Rows that
        // leave out `u` do not collide, since UNIQUE lets NULL repeat.
        execute("CREATE TABLE sample (id INTEGER PRIMARY KEY, n INTEGER, r REAL, t TEXT, b BLOB, u TEXT UNIQUE)");
    }
};

TEST_F(BridgeTest, LoadCreatesTheDataDirectoryAndAWalDatabase) {
    // Without this, finding the directory afterwards would not prove that load() made it.
    ASSERT_FALSE(std::filesystem::exists(data_dir()));
    EXPECT_EQ(load(), kDb);
    EXPECT_TRUE(std::filesystem::is_regular_file(data_dir() / "tarnwick.db"));
    EXPECT_EQ(select("PRAGMA journal_mode"), json::parse(R"([{"journal_mode":"wal"}])"));
    // SQLite keeps this setting per connection and leaves it off by default, so 1 shows that the
    // bridge turns it on.
    EXPECT_EQ(select("PRAGMA foreign_keys"), json::parse(R"([{"foreign_keys":1}])"));
}

TEST_F(BridgeTest, LoadRefusesConnectionTextsThatAreNotSqliteFilesInTheDataDirectory) {
    // In order: no scheme, another scheme, the scheme in capitals, no file name, an absolute path,
    // a step out of the directory, and one hidden behind a subfolder. In the last, `a/..` cancels
    // out and the second `..` leaves the directory.
    for (const std::string text : {"tarnwick.db", "postgres:tarnwick.db", "SQLITE:tarnwick.db", "sqlite:",
                                   "sqlite:/tmp/elsewhere.db", "sqlite:../tarnwick.db", "sqlite:a/../../b.db"}) {
        EXPECT_EQ(error_of([&] { load(text); }), "invalid connection url: " + text) << text;
    }
    // A refusal must leave no file behind, neither in the data directory nor directly under temp_.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "tarnwick.db"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "tarnwick.db"));
}

TEST_F(BridgeTest, LoadReportsAMissingOrUncreatableDataDirectory) {
    storage::DatabaseBridge nowhere([] { return std::optional<std::filesystem::path>(); });
    EXPECT_EQ(error_of([&] { nowhere.load({{"db", kDb}}); }), "No App config path was found!");

    // A plain file where a parent folder is needed makes creating `data` fail whatever rights the
    // user has. The temporary stream closes at the end of the statement, so the file is there
    // before load() runs.
    std::ofstream(temp_ / "plain-file") << "x";
    storage::DatabaseBridge blocked([&] { return std::optional(temp_ / "plain-file" / "data"); });
    EXPECT_EQ(error_of([&] { blocked.load({{"db", kDb}}); }), "Couldn't create app config dir");
}

TEST_F(BridgeTest, CommandsBeforeLoadNameTheConnectionText) {
    const std::string expected = "database sqlite:tarnwick.db not loaded";
    EXPECT_EQ(error_of([&] { select("SELECT 1"); }), expected);
    EXPECT_EQ(error_of([&] { execute("SELECT 1"); }), expected);
    EXPECT_EQ(error_of([&] { bridge().close({{"db", kDb}}); }), expected);
}

TEST_F(BridgeTest, CloseThenSelectFailsUntilLoadedAgain) {
    load();
    execute("CREATE TABLE kept (v TEXT)");
    execute("INSERT INTO kept VALUES ($1)", {"still here"});
    EXPECT_EQ(bridge().close({{"db", kDb}}), "true");
    // A closed database gives another message than one never loaded, so the two states can be told
    // apart.
    EXPECT_EQ(error_of([&] { select("SELECT v FROM kept"); }), "attempted to acquire a connection on a closed pool");
    load();
    EXPECT_EQ(select("SELECT v FROM kept"), json::parse(R"([{"v":"still here"}])"));
    // Without a `db` key the open database is closed too, as the refused command below shows.
    EXPECT_EQ(bridge().close(json::object()), "true");
    EXPECT_EQ(error_of([&] { execute("SELECT 1"); }), "attempted to acquire a connection on a closed pool");
}

TEST_F(BridgeTest, CloseFoldsTheWriteAheadLogIntoTheFile) {
    load();
    execute("CREATE TABLE kept (v TEXT)");
    execute("INSERT INTO kept VALUES ('folded')");
    bridge().close(json::object());
    const auto wal = data_dir() / "tarnwick.db-wal";
    // SQLite normally deletes the log when the last connection closes. An empty one left behind is
    // accepted as well, since either way the rows are in the main file.
    EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
}

TEST_F(DatabaseBridgeTest, SelectConvertsEachStorageClass) {
    // The blob holds 0 and 255 so that a reader stopping at a zero byte, or treating bytes as
    // signed, would show up: the expected list is 0, 255, 16.
    execute("INSERT INTO sample (id, n, r, t, b) VALUES (1, 42, 2.5, 'text', x'00ff10')");
    execute("INSERT INTO sample (id) VALUES (2)");
    const json rows = select("SELECT id, n, r, t, b, n AS alias FROM sample ORDER BY id");
    EXPECT_EQ(rows, json::parse(R"([
        {"id":1,"n":42,"r":2.5,"t":"text","b":[0,255,16],"alias":42},
        {"id":2,"n":null,"r":null,"t":null,"b":null,"alias":null}])"));
    // The json library finds 42 and 42.0 equal, so the comparison above cannot tell an integer
    // from a real. These checks can.
    EXPECT_TRUE(rows[0]["n"].is_number_integer());
    EXPECT_TRUE(rows[0]["r"].is_number_float());
}

TEST_F(DatabaseBridgeTest, RecordKeysFollowColumnOrderAndARepeatedNameKeepsTheLaterValue) {
    // Compared as text, because parsing would merge a repeated key and hide it. The third column
    // overwrites the value of the first but keeps its place, so 1, 2, 3 come out as a=3, b=2.
    EXPECT_EQ(bridge().select({{"db", kDb}, {"query", "SELECT 1 AS a, 2 AS b, 3 AS a"}, {"values", json::array()}}),
              R"([{"a":3,"b":2}])");
}

TEST_F(DatabaseBridgeTest, BindingFollowsTheValueAndStorageFollowsTheColumnAffinity) {
    struct Case {
        const char* name;
        json value;
        const char* column;
        json stored;
        const char* type;
    };
    // Numbers are bound as reals and the column then decides: 2024 goes in as 2024.0, which
    // INTEGER turns back into 2024 and TEXT stores as "2024.0". 2.5 has no exact integer form, so
    // it stays real even in INTEGER. Booleans, lists and records are bound as their JSON text. The
    // huge integer is above the signed 64-bit range and survives as a real.
    const std::vector<Case> cases = {
        {"integral number into INTEGER", 2024, "n", 2024, "integer"},
        {"integral number into TEXT", 2024, "t", "2024.0", "text"},
        {"fraction into INTEGER", 2.5, "n", 2.5, "real"},
        {"number into REAL", 7, "r", 7.0, "real"},
        {"true", true, "t", "true", "text"},
        {"false", false, "t", "false", "text"},
        {"list", json::parse(R"([1,"a"])"), "t", R"([1,"a"])", "text"},
        {"record", json::parse(R"({"k":null})"), "t", R"({"k":null})", "text"},
        {"null", nullptr, "t", nullptr, "null"},
        {"string into INTEGER stays numeric", "12", "n", 12, "integer"},
        {"unicode text", "caf\u00e9 \u2014 \U0001F600", "t", "caf\u00e9 \u2014 \U0001F600", "text"},
        {"huge integer", 18446744073709551615ULL, "r", 18446744073709551615.0, "real"},
    };
    for (const Case& c : cases) {
        // Each case inserts id 1 again and reads row 0, so the row of the case before has to go.
        execute("DELETE FROM sample");
        // A parameter cannot stand for a column name, so the name is joined into the text. The
        // explicit array keeps a list value whole: [1,"a"] must arrive as one parameter, not as
        // two.
        execute(std::string("INSERT INTO sample (id, ") + c.column + ") VALUES (1, $1)", json::array({c.value}));
        const json row = select(std::string("SELECT ") + c.column + " AS v, typeof(" + c.column + ") AS type FROM sample")[0];
        EXPECT_EQ(row["v"], c.stored) << c.name;
        // The storage class is checked on its own, since json equality would let 2024.0 pass for
        // 2024.
        EXPECT_EQ(row["type"], c.type) << c.name;
    }
}

TEST_F(DatabaseBridgeTest, ParameterForms) {
    // `$N` goes by its number. SQLite itself treats `$2` as a name and gives it the next free
    // slot, here slot 1, so binding the values slot by slot would put "one" into x.
    EXPECT_EQ(select("SELECT $2 AS x, $2 AS y, $1 AS z", {"one", "two"}), json::parse(R"([{"x":"two","y":"two","z":"one"}])"));
    EXPECT_EQ(select("SELECT ? AS x, ? AS y", {"one", "two"}), json::parse(R"([{"x":"one","y":"two"}])"));
    EXPECT_EQ(select("SELECT ?2 AS x, ?1 AS y", {"one", "two"}), json::parse(R"([{"x":"two","y":"one"}])"));
    // Surplus values are ignored, while a missing one is an error.
    EXPECT_EQ(select("SELECT 1 AS x", {"unused"}), json::parse(R"([{"x":1}])"));
}

TEST_F(DatabaseBridgeTest, RefusedParameterFormsNameTheParameter) {
    // The values come as a list, so a name has nothing to match. `$1x` begins like a numbered
    // parameter but is a name too.
    for (const std::string form : {":name", "@name", "$name", "$1x"}) {
        const std::string error = error_of([&] { select("SELECT " + form + " AS x", {"v"}); });
        EXPECT_NE(error.find(form), std::string::npos) << error;
    }
    EXPECT_NE(error_of([&] { select("SELECT $3 AS x", {"a", "b"}); }).find("$3"), std::string::npos);
}

TEST_F(DatabaseBridgeTest, ExecuteReportsItsOwnRowsAndTheLastInsertId) {
    // The reply is the row count followed by the last insert id: two rows, the later with id 9.
    EXPECT_EQ(execute("INSERT INTO sample (id, n) VALUES (7, 1), (9, 1)"), json::parse("[2,9]"));
    // SQLite's last insert id is not touched by UPDATE or DELETE, so 9 stays in the replies that
    // follow.
    EXPECT_EQ(execute("UPDATE sample SET n = 2 WHERE n = 1"), json::parse("[2,9]"));
    EXPECT_EQ(execute("DELETE FROM sample WHERE id = $1", {7}), json::parse("[1,9]"));
    EXPECT_EQ(execute("DELETE FROM sample WHERE id = $1", {7})[0], 0);
}

TEST_F(DatabaseBridgeTest, MixedParameterFormsBindWhatTheCallerWroteOrAreRefused) {
    struct Case {
        const char* query;
        json values;
        json rows;  // null when refused
    };
    // SQLite puts `?N` in slot N and a new `$N` in the slot after the highest so far. In `$2, ?2`
    // these are slots 1 and 2, and both can be given "two". In `$3, ?1` both land in slot 1 but
    // ask for different values, which no binding can satisfy, so the query is refused. The same
    // number in both forms may share a slot, as in `$1, ?1`. A `?1` inside a string, a comment or
    // a quoted name is no parameter and must not count as a conflict.
    const std::vector<Case> cases = {
        {"SELECT ?1 AS a, $2 AS b", {"one", "two"}, json::parse(R"([{"a":"one","b":"two"}])")},
        {"SELECT $1 AS a, ?1 AS b", {"one", "two"}, json::parse(R"([{"a":"one","b":"one"}])")},
        {"SELECT $2 AS a, ?2 AS b", {"one", "two"}, json::parse(R"([{"a":"two","b":"two"}])")},
        {"SELECT $3 AS a, ?1 AS b", {"one", "two", "three"}, nullptr},
        {"SELECT $2 AS a, $2 AS b, ?1 AS c", {1, "two"}, nullptr},
        {"SELECT $2 AS a, '?1' AS b", {"one", "two"}, json::parse(R"([{"a":"two","b":"?1"}])")},
        {"SELECT $2 AS a -- ?1\n, 3 AS b", {"one", "two"}, json::parse(R"([{"a":"two","b":3}])")},
        {"SELECT $2 AS a /* ?1 */, \"?1\" AS b FROM (SELECT 5 AS \"?1\")", {"one", "two"},
         json::parse(R"([{"a":"two","b":5}])")},
    };
    for (const Case& c : cases) {
        if (c.rows.is_null()) {
            const std::string error = error_of([&] { select(c.query, c.values); });
            EXPECT_NE(error.find("SQL parameter ?"), std::string::npos) << c.query << ": " << error;
        } else {
            EXPECT_EQ(select(c.query, c.values), c.rows) << c.query;
        }
    }
}

TEST_F(DatabaseBridgeTest, AMissingValueIsNamedAsWritten) {
    // 40000 is above SQLite's default limit for parameter numbers, yet the reply speaks of the
    // missing value and not of that limit.
    EXPECT_EQ(error_of([&] { select("SELECT ?40000 AS x", {1}); }),
              "no value given for SQL parameter ?40000 (1 values)");
    // The first `?` takes the one value there is. The second has no number, so the message can
    // show just the mark and the count.
    EXPECT_EQ(error_of([&] { select("SELECT ? AS x, ? AS y", {1}); }), "no value given for SQL parameter ? (1 values)");
}

TEST_F(DatabaseBridgeTest, SqlTextWithANulByteIsRefusedAndRunsNothing) {
    // The lengths are spelled out because a string built from a plain literal ends at the first
    // NUL. "SELECT 1" has 8 characters, so 9 takes in the NUL after it.
    for (const std::string& query : {std::string("SELECT 1\0", 9), std::string("\0", 1),
                                    std::string("INSERT INTO sample (id) VALUES (1);\0DELETE FROM sample", 55)}) {
        EXPECT_NE(error_of([&] { execute(query); }).find("NUL byte"), std::string::npos);
        EXPECT_NE(error_of([&] { select(query); }).find("NUL byte"), std::string::npos);
    }
    // The INSERT in front of the NUL did not run either, so the whole text is refused before its
    // first statement starts.
    EXPECT_EQ(select("SELECT count(*) AS n FROM sample"), json::parse(R"([{"n":0}])"));
}

TEST_F(DatabaseBridgeTest, RowsAffectedCountsOnlyWhatTheStatementItselfChanged) {
    execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    execute("CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id) ON DELETE CASCADE)");
    execute("INSERT INTO sample (id, n) VALUES (1, 1), (2, 1), (3, 1)");
    struct Case {
        const char* query;
        long long rows;
    };
    // SQLite's change counter keeps its value across statements that change no rows. After the
    // three inserts above, `SELECT 1` would still read 3 from it, but has to report 0. A script
    // reports the sum of its statements: 3 for the UPDATE and nothing for the SELECT and the
    // CREATE.
    const std::vector<Case> cases = {
        {"SELECT 1", 0},
        {"CREATE TABLE other (x)", 0},
        {"UPDATE sample SET n = 2 WHERE id = 99", 0},
        {"PRAGMA user_version", 0},
        {"INSERT INTO parent (id) VALUES (1), (2)", 2},
        {"INSERT INTO child (parent_id) VALUES (1), (1), (1)", 3},
        {"DELETE FROM parent WHERE id = 1", 1},  // the three children go by cascade, uncounted
        {"UPDATE sample SET n = 5; SELECT 1; CREATE TABLE third (x)", 3},
        {"DROP TABLE other", 0},
    };
    // The cases share one database and depend on their order: the parent rows come before the
    // children, the children before the cascade, and `other` is created before it is dropped.
    for (const Case& c : cases) EXPECT_EQ(execute(c.query)[0], c.rows) << c.query;
    // Shows that the cascade did run, so the 1 reported for the parent leaves out three real
    // deletions.
    EXPECT_EQ(select("SELECT count(*) AS n FROM child"), json::parse(R"([{"n":0}])"));
}

TEST_F(BridgeTest, AFreshLoadReportsNoRowsForASelect) {
    load();
    // Whatever load() itself runs on a new connection must not show up in the count of the first
    // command.
    EXPECT_EQ(execute("SELECT 1")[0], 0);
}

TEST_F(DatabaseBridgeTest, ATransactionLeftOpenIsRolledBackAndReportedSoNoLockOrLostWriteRemains) {
    // Three ways to leave a transaction open: BEGIN with a write pending, BEGIN IMMEDIATE holding
    // the write lock without having written, and SAVEPOINT, which starts a transaction when none
    // is open.
    for (const std::string query : {"BEGIN; INSERT INTO sample (id) VALUES (1)", "BEGIN IMMEDIATE",
                                    "SAVEPOINT s; INSERT INTO sample (id) VALUES (2)"}) {
        EXPECT_NE(error_of([&] { execute(query); }).find("rolled back"), std::string::npos) << query;
    }
    // select() runs scripts too, so it has to clean up in the same way.
    EXPECT_NE(error_of([&] { select("BEGIN; SELECT 1"); }).find("rolled back"), std::string::npos);
    // Every connection can write at once, and nothing reported as failed was kept.
    std::vector<std::thread> writers;
    std::atomic<int> failures = 0;
    for (int i = 0; i < 4; ++i) {
        // Were a pooled connection still inside one of the transactions above, its lock would make
        // these inserts fail.
        writers.emplace_back([&, i] {
            try {
                execute("INSERT INTO sample (id) VALUES ($1)", {100 + i});
            } catch (...) {
                // An exception leaving a thread's function would end the whole test program, so it
                // is counted instead.
                ++failures;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);
    // Ids 1 and 2 from the failed scripts must be missing. The inner query sorts, so the joined
    // text does not depend on which thread wrote first.
    EXPECT_EQ(select("SELECT group_concat(id) AS ids FROM (SELECT id FROM sample ORDER BY id)"),
              json::parse(R"([{"ids":"100,101,102,103"}])"));
    // A transaction opened and closed within one command is the caller's own business.
    EXPECT_EQ(execute("BEGIN; INSERT INTO sample (id) VALUES (5); COMMIT")[0], 1);
}

TEST_F(DatabaseBridgeTest, AScriptWhoseStatementFailsInsideItsTransactionKeepsNothingAndSaysOnlyWhy) {
    // The second insert breaks the UNIQUE column: the first must go too, and
    // the connection must not come back to the pool inside the transaction.
    ::testing::internal::CaptureStderr();
    // The script stops at the failing insert and never reaches its COMMIT, so ending the
    // transaction is left to the bridge.
    const std::string error = error_of([&] {
        execute("BEGIN IMMEDIATE; INSERT INTO sample (id, u) VALUES (1, 'a'); INSERT INTO sample (id, u) VALUES (2, 'a'); "
                "COMMIT");
    });
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("UNIQUE constraint failed"), std::string::npos) << error;
    // The caller already has the cause, so the rollback that follows a failed statement is not
    // reported a second time on the error stream.
    EXPECT_EQ(logged, "");
    EXPECT_EQ(select("SELECT count(*) AS n FROM sample"), json::parse(R"([{"n":0}])"));
    // Reusing 'a' works because the row that held it was rolled back, and the write goes through
    // because no transaction was left open.
    EXPECT_EQ(execute("INSERT INTO sample (id, u) VALUES (3, 'a')")[0], 1);
}

TEST_F(DatabaseBridgeTest, LoadingAgainWhileCommandsRunLosesNoCommand) {
    execute("INSERT INTO sample (id, n) VALUES (1, 0)");
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::vector<std::string> errors;
    std::mutex errors_mutex;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            while (!stop) {
                const std::string error = error_of([&] {
                    // Workers 0 and 2 read while 1 and 3 write, so a reload meets both kinds of
                    // command.
                    if (w % 2 == 0) {
                        select("SELECT n FROM sample WHERE id = 1");
                    } else {
                        execute("UPDATE sample SET n = n + 1 WHERE id = 1");
                    }
                });
                // error_of() gives an empty text when nothing was thrown.
                if (!error.empty()) {
                    std::lock_guard lock(errors_mutex);
                    errors.push_back(error);
                }
                // Failed commands count too; otherwise the loop below could wait forever once
                // commands began to fail.
                ++done;
            }
        });
    }
    for (int i = 0; i < 8; ++i) {
        load();
        // Each reload waits for four more commands to finish before the next. This keeps the
        // reloads spread among running commands, where eight in a row could be over before the
        // workers had started.
        const int seen = done;
        while (done < seen + 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    // Once the threads have ended, `errors` can be read without its mutex.
    for (auto& worker : workers) worker.join();
    // The message is put together on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.size() << " failed, first: " << errors.front();
}

TEST_F(BridgeTest, EveryLoadPutsTheFileInWriteAheadLogMode) {
    // A run killed after creating the file and before switching its journal.
    std::filesystem::create_directories(data_dir());
    // SQLite takes a file of zero bytes for a valid, empty database, so load() finds the file
    // present but not yet in WAL mode.
    std::ofstream(data_dir() / "tarnwick.db").close();
    ASSERT_EQ(std::filesystem::file_size(data_dir() / "tarnwick.db"), 0u);
    load();
    EXPECT_EQ(select("PRAGMA journal_mode"), json::parse(R"([{"journal_mode":"wal"}])"));
    bridge().close(json::object());
    // Read through a plain connection without the bridge's settings. The mode then comes from the
    // file itself, where SQLite records WAL for good, and not from anything the bridge sets on
    // opening.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(storage::path_text(data_dir() / "tarnwick.db").c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone after finalize, so it is compared first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(DatabaseBridgeTest, DatabaseErrorsCarryTheExtendedCodeAndSqliteMessage) {
    execute("INSERT INTO sample (id, u) VALUES (1, 'same')");
    struct Case {
        std::string query;
        std::string error;
    };
    // An extended code holds the general one in its low byte: 2067 is 8 * 256 + 19 and 1555 is 6 *
    // 256 + 19. Both are constraint failures (19), and the upper part tells a UNIQUE column from a
    // primary key.
    const std::vector<Case> cases = {
        {"INSERT INTO sample (id, u) VALUES (2, 'same')",
         "error returned from database: (code: 2067) UNIQUE constraint failed: sample.u"},
        {"INSERT INTO sample (id) VALUES (1)",
         "error returned from database: (code: 1555) UNIQUE constraint failed: sample.id"},
        {"SELEC 1", "error returned from database: (code: 1) near \"SELEC\": syntax error"},
        {"SELECT * FROM missing_table", "error returned from database: (code: 1) no such table: missing_table"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { execute(c.query); }), c.error) << c.query;
        EXPECT_EQ(error_of([&] { select(c.query); }), c.error) << c.query;
    }
    EXPECT_EQ(select("SELECT count(*) AS n FROM sample"), json::parse(R"([{"n":1}])"));
}

TEST_F(DatabaseBridgeTest, BadArgumentsFailWithOneLineAndTheNextCommandWorks) {
    // In order: two texts that are no object, `db` missing, `db` not a string, `query` missing,
    // `query` not a string, and `values` that are no list.
    const std::vector<json> bad = {
        json::parse("null"),
        json::parse("[]"),
        json::parse(R"({"query":"SELECT 1","values":[]})"),
        json::parse(R"({"db":5,"query":"SELECT 1","values":[]})"),
        json::parse(R"({"db":"sqlite:tarnwick.db","values":[]})"),
        json::parse(R"({"db":"sqlite:tarnwick.db","query":["SELECT 1"],"values":[]})"),
        json::parse(R"({"db":"sqlite:tarnwick.db","query":"SELECT 1","values":{"a":1}})"),
        json::parse(R"({"db":"sqlite:tarnwick.db","query":"SELECT 1","values":"x"})"),
    };
    for (const json& args : bad) {
        // Both commands have the same signature, so one loop over member pointers gives each the
        // same arguments.
        for (const auto& command : {&storage::DatabaseBridge::select, &storage::DatabaseBridge::execute}) {
            const std::string error = error_of([&] { (bridge().*command)(args); });
            EXPECT_FALSE(error.empty()) << args;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
    EXPECT_FALSE(error_of([&] { bridge().load(json::parse(R"({"db":null})")); }).empty());
    EXPECT_EQ(select("SELECT 1 AS ok"), json::parse(R"([{"ok":1}])"));
}

TEST_F(DatabaseBridgeTest, ValuesMayBeLeftOut) {
    EXPECT_EQ(bridge().select({{"db", kDb}, {"query", "SELECT 1 AS x"}}), R"([{"x":1}])");
}

TEST_F(DatabaseBridgeTest, HugeValuesRoundTrip) {
    const std::string big(8 * 1024 * 1024, 'x');
    execute("INSERT INTO sample (id, t, r) VALUES (1, $1, $2)", {big, 1e308});
    const json row = select("SELECT t, r, length(t) AS len FROM sample")[0];
    // length() counts characters, which equals the byte count here because 'x' takes one byte in
    // UTF-8.
    EXPECT_EQ(row["len"], big.size());
    EXPECT_EQ(row["t"].get<std::string>(), big);
    EXPECT_EQ(row["r"], 1e308);
}

TEST_F(DatabaseBridgeTest, TextIsAlwaysValidJson) {
    // ff can never occur in UTF-8, 41 is "A", and c3 opens a two-byte character that is cut off.
    // Each broken byte is replaced by U+FFFD and the "A" between them is kept. The second column
    // holds a newline, a quote, a backslash and a control character, all of which JSON must
    // escape.
    const std::string out = bridge().select(
        {{"db", kDb}, {"query", "SELECT CAST(x'ff41c3' AS TEXT) AS bad, char(10, 34, 92, 1) AS escaped"}});
    const json row = json::parse(out)[0];
    // The literal is split because a hex escape takes in every hex digit after it: "\xBDA" would
    // be read as one number.
    EXPECT_EQ(row["bad"], "\xEF\xBF\xBD" "A" "\xEF\xBF\xBD");
    EXPECT_EQ(row["escaped"], "\n\"\\\x01");
}

TEST_F(DatabaseBridgeTest, NonFiniteRealsBecomeNull) {
    // 1e999 is too large for a double and becomes infinity, which JSON cannot express.
    EXPECT_EQ(bridge().select({{"db", kDb}, {"query", "SELECT 1e999 AS inf"}}), R"([{"inf":null}])");
}

TEST_F(DatabaseBridgeTest, AScriptRunsEveryStatement) {
    // Every statement gets the same list of values, so `$1` is 10 in both. The counts add up to 2,
    // and the closing semicolon does not start another statement.
    EXPECT_EQ(execute("INSERT INTO sample (id) VALUES ($1); INSERT INTO sample (id) VALUES ($1 + 1);", {10})[0], 2);
    EXPECT_EQ(select("SELECT id FROM sample ORDER BY id"), json::parse(R"([{"id":10},{"id":11}])"));
}

TEST_F(DatabaseBridgeTest, ManyCommandsAtOnceAllComplete) {
    constexpr int kThreads = 16;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                try {
                    // Ids cannot clash as long as kEach stays below 1000: thread 3 uses 3000 to
                    // 3024.
                    execute("INSERT INTO sample (id, n) VALUES ($1, $2)", {t * 1000 + i, t});
                    select("SELECT count(*) AS c FROM sample WHERE n = $1", {t});
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(select("SELECT count(*) AS c FROM sample")[0]["c"], kThreads * kEach);
}

// The window's shortcut: answered on the caller's thread only when that is
// safe and quick; anything else is left to select(), which then answers.
TEST_F(DatabaseBridgeTest, AQuickSelectAnswersOnlyPlainReadsAndLeavesTheRestToTheFullPath) {
    execute("INSERT INTO sample (id, n, t) VALUES (1, 7, 'seven')");
    const auto quick = [&](const std::string& query, json values = json::array()) {
        return bridge().select_if_quick({{"db", kDb}, {"query", query}, {"values", std::move(values)}},
                                        std::chrono::milliseconds(200));
    };
    // A connection must be idle in the pool; the first select leaves one there.
    select("SELECT 1");
    // A closing semicolon and spaces still make this a single statement.
    const std::optional<std::string> read = quick("SELECT id, t FROM sample WHERE n = $1;  ", {7});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(json::parse(*read), select("SELECT id, t FROM sample WHERE n = $1", {7}));

    // The first item returns rows as a read does but also writes. SQLite itself classes a plain
    // BEGIN as read-only, so that property alone would not keep it out. The two faulty queries
    // give no answer instead of an error, which leaves the reporting to select().
    const struct {
        const char* why;
        std::string query;
    } left_alone[] = {
        {"a write", "INSERT INTO sample (id, n) VALUES (2, 8) RETURNING id"},
        {"two statements", "SELECT 1; SELECT 2"},
        {"a transaction", "BEGIN"},
        {"a syntax error", "SELEC 1"},
        {"a missing table", "SELECT * FROM nowhere"},
    };
    for (const auto& item : left_alone) EXPECT_FALSE(quick(item.query).has_value()) << item.why;
    // The INSERT was turned away before it ran, so the caller can pass it to the full path without
    // writing twice.
    EXPECT_EQ(select("SELECT count(*) AS c FROM sample")[0]["c"], 1);

    // A database that is not loaded, and below it a missing query, also give an empty result and
    // do not throw.
    EXPECT_FALSE(bridge()
                     .select_if_quick({{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}, std::chrono::milliseconds(200))
                     .has_value());
    EXPECT_FALSE(bridge().select_if_quick({{"db", kDb}}, std::chrono::milliseconds(200)).has_value());
}

TEST_F(DatabaseBridgeTest, AQuickSelectOverItsBudgetStopsAndTheConnectionKeepsItsSettings) {
    select("SELECT 1");
    const std::string slow =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000000) SELECT count(*) AS c FROM n";
    const auto started = std::chrono::steady_clock::now();
    // Counting to a hundred million takes far longer than 5 ms, so the budget runs out in the
    // middle of the query.
    EXPECT_FALSE(bridge().select_if_quick({{"db", kDb}, {"query", slow}}, std::chrono::milliseconds(5)).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));  // stopped, not run to the end
    // Once found slow, it is not tried again, however generous the budget.
    EXPECT_FALSE(bridge().select_if_quick({{"db", kDb}, {"query", slow}}, std::chrono::seconds(60)).has_value());
    // The same connection answers normally afterwards, and waits for a lock
    // held elsewhere again: a write started under it goes through once it is let go.
    EXPECT_EQ(select("SELECT count(*) AS c FROM sample")[0]["c"], 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storage::path_text(data_dir() / "tarnwick.db").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // hold nobody up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letting_go([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    // Succeeds only if the connection waits out the 200 ms. A busy time-out still shortened by the
    // quick path would make it fail as locked.
    const std::string failure = error_of([&] { execute("INSERT INTO sample (id, n) VALUES (9, 9)"); });
    // The thread uses `other`, so it has to end before that connection is closed.
    letting_go.join();
    EXPECT_EQ(failure, "");
    sqlite3_close(other);
}

class ShortBusyTimeoutTest : public BridgeTest {
protected:
    // Short enough that a test which expects a lock error gets it quickly.
    ShortBusyTimeoutTest() : BridgeTest(storage::PoolSettings{.busy_timeout = std::chrono::milliseconds(50)}) {}
};

TEST_F(ShortBusyTimeoutTest, AWriteLockHeldElsewhereSurfacesAsDatabaseIsLocked) {
    load();
    execute("CREATE TABLE t (v INTEGER)");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storage::path_text(data_dir() / "tarnwick.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Nobody lets go of the lock during this call, so the 50 ms run out and SQLite's busy error
    // (5) reaches the caller.
    EXPECT_EQ(error_of([&] { execute("INSERT INTO t VALUES (1)"); }),
              "error returned from database: (code: 5) database is locked");
    EXPECT_EQ(select("SELECT count(*) AS c FROM t")[0]["c"], 0);  // readers go on under WAL
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Succeeds once the other connection has rolled back, so the failed attempt did no lasting
    // harm to the pool.
    EXPECT_EQ(execute("INSERT INTO t VALUES (1)")[0], 1);
}

// The cause of "database is locked" in LoadingAgainWhileCommandsRunLosesNoCommand
// on a busy machine: commands of the bridge met each other's writes only in
// SQLite's busy handler, which sleeps and tries again with no order, and a
// command could lose every try until its time-out. They take turns instead:
// a write waits for the one before it however long that takes, and only a
// lock held by another process meets the busy time-out.
TEST_F(ShortBusyTimeoutTest, CommandsOfTheBridgeWriteInTurnHoweverLongTheOneBeforeTakes) {
    load();
    execute("CREATE TABLE t (v TEXT)");
    // Holds the write lock many times longer than the 50 ms busy time-out.
    std::thread slow([&] {
        // The count over three million generated rows is there to pass time between the insert and
        // the COMMIT, with the write lock held throughout.
        execute(
            "BEGIN IMMEDIATE; INSERT INTO t VALUES ('first');"
            "SELECT count(*) FROM (WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000000)"
            " SELECT i FROM c); COMMIT");
    });
    // Until the slow command holds the lock: another connection then cannot take it.
    sqlite3* probe = nullptr;
    ASSERT_EQ(sqlite3_open(storage::path_text(data_dir() / "tarnwick.db").c_str(), &probe), SQLITE_OK);
    // The probe has no busy time-out, so it fails at once when the lock is taken. While it does
    // get the lock, it gives it back and pauses, which leaves the slow command room to take it.
    while (sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_close(probe);

    // Must wait for the slow command well beyond 50 ms. If it relied on the busy time-out it would
    // fail as locked.
    EXPECT_EQ(error_of([&] { execute("INSERT INTO t VALUES ('second')"); }), "");
    slow.join();
    // The rowids follow the order of writing, so this also shows that the second command wrote
    // after the first.
    EXPECT_EQ(select("SELECT v FROM t ORDER BY rowid"), json::parse(R"([{"v":"first"},{"v":"second"}])"));
}

}  // namespace
}  // namespace tessary::testing
