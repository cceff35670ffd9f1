// The bridge's write of several statements: all kept, or none.
#include "bridge_fixture.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Each test sends the bridge a list of statements through transaction(), then reads items() and
// total() to see what was kept. Both tables are read because undoing the work in one says nothing
// about the other.
class BridgeTransactionTest : public BridgeTest {
protected:
    void SetUp() override {
        load();
        // The key and the CHECK give the tests two ways for a well-formed statement to fail while
        // it runs: a repeated id and a negative n.
        execute("CREATE TABLE item (id TEXT PRIMARY KEY, n INTEGER NOT NULL CHECK (n >= 0))");
        execute("CREATE TABLE tally (name TEXT PRIMARY KEY, total INTEGER NOT NULL)");
        // This one row must exist: total() reads row 0, and an UPDATE of tally counts as one
        // change only because there is a row to hit.
        execute("INSERT INTO tally VALUES ('items', 0)");
    }

    // The bridge answers with JSON text. Parsing it here lets the tests compare values, so the
    // order of keys in the answer does not matter.
    json transaction(json statements) {
        return json::parse(bridge().transaction({{"db", kDb}, {"statements", std::move(statements)}}));
    }

    json items() { return select("SELECT id, n FROM item ORDER BY id"); }
    json total() { return select("SELECT total FROM tally")[0]["total"]; }

    // The nested pairs build a JSON object. Because values defaults to an empty array, the key is
    // present even for a statement without placeholders.
    static json statement(const std::string& query, json values = json::array()) {
        return {{"query", query}, {"values", std::move(values)}};
    }
};

TEST_F(BridgeTransactionTest, KeepsEveryStatementAndReportsEach) {
    const json outcome = transaction({statement("INSERT INTO item VALUES ($1, $2)", {"a", 1}),
                                      statement("INSERT INTO item VALUES ($1, $2)", {"b", 2}),
                                      statement("UPDATE tally SET total = total + $1", {2})});
    EXPECT_EQ(outcome["committed"], true);
    // Each pair holds the rows changed, then the last inserted rowid. The UPDATE inserts nothing,
    // so it repeats the 2 left by the insert of 'b'.
    EXPECT_EQ(outcome["results"], json::parse("[[1,1],[1,2],[1,2]]"));
    EXPECT_EQ(items(), json::parse(R"([{"id":"a","n":1},{"id":"b","n":2}])"));
    EXPECT_EQ(total(), 2);
}

TEST_F(BridgeTransactionTest, AFailingStatementKeepsNothingBeforeIt) {
    struct Case {
        const char* name;
        json statements;
        // Empty where a case asks only that some error is raised, whatever its text.
        std::string error;
    };
    // Every case opens with an insert of 'a' that succeeds on its own, so items() would return
    // that row if the earlier work were not undone.
    const std::vector<Case> cases = {
        {"a check refused",
         {statement("INSERT INTO item VALUES ('a', 1)"), statement("UPDATE tally SET total = 1"),
          statement("INSERT INTO item VALUES ('b', -1)")},
         "CHECK constraint failed: n >= 0"},
        {"a duplicate key",
         {statement("INSERT INTO item VALUES ('a', 1)"), statement("INSERT INTO item VALUES ('a', 2)")},
         "UNIQUE constraint failed: item.id"},
        {"too few values", {statement("INSERT INTO item VALUES ('a', 1)"), statement("INSERT INTO item VALUES ($1, $2)", {"b"})}, ""},
        {"a statement the database cannot read",
         {statement("INSERT INTO item VALUES ('a', 1)"), statement("INSERT INTO nowhere VALUES (1)")},
         "no such table: nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = error_of([&] { transaction(c.statements); });
        EXPECT_FALSE(error.empty());
        if (!c.error.empty()) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        EXPECT_EQ(items(), json::array());
        EXPECT_EQ(total(), 0);
    }
    // The connection is fit for the next command: no transaction was left open.
    EXPECT_EQ(transaction({statement("INSERT INTO item VALUES ('c', 3)")})["committed"], true);
    EXPECT_EQ(items(), json::parse(R"([{"id":"c","n":3}])"));
}

TEST_F(BridgeTransactionTest, AnUnmetExpectationKeepsNothingAndSaysWhich) {
    execute("INSERT INTO item VALUES ('a', 1)");
    // An unmet expectation comes back as an outcome, not as an error. The first update changes one
    // row, as expected. The second asks for n = 7 while the row holds 1, so it changes 0 rows;
    // "unmet" is its zero-based index, 1, and total returns from 5 to 0.
    const json outcome = transaction({
        {{"query", "UPDATE tally SET total = 5"}, {"expectChanges", 1}},
        {{"query", "UPDATE item SET n = 2 WHERE id = $1 AND n = $2"}, {"values", {"a", 7}}, {"expectChanges", 1}},
        {{"query", "INSERT INTO item VALUES ('z', 9)"}},
    });
    EXPECT_EQ(outcome, json::parse(R"({"committed":false,"unmet":1,"changes":0})"));
    EXPECT_EQ(items(), json::parse(R"([{"id":"a","n":1}])"));
    EXPECT_EQ(total(), 0);

    // Here the guard n = 1 matches the row. An expectChanges of 0 is met by the delete that finds
    // nothing, so it does not stop the commit.
    const json kept = transaction({
        {{"query", "UPDATE item SET n = 2 WHERE id = $1 AND n = $2"}, {"values", {"a", 1}}, {"expectChanges", 1}},
        {{"query", "DELETE FROM item WHERE id = 'none'"}, {"expectChanges", 0}},
    });
    EXPECT_EQ(kept["committed"], true);
    EXPECT_EQ(items(), json::parse(R"([{"id":"a","n":2}])"));
}

TEST_F(BridgeTransactionTest, RefusesWhatWouldSplitTheTransactionOrIsNotOneStatement) {
    // Leading spaces, either style of comment and lower case must not hide the keyword. Text that
    // starts with an UPDATE and goes on to a second statement gets the other refusal, even when
    // that second statement is COMMIT, and blank text counts as no statement at all.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"COMMIT", "may not begin or end one"},
        {"  -- a comment first\n commit", "may not begin or end one"},
        {"/* x */ END TRANSACTION", "may not begin or end one"},
        {"ROLLBACK", "may not begin or end one"},
        {"BEGIN", "may not begin or end one"},
        {"SAVEPOINT s", "may not begin or end one"},
        {"RELEASE s", "may not begin or end one"},
        {"UPDATE tally SET total = 1; COMMIT", "must be exactly one statement"},
        {"UPDATE tally SET total = 1; INSERT INTO item VALUES ('q', 1)", "must be exactly one statement"},
        {"   ", "must be exactly one statement"},
    };
    for (const auto& [query, refusal] : cases) {
        SCOPED_TRACE(query);
        // The valid insert goes first, so an empty item table afterwards shows that refusing the
        // second statement also keeps nothing of the first.
        const std::string error =
            error_of([&] { transaction({statement("INSERT INTO item VALUES ('a', 1)"), statement(query)}); });
        EXPECT_NE(error.find(refusal), std::string::npos) << error;
        EXPECT_EQ(items(), json::array());
        EXPECT_EQ(total(), 0);
    }
    // A trailing semicolon or comment is still one statement.
    EXPECT_EQ(transaction({statement("UPDATE tally SET total = 3; -- done\n")})["committed"], true);
    EXPECT_EQ(total(), 3);
}

TEST_F(BridgeTransactionTest, RefusesMalformedArguments) {
    // Apart from the empty object, each entry breaks a single rule. The extra braces around a
    // statement make a one-element array, so the refusal concerns the statement and not the list.
    const std::vector<json> cases = {
        json::object(),
        {{"db", kDb}},
        {{"db", kDb}, {"statements", json::array()}},
        {{"db", kDb}, {"statements", "UPDATE tally SET total = 1"}},
        {{"db", kDb}, {"statements", {{{"values", json::array()}}}}},
        {{"db", kDb}, {"statements", {{{"query", 5}}}}},
        {{"db", kDb}, {"statements", {{{"query", "SELECT 1"}, {"values", "x"}}}}},
        {{"db", kDb}, {"statements", {{{"query", "SELECT 1"}, {"expectChanges", -1}}}}},
        {{"db", kDb}, {"statements", {{{"query", "SELECT 1"}, {"expectChanges", "1"}}}}},
        {{"statements", {{{"query", "SELECT 1"}}}}},
    };
    for (const json& args : cases) {
        SCOPED_TRACE(args.dump());
        EXPECT_NE(error_of([&] { bridge().transaction(args); }).find("invalid args"), std::string::npos);
    }
}

}  // namespace
}  // namespace tessary::testing
