// The storage helpers the store, the migrations and the inspections share:
// scoped transactions, typed statements, blob handles and the argument reader.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "blob.hpp"
#include "command_arguments.hpp"
#include "connection.hpp"
#include "database_error.hpp"
#include "statement.hpp"
#include "temp_dir.hpp"
#include "transaction.hpp"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using storage::Blob;
using storage::Bytes;
using storage::Connection;
using storage::ConnectionOptions;
using storage::DatabaseError;
using storage::ReadTransaction;
using storage::Statement;
using storage::WriteTransaction;

// The extended code and the text of the DatabaseError `run` throws; nullopt when it throws none.
struct Failure {
    // The extended code is finer than the primary one: a foreign key failure is 787, which is 19 +
    // 3 * 256, where 19 is the general constraint error.
    int code;
    std::string text;
};
// Exceptions of other types are not caught here and fail the test that called it.
std::optional<Failure> failure_of(const std::function<void()>& run) {
    try {
        run();
    } catch (const DatabaseError& error) {
        return Failure{error.extended_code(), error.what()};
    }
    return std::nullopt;
}
// SQLITE_OK stands for a run that threw nothing, so a comparison with an error code then fails
// with a readable value.
int code_of(const std::function<void()>& run) { return failure_of(run).value_or(Failure{SQLITE_OK, ""}).code; }

class StorageHelpersTest : public ::testing::Test {
protected:
    // Each call opens another connection to the same file, which is how a test gets a reader and a
    // writer that can block each other. The file is created on first use.
    Connection open(std::chrono::milliseconds busy_timeout = 5s) {
        ConnectionOptions options;
        options.create_if_missing = true;
        options.busy_timeout = busy_timeout;
        return Connection(temp_ / "helpers.db", options);
    }

    std::int64_t count(Connection& connection, const std::string& table) {
        Statement query = connection.prepare("SELECT count(*) FROM " + table);
        // A bare count yields one row even for an empty table, so a false step here points to a
        // broken query wrapper, not to missing data.
        EXPECT_TRUE(query.step());
        return query.integer(0);
    }

    // GoogleTest builds a new fixture for each test, so each starts without a database.
    // Connections are locals of the test body and are gone before this folder is removed.
    TempDir temp_;
};

TEST_F(StorageHelpersTest, AWriteTransactionLeftWithoutCommitKeepsNothing) {
    Connection connection = open();
    connection.exec("CREATE TABLE t (x INTEGER)");
    try {
        WriteTransaction transaction(connection);
        connection.prepare("INSERT INTO t VALUES (?1)").bind(1, 7).run();
        // Unwinding destroys the transaction before the handler runs, so the rollback has to come
        // from its destructor.
        throw std::runtime_error("left halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(connection.in_transaction());
    EXPECT_EQ(count(connection, "t"), 0);

    {
        // The same connection must accept a new transaction, which it could not if the abandoned
        // one were still open.
        WriteTransaction transaction(connection);
        connection.prepare("INSERT INTO t VALUES (?1)").bind(1, 8).run();
        transaction.commit();
    }
    EXPECT_EQ(count(connection, "t"), 1);
}

// A commit SQLite turns down reports its own code, and the transaction is
// over with nothing of it kept, even though SQLite would have kept it open.
TEST_F(StorageHelpersTest, ACommitThatFailsReportsItsCodeAndKeepsNothing) {
    // The short timeout keeps the blocked commit further down from waiting the default five
    // seconds.
    Connection connection = open(50ms);
    connection.exec(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);");
    {
        WriteTransaction transaction(connection);
        // No parent 99 exists, but the deferred constraint lets the insert pass and is checked at
        // commit. This relies on foreign key enforcement being on for the connection.
        connection.prepare("INSERT INTO child VALUES (?1)").bind(1, 99).run();
        const auto failure = failure_of([&] { transaction.commit(); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, SQLITE_CONSTRAINT_FOREIGNKEY);
        EXPECT_EQ(failure->text, "error returned from database: (code: 787) FOREIGN KEY constraint failed");
        // Checked while the transaction object is still alive, so it is the failed commit itself,
        // not the destructor, that must have rolled back.
        EXPECT_FALSE(connection.in_transaction());
    }
    EXPECT_EQ(count(connection, "child"), 0);

    // Without a write-ahead log a reader's lock keeps the writer from committing.
    Connection reader = open();
    {
        ReadTransaction reading(reader);
        // The count makes sure the reader really holds its shared lock, because a plain BEGIN
        // takes none until the first read.
        EXPECT_EQ(count(reader, "parent"), 0);
        // Writing may begin beside a reader; only the commit needs the file to itself. So the
        // insert succeeds, and after about 50 ms the commit gives up with SQLITE_BUSY.
        WriteTransaction transaction(connection);
        connection.prepare("INSERT INTO parent VALUES (?1)").bind(1, 1).run();
        const auto failure = failure_of([&] { transaction.commit(); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, SQLITE_BUSY);
        EXPECT_FALSE(connection.in_transaction());
    }
    EXPECT_FALSE(reader.in_transaction());
    EXPECT_EQ(count(reader, "parent"), 0);
    EXPECT_EQ(count(connection, "parent"), 0);
}

TEST_F(StorageHelpersTest, ValuesKeepTheirTypeBoundByPlaceOrByName) {
    Connection connection = open();
    // The columns have no declared type, so SQLite applies no conversion and typeof shows what was
    // actually bound.
    connection.exec("CREATE TABLE v (i, r, t, b, e, n)");
    // SQLite numbers a named parameter one above the highest so far, so :text is 3 and :bytes is
    // 4, and ?5 and ?6 carry on without a gap.
    connection.prepare("INSERT INTO v VALUES (?1, ?2, :text, :bytes, ?5, ?6)")
        .bind(1, 42)
        .bind(2, 2.5)
        .bind(":text", std::string("forty-two"))
        .bind(":bytes", Bytes{std::string_view("\0\x01", 2)})
        .bind(5, Bytes{})
        .bind(6, nullptr)
        .run();
    Statement row = connection.prepare(
        "SELECT i, r, t, b, e, n, typeof(i) || typeof(r) || typeof(t) || typeof(b) || typeof(e) || typeof(n) FROM v");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.integer(0), 42);
    EXPECT_EQ(row.real(1), 2.5);
    // An integer may be read as a real; the refusals in the next test concern text, numbers and
    // NULL.
    EXPECT_EQ(row.real(0), 42.0);
    EXPECT_EQ(row.text(2), "forty-two");
    EXPECT_EQ(row.blob(3), std::string("\0\x01", 2));
    EXPECT_EQ(row.blob(4), "");
    EXPECT_TRUE(row.is_null(5));
    // Empty bytes are an empty blob, not NULL.
    EXPECT_EQ(row.text(6), "integerrealtextblobblobnull");
    EXPECT_FALSE(row.step());
}

// A statement bound or read the wrong way says so instead of running with
// NULL in place of a value or answering 0 for a column it cannot convert.
TEST_F(StorageHelpersTest, AStatementBoundOrReadTheWrongWayIsRefused) {
    Connection connection = open();
    connection.exec("CREATE TABLE t (n INTEGER, s TEXT); INSERT INTO t VALUES (1, 'one'), (NULL, NULL)");
    // The statement has two parameters, ?1 as number 1 and :name as number 2, and two result
    // columns, n as 0 and s as 1.
    const std::string two_places = "SELECT n, s FROM t WHERE n = ?1 OR s = :name";
    struct Case {
        const char* name;
        std::function<void(Statement&)> use;
        int code;
        std::string text;
    };
    // Parameters count from 1 and columns from 0, so bind(0) and text(2) both miss. The first case
    // is refused at step, not at bind, because only then is it known that :name was left out. The
    // reset case differs from sqlite3_reset, which keeps the bound values: here they must be given
    // again, so 0 of 2 are left.
    const std::vector<Case> cases = {
        {"a place left without a value", [](Statement& s) { s.bind(1, 1).step(); }, SQLITE_RANGE,
         "no value bound to SQL parameter :name (1 of 2 bound)"},
        {"a value past the last place", [](Statement& s) { s.bind(3, 1); }, SQLITE_RANGE,
         "no SQL parameter 3: the statement has 2"},
        {"a place that is not there", [](Statement& s) { s.bind(0, 1); }, SQLITE_RANGE,
         "no SQL parameter 0: the statement has 2"},
        {"a name that is not there", [](Statement& s) { s.bind(":nmae", "one"); }, SQLITE_RANGE,
         "no SQL parameter named :nmae"},
        {"values dropped by a reset", [](Statement& s) { s.bind(1, 1).bind(":name", "one"); s.reset(); s.step(); },
         SQLITE_RANGE, "no value bound to SQL parameter ?1 (0 of 2 bound)"},
        {"text read as a number",
         [](Statement& s) { s.bind(1, 1).bind(":name", "one").step(); s.integer(1); }, SQLITE_MISMATCH,
         "column 1 (s) holds text, not an integer"},
        {"a number read as text",
         [](Statement& s) { s.bind(1, 1).bind(":name", "one").step(); s.text(0); }, SQLITE_MISMATCH,
         "column 0 (n) holds an integer, not text"},
        {"a read after the last row",
         [](Statement& s) {
             s.bind(1, 1).bind(":name", "x");
             // The row with n = 1 matches, so the loop runs once and the next step ends it. The
             // read that follows has no current row.
             while (s.step()) {
             }
             s.integer(0);
         },
         SQLITE_MISUSE, "column 0 read with no row"},
        {"a column past the last", [](Statement& s) { s.bind(1, 1).bind(":name", "x").step(); s.text(2); },
         SQLITE_RANGE, "no column 2: the result has 2"},
        {"a read before the first step", [](Statement& s) { s.integer(0); }, SQLITE_MISUSE, "column 0 read with no row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new statement for each case, so neither bound values nor a current row carry over from
        // the one before.
        Statement statement = connection.prepare(two_places);
        const auto failure = failure_of([&] { c.use(statement); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, c.code);
        EXPECT_EQ(failure->text, "error returned from database: (code: " + std::to_string(c.code) + ") " + c.text);
    }

    // Needs its own query, since a comparison with = does not match a NULL, so the shared
    // statement would not return that row.
    Statement nulls = connection.prepare("SELECT n FROM t WHERE n IS NULL");
    ASSERT_TRUE(nulls.step());
    const auto failure = failure_of([&] { nulls.integer(0); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, "error returned from database: (code: 20) column 0 (n) holds NULL, not an integer");
}

TEST_F(StorageHelpersTest, ABlobIsReadAndWrittenInPlaceWithinItsLength) {
    Connection connection = open();
    // A blob handle cannot change the length of the value it opens, so zeroblob(6) reserves the
    // six bytes that are written below.
    connection.exec("CREATE TABLE content (id INTEGER PRIMARY KEY, bytes BLOB); INSERT INTO content VALUES (1, zeroblob(6))");
    {
        Blob blob(connection, "content", "bytes", 1, Blob::Access::kWrite);
        EXPECT_EQ(blob.size(), 6);
        blob.write("abc", 0);
        blob.write("def", 3);
        // Two bytes from offset 5 would end at 7, past the length of 6. The end in the message is
        // exclusive.
        const auto past_the_end = failure_of([&] { blob.write("gh", 5); });
        ASSERT_TRUE(past_the_end);
        EXPECT_EQ(past_the_end->code, SQLITE_ERROR);
        EXPECT_EQ(past_the_end->text, "error returned from database: (code: 1) bytes 5 to 7 lie outside the blob of 6 bytes");
        blob.close();
        // Closing early is allowed, but the handle is then unusable, and a later write is reported
        // as misuse.
        EXPECT_EQ(code_of([&] { blob.write("x", 0); }), SQLITE_MISUSE);
    }
    {
        Blob blob(connection, "content", "bytes", 1, Blob::Access::kRead);
        std::string bytes(4, '\0');
        // Four bytes from offset 2 of "abcdef" give "cdef". This also shows that the refused write
        // at offset 5 did not alter the last byte.
        blob.read(bytes.data(), 4, 2);
        EXPECT_EQ(bytes, "cdef");
        EXPECT_EQ(code_of([&] { blob.read(bytes.data(), 1, -1); }), SQLITE_ERROR);
        // Opened for reading only: SQLite itself refuses the write.
        EXPECT_EQ(code_of([&] { blob.write("x", 0); }), SQLITE_READONLY);
    }
    // The row is looked up when the handle is opened, so the constructor itself throws for rowid
    // 9.
    const auto missing = failure_of([&] { Blob(connection, "content", "bytes", 9, Blob::Access::kRead); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text, "error returned from database: (code: 1) no such rowid: 9");
}

// One reader for the bridge's arguments and the host commands': the texts
// the page sees for a missing or mistyped argument.
TEST(CommandArgumentsTest, AMissingOrMistypedArgumentIsNamed) {
    using storage::ArgumentError;
    struct Case {
        const char* name;
        std::function<void()> read;
        std::string text;
    };
    // The count is 2^64 - 1, which does not fit a signed 64-bit integer and would turn into -1 if
    // converted carelessly. It must be refused as too large.
    const json args = {{"db", "sqlite:x.db"}, {"size", -1}, {"values", "1"}, {"count", 18446744073709551615ULL}};
    // An argument set that is not an object gets the same text as a missing key. The range in the
    // number messages includes both ends, and the command name is whatever the caller passed.
    const std::vector<Case> cases = {
        {"missing", [&] { storage::arg(args, "query", "select"); },
         "invalid args `query` for command `select`: missing required key query"},
        {"not an object", [&] { storage::string_arg(json::array({"sqlite:x.db"}), "db", "select"); },
         "invalid args `db` for command `select`: missing required key db"},
        {"not a string", [&] { storage::string_arg(args, "size", "begin"); },
         "invalid args `size` for command `begin`: expected a string"},
        {"below the least", [&] { storage::integer_arg(args, "size", "begin", 0, 10); },
         "invalid args `size` for command `begin`: expected a whole number from 0 to 10"},
        {"past the most", [&] { storage::integer_arg(args, "count", "read", 0, 10); },
         "invalid args `count` for command `read`: expected a whole number from 0 to 10"},
        {"a list that is text", [&] { storage::optional_list_arg(args, "values", "execute"); },
         "invalid args `values` for command `execute`: expected a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            // Reached only when the read succeeds. Without it, a case that no longer throws would
            // pass unnoticed.
            ADD_FAILURE() << "read without an error";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), c.text);
        }
    }
    EXPECT_EQ(storage::string_arg(args, "db", "select"), "sqlite:x.db");
    // A list that is absent and one that is null both read as an empty list, whereas the wrong
    // type is an error, as the last case above shows.
    EXPECT_EQ(storage::optional_list_arg(json::object(), "values", "select"), json::array());
    EXPECT_EQ(storage::optional_list_arg({{"values", nullptr}}, "values", "select"), json::array());
}

}  // namespace
}  // namespace tessary::testing
