// The schema migrations as a load sees them: the ledger, the schema they
// produce, upgrades from older versions and the refusals of a foreign ledger.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "database_bridge.hpp"
#include "migration.hpp"
#include "sha_digest.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;
using storage::Migration;

// The same string registers the migrations and names the database in each command, so a run's
// migrations apply to the database it loads. A successful load answers with this string in JSON
// quotes, which is why tests compare with "\"" + kTarnwick + "\"".
const std::string kTarnwick = "sqlite:tarnwick.db";

// Cuts the program's own list by position, not by version number. The two agree only while no
// number is skipped: with versions 1 to 21, a count of 16 gives versions 1 to 16. A skipped number
// would shift the meaning of each count used in the tests below.
std::vector<Migration> first_migrations(std::size_t count) {
    std::vector<Migration> list = storage::application_migrations();
    // The minimum keeps resize from growing the list. A count beyond the end returns the whole
    // list instead of padding it with default-constructed migrations.
    list.resize(std::min(count, list.size()));
    return list;
}

// Turns a thrown std::exception into its text so that a test can compare it. An empty result means
// that nothing was thrown, so comparing with a non-empty message also checks that the command
// failed. Anything not derived from std::exception passes through.
std::string error_of(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// One run of the program on the test's data directory: a bridge of its own,
// with `migrations` registered unless none are given.
class ProgramRun {
public:
    // The lambda copies the path, so the bridge can ask for it after the constructor's argument is
    // gone. An absent list registers nothing at all, which is how inspect() opens a database
    // without checking its ledger against the program's list. Constructing a run opens nothing by
    // itself here; callers go on to call load().
    ProgramRun(const std::filesystem::path& data_dir, std::optional<std::vector<Migration>> migrations)
        : bridge_([data_dir] { return std::optional(data_dir); }) {
        if (migrations) bridge_.register_migrations(kTarnwick, std::move(*migrations));
    }

    // Returns the bridge's raw reply, not parsed JSON, so the quotes around the name are part of
    // the result.
    std::string load() { return bridge_.load({{"db", kTarnwick}}); }
    // Gives an empty string when the load succeeds. The run stays usable after a failure, so the
    // same object can try the load again.
    std::string load_error() { return error_of([this] { load(); }); }

    // Elements of the values array bind to $1 and onwards. A single braced string such as
    // {"obj-1"} becomes a one-element JSON array, while leaving the argument out sends an empty
    // array. The query may hold several statements separated by semicolons, as the set-up inserts
    // below do.
    json execute(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.execute({{"db", kTarnwick}, {"query", query}, {"values", std::move(values)}}));
    }
    json select(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.select({{"db", kTarnwick}, {"query", query}, {"values", std::move(values)}}));
    }

    // The ascending order is part of the contract: tests read back() as the highest version
    // applied and compare the whole vector with literal lists.
    std::vector<std::int64_t> ledger_versions() {
        std::vector<std::int64_t> versions;
        for (const json& row : select("SELECT version FROM _schema_migrations ORDER BY version")) {
            versions.push_back(row.at("version").get<std::int64_t>());
        }
        return versions;
    }

    // Rows come in version order, so two ledgers can be compared index by index. The star takes in
    // the time stamp and checksum too, so a rewritten row shows up as a difference.
    json ledger() { return select("SELECT * FROM _schema_migrations ORDER BY version"); }

    // Every object's definition and every table's rows.
    json snapshot() {
        // The result is one object with the key "schema" for the definitions and one key per table
        // for its rows. The ledger is an ordinary table here and is therefore included, so tests
        // that expect a migration must remove its ledger row before comparing. Each list has a
        // fixed order, because JSON arrays compare element by element.
        json state;
        state["schema"] = select("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
        for (const json& table : select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            const std::string name = table.at("name");
            // A table name cannot be bound as a parameter, so it is put into the text as a quoted
            // identifier. Ordering by rowid keeps two snapshots comparable, and requires that no
            // table is declared WITHOUT ROWID.
            state[name] = select("SELECT * FROM \"" + name + "\" ORDER BY rowid");
        }
        return state;
    }

    // Follows cid, the physical column order. ALTER TABLE ADD COLUMN appends, so back() is the
    // column added last.
    std::vector<std::string> column_names(const std::string& table) {
        std::vector<std::string> names;
        for (const json& row : select("SELECT name FROM pragma_table_info($1) ORDER BY cid", {table})) {
            names.push_back(row.at("name"));
        }
        return names;
    }

private:
    storage::DatabaseBridge bridge_;
};

// Googletest builds a new fixture for each test, so every test starts with its own directory.
// Within one test, the runs share state only through the database on disk, just as successive
// starts of the program would.
class MigrationsTest : public ::testing::Test {
protected:
    // A subdirectory rather than the temporary directory itself, so a test can delete it to start
    // again without a database while temp_ stays in place.
    std::filesystem::path data_dir() const { return temp_ / "data"; }

    // The run is returned before loading, so the caller decides whether to expect success through
    // load() or a message through load_error(). When it is used as a temporary, the run and its
    // bridge are destroyed at the end of that statement.
    std::unique_ptr<ProgramRun> run_with(std::vector<Migration> migrations) {
        return std::make_unique<ProgramRun>(data_dir(), std::move(migrations));
    }
    std::unique_ptr<ProgramRun> run_of_current_program() { return run_with(storage::application_migrations()); }
    // Opens the database without migrating it, to look at what a failed load left.
    std::unique_ptr<ProgramRun> inspect() {
        // With no list registered, the load has nothing to compare the ledger with, so even a
        // damaged or partly migrated database can be opened. Tests also use this route to write
        // older data and to tamper with the ledger.
        auto run = std::make_unique<ProgramRun>(data_dir(), std::nullopt);
        run->load();
        return run;
    }
    // A database written by an older program that knew only the first `version` migrations.
    void create_database_at(std::size_t version) { run_with(first_migrations(version))->load(); }

    // Runs held in a test body are locals, so they are destroyed before this member of the
    // fixture.
    TempDir temp_;
};

// Ties three sources together row by row: the literals here, the program's list and the ledger
// that a load writes. Adding a migration means extending both literal lists, and changing a
// description or the order of the list fails the test.
TEST_F(MigrationsTest, FreshDatabaseRecordsEveryMigrationInTheLedger) {
    // Stored verbatim in every database; a shipped description never changes.
    const std::vector<std::string> descriptions = {
        "create staff + cpe_event tables",
        "create quality-management risk-assessment tables",
        "create engagement + independence-assessment tables",
        "create finding table",
        "add separation_date column to staff",
        "add year column to engagement",
        "create app_setting key/value table",
        "reshape quality_objective to the SQM model (component/code/text/sort_order)",
        "create quality_evaluation + quality_deficiency tables (annual eval / QC report)",
        "create peer_review + qc_inspection tables (Monitoring & remediation)",
        "add qc_inspection.review_areas_json (per-inspection GAGAS QC checklist)",
        "add foreign keys so cascade deletes are atomic in the database",
        "add quality_evaluation.register_snapshot_json (SQM register frozen at sign time)",
        "written QM policies + deficiency root cause/remediation tracking + annual independence affirmations",
        "engagement staffing + per-engagement independence statements",
        "annual quality plan (forward-looking monitoring schedule)",
        "audit committee roster + governance communications log",
        "add quality_evaluation.content_digest (SHA-256 of the signed report's frozen content)",
        "per-person CPE basis, GAGAS work start date + CPE exemption periods",
        "change_history table + triggers recording every insert/update/delete on the record tables",
        "create attachment table (evidence files kept with their records; bytes in attachments.db)",
    };
    // The numbers in order; a number may be skipped.
    const std::vector<std::int64_t> versions = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    // The loop below uses one index for the ledger, the list and both literals. These size checks
    // are assertions that stop the test, because going on with unequal lengths would read past an
    // end.
    ASSERT_EQ(versions.size(), descriptions.size());
    const std::vector<Migration> migrations = storage::application_migrations();
    ASSERT_EQ(migrations.size(), descriptions.size());

    auto run = run_of_current_program();
    EXPECT_EQ(run->load(), "\"" + kTarnwick + "\"");
    // Write-ahead logging is a property that SQLite keeps in the database file, so the mode read
    // here is the one the load has set up.
    EXPECT_EQ(run->select("PRAGMA journal_mode"), json::parse(R"([{"journal_mode":"wal"}])"));

    // The checksum is asked for twice. Its value arrives as a JSON array of byte numbers, which no
    // longer tells how it was stored, so typeof() reports the storage class separately.
    const json ledger = run->select(
        "SELECT version, description, installed_on, success, typeof(checksum) AS checksum_type, checksum, "
        "execution_time FROM _schema_migrations ORDER BY version");
    ASSERT_EQ(ledger.size(), descriptions.size());
    // This is the shape of SQLite's CURRENT_TIMESTAMP: a space between date and time, no fraction
    // and no zone. regex_match must cover the whole string, so a trailing "Z" or milliseconds
    // would fail.
    const std::regex sqlite_utc_time(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    for (std::size_t i = 0; i < ledger.size(); ++i) {
        const json& row = ledger[i];
        SCOPED_TRACE("ledger row " + row.dump());
        EXPECT_EQ(row.at("version"), versions[i]);
        EXPECT_EQ(migrations[i].version, versions[i]);
        EXPECT_EQ(row.at("description"), descriptions[i]);
        EXPECT_TRUE(std::regex_match(row.at("installed_on").get<std::string>(), sqlite_utc_time));
        EXPECT_EQ(row.at("success"), 1);
        EXPECT_EQ(row.at("checksum_type"), "blob");
        // The checksum covers the exact SQL text, so even a changed space or line break in a
        // released migration alters it, and databases that already hold the old value would then
        // refuse to load.
        const storage::Sha384Digest digest = storage::sha384(migrations[i].sql);
        // The digest becomes a vector of int so that it compares as a JSON array of numbers, 48 of
        // them for the 384 bits, in the form the blob is read back in.
        EXPECT_EQ(row.at("checksum"), json(std::vector<int>(digest.begin(), digest.end())));
        // Zero is allowed, since a short migration may finish below the resolution of the
        // measurement.
        EXPECT_GE(row.at("execution_time").get<std::int64_t>(), 0);
    }
}

// The schema as written out below is what the application relies on; it is
// compared with what SQLite reports for a freshly migrated database.
struct TableShape {
    std::string name;
    std::vector<std::string> columns;       // in physical order
    std::vector<std::string> foreign_keys;  // "column -> parent(column) ON DELETE action", any order
    std::vector<std::string> indexes;       // "UNIQUE (columns)" or "INDEX name (columns)", any order
};

// The strings are compared exactly, so they must follow the order that actual_shape() builds:
// name, type, PRIMARY KEY, NOT NULL, DEFAULT. Columns added by a later migration stand where
// SQLite appended them; in staff, separation_date follows updated_at, and cpe_basis and gagas_from
// come last. A TEXT primary key carries no NOT NULL, because SQLite reports that flag only where
// it is declared.
std::vector<TableShape> expected_schema() {
    return {
        {"_schema_migrations",
         {"version BIGINT PRIMARY KEY", "description TEXT NOT NULL",
          "installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP", "success BOOLEAN NOT NULL",
          "checksum BLOB NOT NULL", "execution_time BIGINT NOT NULL"},
         {},
         {}},
        {"staff",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "email TEXT NOT NULL", "display_name TEXT NOT NULL",
          "roles_json TEXT NOT NULL DEFAULT '[]'", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL",
          "separation_date TEXT", "cpe_basis TEXT NOT NULL DEFAULT 'Full'", "gagas_from TEXT"},
         {},
         {}},
        {"cpe_exemption",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "staff_id TEXT NOT NULL", "from_date TEXT NOT NULL",
          "to_date TEXT NOT NULL", "reason TEXT NOT NULL", "created_at TEXT NOT NULL"},
         {"staff_id -> staff(id) ON DELETE CASCADE"},
         {"INDEX idx_cpe_exemption_staff (staff_id)"}},
        {"cpe_event",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "user_id TEXT NOT NULL", "event_date TEXT NOT NULL",
          "topic TEXT NOT NULL", "minutes INTEGER NOT NULL", "category TEXT NOT NULL", "provider TEXT", "notes TEXT",
          "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"},
         {"user_id -> staff(id) ON DELETE CASCADE"},
         {"INDEX idx_cpe_event_user (user_id)"}},
        {"independence_affirmation",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "staff_id TEXT NOT NULL", "year INTEGER NOT NULL",
          "received_on TEXT NOT NULL", "note TEXT", "created_at TEXT NOT NULL"},
         {"staff_id -> staff(id) ON DELETE CASCADE"},
         {"INDEX idx_independence_affirmation_staff (staff_id)", "UNIQUE (staff_id, year)"}},
        {"engagement",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "title TEXT NOT NULL", "entity TEXT",
          "category TEXT NOT NULL", "status TEXT NOT NULL", "year INTEGER"},
         {},
         {}},
        {"engagement_staff",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "engagement_id TEXT NOT NULL", "staff_id TEXT NOT NULL",
          "role TEXT", "signed_on TEXT", "note TEXT", "created_at TEXT NOT NULL"},
         {"engagement_id -> engagement(id) ON DELETE CASCADE", "staff_id -> staff(id) ON DELETE CASCADE"},
         {"INDEX idx_engagement_staff_engagement (engagement_id)", "INDEX idx_engagement_staff_staff (staff_id)",
          "UNIQUE (engagement_id, staff_id)"}},
        {"independence_assessment",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "audit_id TEXT NOT NULL", "status TEXT NOT NULL",
          "determination TEXT", "notes TEXT", "performed_by TEXT", "performed_at TEXT", "threats_json TEXT NOT NULL",
          "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"},
         {"audit_id -> engagement(id) ON DELETE CASCADE"},
         {"INDEX idx_independence_audit (audit_id)"}},
        {"finding",
         {"id TEXT PRIMARY KEY",
          "tenant_id TEXT NOT NULL",
          "audit_id TEXT",
          "short_id TEXT NOT NULL",
          "title TEXT NOT NULL",
          "severity TEXT NOT NULL",
          "status TEXT NOT NULL",
          "category TEXT",
          "owner TEXT",
          "assignee TEXT",
          "identified_at TEXT NOT NULL",
          "due_date TEXT",
          "resolved_at TEXT",
          "framework TEXT NOT NULL",
          "condition TEXT",
          "criteria TEXT",
          "cause TEXT",
          "consequence TEXT",
          "corrective TEXT",
          "action_plan TEXT",
          "work_paper_ref TEXT",
          "created_at TEXT NOT NULL",
          "updated_at TEXT NOT NULL"},
         {"audit_id -> engagement(id) ON DELETE NO ACTION"},
         {"INDEX idx_finding_audit (audit_id)"}},
        {"quality_objective",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "component TEXT NOT NULL", "code TEXT",
          "text TEXT NOT NULL", "sort_order INTEGER NOT NULL DEFAULT 0"},
         {},
         {"UNIQUE (code)"}},
        {"quality_risk",
         {"id TEXT PRIMARY KEY", "objective_id TEXT NOT NULL", "description TEXT NOT NULL",
          "likelihood TEXT NOT NULL", "impact TEXT NOT NULL"},
         {"objective_id -> quality_objective(id) ON DELETE CASCADE"},
         {"INDEX idx_quality_risk_objective (objective_id)"}},
        {"quality_response",
         {"id TEXT PRIMARY KEY", "risk_id TEXT NOT NULL", "description TEXT NOT NULL", "owner_user_id TEXT"},
         {"risk_id -> quality_risk(id) ON DELETE CASCADE"},
         {"INDEX idx_quality_response_risk (risk_id)"}},
        {"qm_policy",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "component TEXT NOT NULL", "code TEXT",
          "title TEXT NOT NULL", "body TEXT NOT NULL", "sort_order INTEGER NOT NULL DEFAULT 0",
          "last_reviewed_at TEXT", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"},
         {},
         {}},
        {"quality_plan_item",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "year INTEGER NOT NULL", "activity TEXT NOT NULL",
          "category TEXT NOT NULL", "code TEXT", "owner TEXT", "target_date TEXT NOT NULL", "completed_on TEXT",
          "note TEXT", "created_at TEXT NOT NULL"},
         {},
         {"INDEX idx_quality_plan_item_year (year)", "UNIQUE (year, code)"}},
        {"committee_member",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "name TEXT NOT NULL", "role TEXT", "term_start TEXT",
          "term_end TEXT", "note TEXT", "created_at TEXT NOT NULL"},
         {},
         {}},
        {"committee_communication",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "comm_date TEXT NOT NULL", "comm_type TEXT NOT NULL",
          "subject TEXT NOT NULL", "method TEXT", "note TEXT", "created_at TEXT NOT NULL"},
         {},
         {"INDEX idx_committee_comm_date (comm_date)"}},
        {"peer_review",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "reviewing_org TEXT NOT NULL",
          "review_date TEXT NOT NULL", "rating TEXT NOT NULL", "scope TEXT", "notes TEXT", "report_url TEXT",
          "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"},
         {},
         {}},
        {"qc_inspection",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "audit_id TEXT NOT NULL",
          "inspection_date TEXT NOT NULL", "inspector_name TEXT NOT NULL", "scope TEXT", "findings TEXT",
          "corrective_actions TEXT", "status TEXT NOT NULL DEFAULT 'Open'", "closed_at TEXT",
          "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL", "review_areas_json TEXT"},
         {"audit_id -> engagement(id) ON DELETE NO ACTION"},
         {"INDEX idx_qc_inspection_audit (audit_id)"}},
        {"quality_evaluation",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "period_label TEXT NOT NULL", "status TEXT NOT NULL",
          "conclusion TEXT", "conclusion_basis TEXT", "signed_by_name TEXT", "signed_by_title TEXT",
          "signed_at TEXT", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL", "register_snapshot_json TEXT",
          "content_digest TEXT"},
         {},
         {}},
        {"quality_deficiency",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "evaluation_id TEXT NOT NULL",
          "component TEXT NOT NULL", "severity TEXT NOT NULL", "description TEXT NOT NULL", "remediation TEXT",
          "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL", "root_cause TEXT", "remediated_at TEXT"},
         {"evaluation_id -> quality_evaluation(id) ON DELETE CASCADE"},
         {"INDEX idx_quality_deficiency_evaluation (evaluation_id)"}},
        {"attachment",
         {"id TEXT PRIMARY KEY", "tenant_id TEXT NOT NULL", "record_table TEXT NOT NULL", "record_id TEXT NOT NULL",
          "file_name TEXT NOT NULL", "media_type TEXT NOT NULL", "size INTEGER NOT NULL", "sha256 TEXT NOT NULL",
          "attached_at TEXT NOT NULL"},
         {},
         {"INDEX idx_attachment_record (record_table, record_id)", "INDEX idx_attachment_sha256 (sha256)"}},
        {"app_setting", {"key TEXT PRIMARY KEY", "value TEXT NOT NULL"}, {}, {}},
        {"change_history",
         {"id INTEGER PRIMARY KEY", "changed_at TEXT NOT NULL DEFAULT strftime('%Y-%m-%dT%H:%M:%fZ', 'now')",
          "table_name TEXT NOT NULL", "record_id TEXT NOT NULL", "operation TEXT NOT NULL",
          "changes_json TEXT NOT NULL", "after_signing INTEGER NOT NULL DEFAULT 0"},
         {},
         {"INDEX idx_change_history_record (table_name, record_id, id)",
          "INDEX idx_change_history_time (changed_at, id)"}},
    };
}

// The same rendering as expected_schema(), from SQLite's own description of a table.
TableShape actual_shape(ProgramRun& run, const std::string& table) {
    TableShape shape{table, {}, {}, {}};
    for (const json& column : run.select(
             "SELECT name, type, \"notnull\" AS not_null, dflt_value, pk FROM pragma_table_info($1) ORDER BY cid",
             {table})) {
        std::string text = column.at("name").get<std::string>() + " " + column.at("type").get<std::string>();
        // SQLite reports pk as the column's place within the key, starting at 1, and as 0 outside
        // it. Testing for non-zero would therefore mark each column of a composite key.
        if (column.at("pk") != 0) text += " PRIMARY KEY";
        if (column.at("not_null") != 0) text += " NOT NULL";
        // The default is reported as the text of its expression, quotes included, and as NULL when
        // there is none. For staff.cpe_basis the pieces join to "cpe_basis TEXT NOT NULL DEFAULT
        // 'Full'".
        if (!column.at("dflt_value").is_null()) text += " DEFAULT " + column.at("dflt_value").get<std::string>();
        shape.columns.push_back(text);
    }
    // SQLite returns one row per column pair, so a composite key would give several strings. The
    // parent column is NULL when a declaration leaves it out, and reading that as a string would
    // throw; the migrations therefore need to name it.
    for (const json& key : run.select("SELECT \"from\" AS child, \"table\" AS parent, \"to\" AS parent_column, "
                                      "on_delete FROM pragma_foreign_key_list($1) ORDER BY id, seq",
                                      {table})) {
        shape.foreign_keys.push_back(key.at("child").get<std::string>() + " -> " +
                                     key.at("parent").get<std::string>() + "(" +
                                     key.at("parent_column").get<std::string>() + ") ON DELETE " +
                                     key.at("on_delete").get<std::string>());
    }
    // Primary-key indexes are covered by the columns; unique constraints and
    // explicit indexes are listed.
    for (const json& index : run.select(
             "SELECT name, \"unique\" AS is_unique, origin FROM pragma_index_list($1) WHERE origin <> 'pk'", {table})) {
        // Columns are joined in seqno order, because an index on (record_table, record_id) is not
        // the same as one on the reverse.
        std::string columns;
        for (const json& column :
             run.select("SELECT name FROM pragma_index_info($1) ORDER BY seqno", {index.at("name")})) {
            columns += (columns.empty() ? "" : ", ") + column.at("name").get<std::string>();
        }
        const std::string name = index.at("name");
        // Origin "u" marks an index that SQLite made for a UNIQUE constraint. Its name is
        // generated, so only the columns are listed; an index from CREATE INDEX keeps its name in
        // the rendering, with UNIQUE in front if it was declared so.
        if (index.at("origin") == "u") {
            shape.indexes.push_back("UNIQUE (" + columns + ")");
        } else {
            shape.indexes.push_back(std::string(index.at("is_unique") != 0 ? "UNIQUE " : "") + "INDEX " + name +
                                    " (" + columns + ")");
        }
    }
    // SQLite's listing order for keys and indexes depends on how they were created and carries no
    // meaning here. Sorting both sides turns the comparison into one of sets, while columns stay
    // unsorted because their order is checked.
    std::sort(shape.foreign_keys.begin(), shape.foreign_keys.end());
    std::sort(shape.indexes.begin(), shape.indexes.end());
    return shape;
}

// Checks in two directions: the list of table names must match exactly, so an extra table fails as
// well as a missing one, and then each table is compared in detail.
TEST_F(MigrationsTest, FreshDatabaseHasExactlyTheApplicationSchema) {
    auto run = run_of_current_program();
    run->load();

    const std::vector<TableShape> expected = expected_schema();
    std::vector<std::string> expected_tables;
    for (const TableShape& table : expected) expected_tables.push_back(table.name);
    std::sort(expected_tables.begin(), expected_tables.end());
    std::vector<std::string> tables;
    // Tables that SQLite creates for itself are listed here too. An AUTOINCREMENT column, for
    // example, would bring in sqlite_sequence and fail the comparison.
    for (const json& row : run->select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        tables.push_back(row.at("name"));
    }
    EXPECT_EQ(tables, expected_tables);

    // Each table is taken by value because its lists are sorted in place, and the expected schema
    // is const.
    for (TableShape table : expected) {
        SCOPED_TRACE(table.name);
        std::sort(table.foreign_keys.begin(), table.foreign_keys.end());
        std::sort(table.indexes.begin(), table.indexes.end());
        const TableShape actual = actual_shape(*run, table.name);
        EXPECT_EQ(actual.columns, table.columns);
        EXPECT_EQ(actual.foreign_keys, table.foreign_keys);
        EXPECT_EQ(actual.indexes, table.indexes);
    }
    // Nothing beyond the tables and indexes above but the history's triggers
    // (their coverage is the change history test's) and the one on each
    // record table that takes its attachments with it: no views or stray tables.
    EXPECT_EQ(run->select("SELECT count(*) AS n FROM sqlite_master WHERE type NOT IN ('table', 'index') AND NOT "
                          "(type = 'trigger' AND name LIKE 'history\\_%' ESCAPE '\\') AND NOT "
                          "(type = 'trigger' AND name = 'attachment_gone_with_' || tbl_name)"),
              json::parse(R"([{"n":0}])"));
    // The count above accepts an attachment trigger on whichever table it is named after; this
    // query pins down which tables have one. An underscore is a wildcard in LIKE, so it is
    // escaped, and the doubled backslash in C++ reaches SQLite as one.
    const json attachment_triggers =
        run->select("SELECT tbl_name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'attachment\\_gone%' "
                    "ESCAPE '\\' ORDER BY tbl_name");
    EXPECT_EQ(attachment_triggers,
              json::parse(R"([{"tbl_name":"cpe_event"},{"tbl_name":"engagement_staff"},{"tbl_name":"finding"},)"
                          R"({"tbl_name":"independence_affirmation"},{"tbl_name":"independence_assessment"},)"
                          R"({"tbl_name":"peer_review"},{"tbl_name":"qc_inspection"},{"tbl_name":"quality_evaluation"}])"));
}

// Upgrading from an old version must give the same sqlite_master as creating the database at once,
// down to the stored SQL text. This is compared as text, so a migration may not take a different
// path depending on the version it started from.
TEST_F(MigrationsTest, OlderDatabaseGetsOnlyItsMissingMigrationsAndEndsWithTheSameSchema) {
    json fresh_schema;
    {
        // The reference database lives in a directory of its own, and the inner scope closes it
        // before the upgrades begin. The run is declared after the directory and so is destroyed
        // first.
        TempDir other;
        ProgramRun fresh(other / "data", storage::application_migrations());
        fresh.load();
        fresh_schema = fresh.select("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    }

    const std::size_t latest = storage::application_migrations().size();
    // The starting points range from a single applied migration, which leaves 20 of the 21 to run,
    // to 20 applied, which leaves just one.
    for (const std::size_t version : {1U, 7U, 11U, 12U, 16U, 17U, 18U, 20U}) {
        SCOPED_TRACE("database at version " + std::to_string(version));
        // Each pass needs an empty start; without this, the second pass would find the fully
        // migrated database of the first. The previous pass's run is already destroyed, as it was
        // local to the loop body.
        std::filesystem::remove_all(data_dir());
        create_database_at(version);
        const json older_ledger = inspect()->ledger();
        // Confirms that the older database really stopped at this version, and protects the
        // indexing of older_ledger further down.
        ASSERT_EQ(older_ledger.size(), version);

        auto run = run_of_current_program();
        run->load();
        const json ledger = run->ledger();
        ASSERT_EQ(ledger.size(), latest);
        // Rows already there are left exactly as they were, time stamps included.
        for (std::size_t i = 0; i < version; ++i) EXPECT_EQ(ledger[i], older_ledger[i]);
        EXPECT_EQ(run->select("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"),
                  fresh_schema);
    }
}

// Works by subtraction: take a snapshot on each side of one migration, remove from the later one
// what the migration is meant to add, and require the rest to be equal. A change to any other
// table, row or definition is then caught without being listed.
TEST_F(MigrationsTest, DatabaseAtSixteenGetsJustTheCommitteeTables) {
    create_database_at(16);
    const json before = inspect()->snapshot();

    // The program that added them, so later migrations do not blur the comparison.
    auto run = run_with(first_migrations(17));
    run->load();
    json after = run->snapshot();
    EXPECT_EQ(run->ledger_versions().back(), 17);
    EXPECT_EQ(after.at("_schema_migrations").size(), 17U);

    // Apart from the new ledger row and the two committee tables and their
    // index, the database is unchanged.
    after["_schema_migrations"].erase(16);
    json schema = json::array();
    for (const json& object : after.at("schema")) {
        // For an index, tbl_name is the table it belongs to. Filtering on it removes
        // idx_committee_comm_date and the automatic primary-key indexes together with the two
        // tables.
        const std::string table = object.at("tbl_name");
        if (table != "committee_member" && table != "committee_communication") schema.push_back(object);
    }
    after["schema"] = schema;
    after.erase("committee_member");
    after.erase("committee_communication");
    EXPECT_EQ(after, before);
}

TEST_F(MigrationsTest, DatabaseAtSeventeenKeepsItsEvaluationsAndGivesThemNoDigest) {
    create_database_at(17);
    // One signed evaluation with its fields filled in and one draft full of NULLs, so that both
    // kinds of row are shown to survive the added column.
    inspect()->execute(
        "INSERT INTO quality_evaluation (id, tenant_id, period_label, status, conclusion, conclusion_basis, "
        "signed_by_name, signed_by_title, signed_at, created_at, updated_at, register_snapshot_json) VALUES "
        "('qev_signed', 'tnt_local', 'FY2025', 'Signed', 'Achieves', 'Inspections clean', 'Pat Lee', 'Head', "
        "'2025-12-01T00:00:00.000Z', '2025-11-01T00:00:00.000Z', '2025-12-01T00:00:00.000Z', "
        "'{\"objectives\":[],\"risks\":[],\"responses\":[]}'), "
        "('qev_draft', 'tnt_local', 'FY2026', 'Draft', NULL, NULL, NULL, NULL, NULL, "
        "'2026-01-05T00:00:00.000Z', '2026-01-05T00:00:00.000Z', NULL)");
    const json before = inspect()->snapshot();

    // The program that added it, so later migrations do not blur the comparison.
    auto run = run_with(first_migrations(18));
    run->load();
    json after = run->snapshot();
    EXPECT_EQ(run->ledger_versions().back(), 18);

    // Both evaluations read back as they were, with a digest column that is empty.
    const json digests = run->select("SELECT id, content_digest FROM quality_evaluation ORDER BY id");
    // The signed evaluation also reads null: the migration adds the column but computes nothing
    // for reports signed earlier.
    EXPECT_EQ(digests, json::parse(R"([{"id":"qev_draft","content_digest":null},{"id":"qev_signed","content_digest":null}])"));
    // Removing the new key from each row leaves exactly the columns that existed before, so the
    // rows can be compared as they are.
    for (json& row : after["quality_evaluation"]) row.erase("content_digest");
    after["_schema_migrations"].erase(17);
    json schema = json::array();
    for (const json& object : after.at("schema")) {
        // Matched by name, not by tbl_name, because adding a column rewrites only the table's own
        // CREATE statement. Its automatic index stays in the comparison, and so does every other
        // object.
        if (object.at("name") != "quality_evaluation") schema.push_back(object);
    }
    after["schema"] = schema;
    json schema_before = json::array();
    for (const json& object : before.at("schema")) {
        if (object.at("name") != "quality_evaluation") schema_before.push_back(object);
    }
    json expected = before;
    expected["schema"] = schema_before;
    EXPECT_EQ(after, expected);
}

// The two people differ in role and separation date, so the defaults are shown to apply to current
// and departed staff alike. Only the staff rows and the new table are compared, not the whole
// snapshot.
TEST_F(MigrationsTest, DatabaseAtEighteenReadsEveryoneAsFullRequirementWithoutExemptions) {
    create_database_at(18);
    inspect()->execute(
        "INSERT INTO staff (id, tenant_id, email, display_name, roles_json, separation_date, created_at, updated_at) "
        "VALUES ('stf_kept', 'tnt_local', 'kim@example.org', 'Kim', '[\"Senior\"]', NULL, "
        "'2024-01-05T00:00:00.000Z', '2024-01-05T00:00:00.000Z'), "
        "('stf_gone', 'tnt_local', 'lou@example.org', 'Lou', '[]', '2025-06-30T00:00:00.000Z', "
        "'2024-02-05T00:00:00.000Z', '2024-02-05T00:00:00.000Z')");
    const json before = inspect()->snapshot();

    auto run = run_with(first_migrations(19));
    run->load();
    EXPECT_EQ(run->ledger_versions().back(), 19);

    // Each person keeps every stored field and reads as the full requirement from before any window.
    json after = run->snapshot();
    for (const json& row : after.at("staff")) {
        SCOPED_TRACE(row.dump());
        EXPECT_EQ(row.at("cpe_basis"), "Full");
        EXPECT_TRUE(row.at("gagas_from").is_null());
    }
    // The new columns are checked first and then removed, so the comparison that follows covers
    // the stored fields alone.
    for (json& row : after["staff"]) {
        row.erase("cpe_basis");
        row.erase("gagas_from");
    }
    EXPECT_EQ(after.at("staff"), before.at("staff"));
    // at() throws for a missing key, so this line checks both that the table exists and that the
    // migration put nothing in it.
    EXPECT_EQ(after.at("cpe_exemption"), json::array());

    // A person's exemptions go with them.
    run->execute(
        "INSERT INTO cpe_exemption (id, tenant_id, staff_id, from_date, to_date, reason, created_at) VALUES "
        "('cex_1', 'tnt_local', 'stf_gone', '2025-01-01T00:00:00.000Z', '2025-03-31T00:00:00.000Z', 'Illness', "
        "'2025-01-02T00:00:00.000Z')");
    // SQLite enforces foreign keys per connection, so the cascade depends on the connection as
    // well as on the schema. The count of zero below covers both.
    run->execute("DELETE FROM staff WHERE id = 'stf_gone'");
    EXPECT_EQ(run->select("SELECT count(*) AS n FROM cpe_exemption"), json::parse(R"([{"n":0}])"));
}

TEST_F(MigrationsTest, ReshapingObjectivesFoldsTheDescriptionIntoTheText) {
    // Version 7 is the last one where an objective still has a title and a description; migration
    // 8 reshapes the table.
    create_database_at(7);
    {
        // The inner scope destroys this run before the upgrade opens the same database.
        auto old = inspect();
        old->execute(
            "INSERT INTO quality_objective (id, tenant_id, title, description) VALUES "
            "('obj-1', 't1', 'Independence', 'Staff are free of impairments'),"
            "('obj-2', 't1', 'Competence', ''),"
            "('obj-3', 't2', 'Monitoring', NULL);"
            "INSERT INTO quality_risk (id, objective_id, description, likelihood, impact) VALUES "
            "('risk-1', 'obj-1', 'Undisclosed interests', 'Medium', 'High');"
            "INSERT INTO quality_response (id, risk_id, description, owner_user_id) VALUES "
            "('resp-1', 'risk-1', 'Annual affirmation', 'staff-9')");
    }

    auto run = run_of_current_program();
    run->load();
    // The three rows cover the three forms of description. Text is joined to the title with " - ",
    // while an empty string and NULL both leave the title alone, as in "Competence" and
    // "Monitoring". NULL needs care because SQL concatenation with it yields NULL, and text is NOT
    // NULL. All three codes may be null despite UNIQUE (code), since SQLite treats NULLs as
    // distinct.
    EXPECT_EQ(run->select("SELECT * FROM quality_objective ORDER BY id"), json::parse(R"([
        {"id":"obj-1","tenant_id":"t1","component":"RiskAssessmentProcess","code":null,
         "text":"Independence - Staff are free of impairments","sort_order":0},
        {"id":"obj-2","tenant_id":"t1","component":"RiskAssessmentProcess","code":null,
         "text":"Competence","sort_order":0},
        {"id":"obj-3","tenant_id":"t2","component":"RiskAssessmentProcess","code":null,
         "text":"Monitoring","sort_order":0}])"));
    // The ids were kept, so the risk and its response survived the foreign-key
    // rebuild and now go with their objective.
    EXPECT_EQ(run->select("SELECT p.id FROM quality_response p JOIN quality_risk r ON r.id = p.risk_id "
                          "WHERE r.objective_id = 'obj-1'"),
              json::parse(R"([{"id":"resp-1"}])"));
    // Only the objective is deleted by name. The risk goes with it and the response goes with the
    // risk, so both counts at zero show the cascade working through two levels.
    run->execute("DELETE FROM quality_objective WHERE id = $1", {"obj-1"});
    EXPECT_EQ(run->select("SELECT (SELECT count(*) FROM quality_risk) AS risks, "
                          "(SELECT count(*) FROM quality_response) AS responses"),
              json::parse(R"([{"risks":0,"responses":0}])"));
}

// At version 11 the tables have no foreign keys yet, so rows pointing at missing parents can be
// stored. Migration 12 has to drop those rows, since the new constraints would not hold for them,
// and copy the others unchanged.
TEST_F(MigrationsTest, AddingForeignKeysDropsOrphansAndKeepsEverythingElseIntact) {
    create_database_at(11);
    json before;
    {
        auto old = inspect();
        // Several inserts give no column list and so depend on the column order at version 11;
        // quality_deficiency, for instance, takes nine values here and has eleven columns later.
        // The response on 'risk-orphan' is the subtle case: its risk exists now but is itself
        // dropped, so the response must go too. 'fnd-unattached' has a NULL audit_id, which refers
        // to nothing and is therefore no orphan.
        old->execute(R"(
            INSERT INTO staff (id, tenant_id, email, display_name, created_at, updated_at, separation_date)
                VALUES ('staff-1', 't1', 'a@example.org', 'Ann', 'c', 'u', NULL);
            INSERT INTO cpe_event VALUES
                ('cpe-kept', 't1', 'staff-1', '2024-03-01', 'Ethics', 120, 'Ethics', 'AGA', 'note', 'c', 'u'),
                ('cpe-orphan', 't1', 'staff-gone', '2024-03-02', 'Sampling', 60, 'Auditing', NULL, NULL, 'c', 'u');
            INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order)
                VALUES ('obj-1', 't1', 'Governance', 'GOV-1', 'Tone at the top', 3);
            INSERT INTO quality_risk VALUES
                ('risk-kept', 'obj-1', 'Weak oversight', 'Low', 'High'),
                ('risk-orphan', 'obj-gone', 'Stale', 'High', 'Low');
            INSERT INTO quality_response VALUES
                ('resp-kept', 'risk-kept', 'Quarterly review', 'staff-1'),
                ('resp-of-orphan-risk', 'risk-orphan', 'Lost with its risk', NULL),
                ('resp-orphan', 'risk-gone', 'Never had a risk', NULL);
            INSERT INTO engagement (id, tenant_id, title, entity, category, status, year)
                VALUES ('eng-1', 't1', 'Payroll audit', 'City', 'Financial', 'Fieldwork', 2024);
            INSERT INTO independence_assessment VALUES
                ('ia-kept', 't1', 'eng-1', 'Complete', 'Independent', 'n', 'Ann', '2024-01-05', '[]', 'c', 'u'),
                ('ia-orphan', 't1', 'eng-gone', 'Draft', NULL, NULL, NULL, NULL, '[]', 'c', 'u');
            INSERT INTO finding VALUES
                ('fnd-unattached', 't1', NULL, 'F-1', 'Standalone', 'Low', 'Open', 'Controls', 'Ann', 'Bob',
                 '2024-02-01', '2024-06-01', NULL, 'GAGAS', 'cond', 'crit', 'cause', 'cons', 'corr', 'plan', 'WP-1',
                 'c', 'u'),
                ('fnd-attached', 't1', 'eng-1', 'F-2', 'Attached', 'High', 'Open', NULL, NULL, NULL,
                 '2024-02-02', NULL, NULL, 'GAGAS', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'c', 'u'),
                ('fnd-orphan', 't1', 'eng-gone', 'F-3', 'Orphan', 'Low', 'Closed', NULL, NULL, NULL,
                 '2024-02-03', NULL, '2024-03-01', 'GAGAS', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'c', 'u');
            INSERT INTO qc_inspection VALUES
                ('qc-kept', 't1', 'eng-1', '2024-05-01', 'Cas', 'All', 'None', 'None', 'Closed', '2024-05-09',
                 'c', 'u', '[{"area":"planning","ok":true}]'),
                ('qc-orphan', 't1', 'eng-gone', '2024-05-02', 'Cas', NULL, NULL, NULL, 'Open', NULL, 'c', 'u', NULL);
            INSERT INTO quality_evaluation (id, tenant_id, period_label, status, created_at, updated_at)
                VALUES ('eval-1', 't1', 'FY2024', 'Draft', 'c', 'u');
            INSERT INTO quality_deficiency VALUES
                ('def-kept', 't1', 'eval-1', 'Monitoring', 'Significant', 'Late inspections', 'Hire', 'c', 'u'),
                ('def-orphan', 't1', 'eval-gone', 'Monitoring', 'Minor', 'Gone', NULL, 'c', 'u');
        )");
        before = old->snapshot();
    }

    // The whole current list runs, so the kept rows must also come through the migrations after
    // the one that adds the keys.
    auto run = run_of_current_program();
    run->load();
    const json after = run->snapshot();

    struct Kept {
        std::string table;
        std::vector<std::string> ids;  // sorted
    };
    // The expected survivors per table. Findings keep two, one attached to an engagement and one
    // with no engagement at all.
    const std::vector<Kept> cases = {
        {"cpe_event", {"cpe-kept"}},
        {"quality_risk", {"risk-kept"}},
        {"quality_response", {"resp-kept"}},
        {"independence_assessment", {"ia-kept"}},
        {"quality_deficiency", {"def-kept"}},
        {"finding", {"fnd-attached", "fnd-unattached"}},
        {"qc_inspection", {"qc-kept"}},
    };
    for (const Kept& kept : cases) {
        SCOPED_TRACE(kept.table);
        const json& rows = after.at(kept.table);
        std::vector<std::string> ids;
        for (const json& row : rows) ids.push_back(row.at("id"));
        // Rebuilding a table may change the order of its rows, so ids are compared sorted and old
        // rows are looked up by id instead of by position.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, kept.ids);
        for (const json& row : rows) {
            const json& old_rows = before.at(kept.table);
            const auto old_row = std::find_if(old_rows.begin(), old_rows.end(),
                                              [&](const json& candidate) { return candidate.at("id") == row.at("id"); });
            // An assertion, because the loop below dereferences old_row.
            ASSERT_NE(old_row, old_rows.end());
            // Every value is copied into its own column; columns added later are NULL.
            for (const auto& column : row.items()) {
                // A default-constructed json is null. For root_cause in quality_deficiency, which
                // version 11 lacks, null is expected; for a column present before, its old value
                // is.
                const json expected = old_row->contains(column.key()) ? old_row->at(column.key()) : json();
                EXPECT_EQ(column.value(), expected) << column.key();
            }
        }
    }
    // The parents themselves are untouched; columns later migrations add to them are left out here.
    for (const std::string parent : {"staff", "quality_objective", "engagement"}) {
        json rows = after.at(parent);
        const json& old_rows = before.at(parent);
        // Bounded by both sizes so that a lost or extra row reaches the comparison below as a
        // readable failure instead of an index past the end.
        for (std::size_t i = 0; i < rows.size() && i < old_rows.size(); ++i) {
            // Erasing invalidates the current iterator, so the loop header has no increment and
            // the body always supplies the next position: std::next for a column that is kept,
            // erase's return value for one that is dropped. In staff this removes cpe_basis and
            // gagas_from.
            for (auto column = rows[i].begin(); column != rows[i].end();) {
                column = old_rows[i].contains(column.key()) ? std::next(column) : rows[i].erase(column);
            }
        }
        EXPECT_EQ(rows, old_rows) << parent;
    }
}

// One case of a ledger that must be refused: the SQL that damages it and the complete message the
// load must give. The name also becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct LedgerRefusal {
    std::string name;
    std::string tampering;
    std::string error;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LedgerRefusal. Without it, a failing case would be printed as raw bytes.
void PrintTo(const LedgerRefusal& refusal, std::ostream* out) { *out << refusal.name; }

// Joins the database helpers of MigrationsTest with a parameter, which TEST_P needs to supply
// GetParam().
class MigrationLedgerRefusalTest : public MigrationsTest, public ::testing::WithParamInterface<LedgerRefusal> {};

TEST_P(MigrationLedgerRefusalTest, LoadFailsAndChangesNothing) {
    // Every migration is already applied, so nothing is left to run and a failure can only come
    // from checking the ledger.
    create_database_at(storage::application_migrations().size());
    // The damage goes in through a run without migrations, since a run with the program's list
    // would check the ledger on loading.
    inspect()->execute(GetParam().tampering);
    // Taken after the tampering, so equality at the end means that the refused load neither
    // repaired the ledger nor altered anything else.
    const json before = inspect()->snapshot();

    EXPECT_EQ(run_of_current_program()->load_error(), GetParam().error);
    EXPECT_EQ(inspect()->snapshot(), before);
}

// zeroblob(48) has the length of a SHA-384 digest, so the altered checksum is wrong in content,
// not in size. The last case combines dirty rows 5, 12 and 99 with an unknown version 99, and the
// message names only 5, which fixes both the order of the checks and the choice among several
// dirty rows.
INSTANTIATE_TEST_SUITE_P(
    ForeignOrDamagedLedger, MigrationLedgerRefusalTest,
    ::testing::Values(
        LedgerRefusal{"WrittenByANewerProgram",
                      "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                      "VALUES (99, 'from the future', TRUE, zeroblob(48), 5)",
                      "migration 99 was previously applied but is missing in the resolved migrations"},
        LedgerRefusal{"ChecksumAlteredByHand",
                      "UPDATE _schema_migrations SET checksum = zeroblob(48) WHERE version = 3",
                      "migration 3 was previously applied but has been modified"},
        LedgerRefusal{"PartiallyApplied", "UPDATE _schema_migrations SET success = FALSE WHERE version = 9",
                      "migration 9 is partially applied; fix and remove row from `_schema_migrations` table"},
        // A dirty row is reported before anything else, the lowest one first.
        LedgerRefusal{"PartiallyAppliedTwiceAndFromTheFuture",
                      "UPDATE _schema_migrations SET success = 0 WHERE version IN (5, 12);"
                      "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                      "VALUES (99, 'from the future', 0, zeroblob(48), -1)",
                      "migration 5 is partially applied; fix and remove row from `_schema_migrations` table"}),
    [](const ::testing::TestParamInfo<LedgerRefusal>& info) { return info.param.name; });

// Covers a migration whose first statement succeeds and whose second cannot be parsed. SQLite
// prepares statements one at a time, so the column is added before the error appears and must be
// rolled back.
TEST_F(MigrationsTest, MigrationFailingMidwayLeavesNoneOfItsStatementsAndNoLedgerRow) {
    std::vector<Migration> list = storage::application_migrations();
    // Index 4 holds version 5. The description stays the same and only the SQL is replaced.
    list[4] = Migration{5, "add separation_date column to staff", "ALTER TABLE staff ADD COLUMN x TEXT;\n"
                                                                  "CREATE TABLE broken(;\n"};

    const std::string error = run_with(list)->load_error();
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // message is SQLite's own wording of the syntax error and is left open.
    EXPECT_EQ(error.rfind("while executing migration 5: error returned from database: (code: 1) ", 0), 0U) << error;

    auto look = inspect();
    // Versions 1 to 4 stay recorded: each migration is kept on its own, and a later failure does
    // not undo the ones before it.
    EXPECT_EQ(look->ledger_versions(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    // Neither x, from the statement that had succeeded, nor separation_date, from the migration
    // that was replaced, is present.
    EXPECT_EQ(look->column_names("staff"), (std::vector<std::string>{"id", "tenant_id", "email", "display_name",
                                                                      "roles_json", "created_at", "updated_at"}));
    // Nothing after the failed migration ran either.
    EXPECT_EQ(look->select("SELECT name FROM sqlite_master WHERE name IN ('broken', 'app_setting', 'committee_member')"),
              json::array());
}

TEST_F(MigrationsTest, FailedLoadKeepsTheMigrationsSoTheNextLoadRetries) {
    // This creates the database before any migration has run. The extra table does not disturb the
    // first four and makes the second statement of the fifth fail.
    inspect()->execute("CREATE TABLE blocker (x TEXT)");
    std::vector<Migration> list = first_migrations(4);
    list.push_back(Migration{5, "add separation_date column to staff",
                             "ALTER TABLE staff ADD COLUMN separation_date TEXT;\nCREATE TABLE blocker (y TEXT);\n"});

    // The run is kept in a variable because the retry has to use the same bridge, with the list it
    // was given once at construction.
    auto run = run_with(list);
    EXPECT_EQ(run->load_error(), "while executing migration 5: error returned from database: (code: 1) table "
                                 "blocker already exists");
    // The obstacle is removed through a second bridge while the first still exists, so the retry
    // finds a changed database without being registered anew.
    inspect()->execute("DROP TABLE blocker");

    EXPECT_EQ(run->load(), "\"" + kTarnwick + "\"");
    // The first load had already recorded 1 to 4, so the retry only adds 5.
    EXPECT_EQ(run->ledger_versions(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // The retry could succeed only because the failed attempt was rolled back; if the column had
    // remained, the second ALTER TABLE would have stopped on a duplicate name.
    EXPECT_EQ(run->column_names("staff").back(), "separation_date");
}

// Loading again within one run must return the same answer without going through the migrations
// again, while a new run has to check the ledger afresh.
TEST_F(MigrationsTest, MigrationsRunOnlyOnTheFirstLoadOfARun) {
    auto run = run_of_current_program();
    run->load();
    // A damaged ledger would be refused, but the list is not run a second time.
    run->execute("UPDATE _schema_migrations SET checksum = zeroblob(48) WHERE version = 3");
    EXPECT_EQ(run->load(), "\"" + kTarnwick + "\"");

    // The same damage stops a new run, which shows that the second load above succeeded because
    // the check was skipped and not because the change went unnoticed.
    EXPECT_EQ(run_of_current_program()->load_error(), "migration 3 was previously applied but has been modified");
}

}  // namespace
}  // namespace tessary::testing
