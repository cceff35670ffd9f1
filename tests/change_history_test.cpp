// The change history kept by the database's own triggers: every record table
// and operation, a write from the sqlite3 shell, large text, the mark on a
// change after signing, and the history travelling with a snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "migration.hpp"
#include "startup_backup.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The name after the prefix is the file the bridge opens under data_dir(); the shell test opens
// that same tarnwick.db directly, and snapshot names start with its stem.
const std::string kTarnwick = "sqlite:tarnwick.db";

// Tables that are not records: the ledger, the settings store, the history itself.
const std::set<std::string> kNotRecords = {"_schema_migrations", "app_setting", "change_history"};

// One row in every record table; signed and draft evaluations with a deficiency each.
constexpr const char* kRecords = R"(
    INSERT INTO staff (id, tenant_id, email, display_name, created_at, updated_at) VALUES
        ('stf-1', 't1', 'ann@example.org', 'Ann', 'c', 'u');
    INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, created_at, updated_at)
        VALUES ('cpe-1', 't1', 'stf-1', '2026-01-10', 'Ethics', 120, 'General', 'c', 'u');
    INSERT INTO cpe_exemption (id, tenant_id, staff_id, from_date, to_date, reason, created_at)
        VALUES ('cx-1', 't1', 'stf-1', '2026-03-01', '2026-05-31', 'Military service', 'c');
    INSERT INTO independence_affirmation (id, tenant_id, staff_id, year, received_on, created_at)
        VALUES ('aff-1', 't1', 'stf-1', 2026, '2026-01-02', 'c');
    INSERT INTO engagement (id, tenant_id, title, category, status, year)
        VALUES ('eng-1', 't1', 'Payroll', 'FinancialAudit', 'Active', 2026);
    INSERT INTO engagement_staff (id, tenant_id, engagement_id, staff_id, role, created_at)
        VALUES ('es-1', 't1', 'eng-1', 'stf-1', 'Lead', 'c');
    INSERT INTO independence_assessment (id, tenant_id, audit_id, status, threats_json, created_at, updated_at)
        VALUES ('ia-1', 't1', 'eng-1', 'Completed', '[]', 'c', 'u');
    INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, due_date, framework,
                         created_at, updated_at)
        VALUES ('fnd-1', 't1', 'eng-1', 'F-1', 'Late reconciliations', 'High', 'Open', '2026-01-05', '2026-03-01',
                'GAGAS', 'c', 'u');
    INSERT INTO quality_objective (id, tenant_id, component, code, text)
        VALUES ('obj-1', 't1', 'Resources', NULL, 'Enough staff');
    INSERT INTO quality_risk (id, objective_id, description, likelihood, impact)
        VALUES ('risk-1', 'obj-1', 'Turnover', 'High', 'High');
    INSERT INTO quality_response (id, risk_id, description) VALUES ('resp-1', 'risk-1', 'Hiring plan');
    INSERT INTO qm_policy (id, tenant_id, component, title, body, created_at, updated_at)
        VALUES ('pol-1', 't1', 'Resources', 'Staffing', 'We hire.', 'c', 'u');
    INSERT INTO quality_plan_item (id, tenant_id, year, activity, category, target_date, created_at)
        VALUES ('qpi-1', 't1', 2026, 'Collect affirmations', 'Independence', '2026-02-01', 'c');
    INSERT INTO committee_member (id, tenant_id, name, created_at) VALUES ('cm-1', 't1', 'Dana', 'c');
    INSERT INTO committee_communication (id, tenant_id, comm_date, comm_type, subject, created_at)
        VALUES ('cc-1', 't1', '2026-04-01', 'Audit plan', 'The 2026 plan', 'c');
    INSERT INTO peer_review (id, tenant_id, reviewing_org, review_date, rating, created_at, updated_at)
        VALUES ('pr-1', 't1', 'State board', '2024-05-01', 'Pass', 'c', 'u');
    INSERT INTO qc_inspection (id, tenant_id, audit_id, inspection_date, inspector_name, created_at, updated_at)
        VALUES ('qc-1', 't1', 'eng-1', '2026-02-01', 'Lee', 'c', 'u');
    INSERT INTO quality_evaluation (id, tenant_id, period_label, status, created_at, updated_at) VALUES
        ('eval-draft', 't1', 'FY2026', 'Draft', 'c', 'u'),
        ('eval-signed', 't1', 'FY2025', 'Draft', 'c', 'u');
    INSERT INTO quality_deficiency (id, tenant_id, evaluation_id, component, severity, description, created_at,
                                    updated_at)
    VALUES
        ('def-draft', 't1', 'eval-draft', 'Resources', 'Deficiency', 'Thin bench', 'c', 'u'),
        ('def-signed', 't1', 'eval-signed', 'Resources', 'Deficiency', 'Late inspections', 'c', 'u');
    UPDATE quality_evaluation SET status = 'Signed', conclusion = 'Achieves', signed_by_name = 'Pat', signed_at = 's'
        WHERE id = 'eval-signed';
    INSERT INTO attachment (id, tenant_id, record_table, record_id, file_name, media_type, size, sha256, attached_at)
        VALUES ('att-1', 't1', 'finding', 'fnd-1', 'Bank letter.pdf', 'application/pdf', 2048,
                'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855', 'a');
)";

// Each test gets its own directory and a database built by the application's migrations, which
// bring the tables and the history triggers. Tests change records through execute(), or from
// outside the bridge, and read what the triggers wrote through history_of() and last_change(). The
// tables start without the sample records, so a test that needs them runs kRecords first.
class ChangeHistoryTest : public ::testing::Test {
protected:
    // The migrations must be registered before load(), since no other step here creates the
    // schema. The folder is given as a callback that reads temp_, so this object must stay in
    // place while the bridge lives.
    ChangeHistoryTest() : bridge_([this] { return std::optional(data_dir()); }) {
        bridge_.register_migrations(kTarnwick, storage::application_migrations());
        bridge_.load({{"db", kTarnwick}});
    }
    // The body runs before any member is destroyed, so the connections are closed while the
    // directory that holds their files still exists.
    ~ChangeHistoryTest() override { bridge_.close_all(); }

    fs::path data_dir() const { return temp_ / "data"; }

    // The values bind to $1, $2 and so on. The query may also hold several statements separated by
    // semicolons, which is how kRecords goes in with one call.
    json execute(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.execute({{"db", kTarnwick}, {"query", query}, {"values", std::move(values)}}));
    }
    json select(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.select({{"db", kTarnwick}, {"query", query}, {"values", std::move(values)}}));
    }

    // The history of one record, oldest first, with its changes parsed.
    std::vector<json> history_of(const std::string& table, const std::string& id) {
        std::vector<json> rows;
        // Each row is taken as a copy because it is edited below. Ordering by the history's id
        // gives the order of recording, which the tests rely on when they index rows[1] or
        // rows[2].
        for (json row : select("SELECT operation, changes_json, after_signing FROM change_history "
                               "WHERE table_name = $1 AND record_id = $2 ORDER BY id",
                               {table, id})) {
            // The changes are stored as JSON text. Parsing them makes comparisons independent of
            // key order and spacing; the raw column is then dropped so that a row holds them once.
            row["changes"] = json::parse(row.at("changes_json").get<std::string>());
            row.erase("changes_json");
            rows.push_back(row);
        }
        return rows;
    }
    // Gives a null value when the record has no history. Calling at() on that null throws, so a
    // test that expects an entry fails instead of passing quietly.
    json last_change(const std::string& table, const std::string& id) {
        const auto rows = history_of(table, id);
        return rows.empty() ? json() : rows.back();
    }

    // The list comes from the live schema, so a table added by a migration is included without any
    // edit here unless kNotRecords names it. The order by name matters to the test that compares
    // it with the sorted case table.
    std::vector<std::string> record_tables() {
        std::vector<std::string> tables;
        for (const json& row : select("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                      "ORDER BY name")) {
            const std::string name = row.at("name");
            if (!kNotRecords.contains(name)) tables.push_back(name);
        }
        return tables;
    }

    // Declared before bridge_ because members are destroyed in reverse order: the bridge goes
    // first, and the directory it works in goes last.
    TempDir temp_;
    storage::DatabaseBridge bridge_;
};

// A table added later without triggers, or a column a trigger does not name, fails here.
TEST_F(ChangeHistoryTest, EveryRecordTableHasTriggersNamingEveryColumn) {
    std::set<std::string> all;
    for (const json& row : select("SELECT name FROM sqlite_master WHERE type = 'table'")) all.insert(row.at("name"));
    // An excluded name that no longer exists in the schema fails here, so a renamed table cannot
    // leave a dead entry in the exclusions.
    for (const std::string& excluded : kNotRecords) EXPECT_TRUE(all.contains(excluded)) << "stale exclusion " << excluded;

    const std::vector<std::string> tables = record_tables();
    // With no tables the loop below would check nothing and still pass.
    ASSERT_FALSE(tables.empty());
    for (const std::string& table : tables) {
        for (const std::string operation : {"insert", "update", "delete"}) {
            // LIKE ignores case for ASCII letters, so the lower-case operation finds AFTER INSERT
            // as well. The last condition leaves out triggers on the same table that do other
            // work, which keeps the expected count at exactly one for each operation.
            const json found = select("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = $1 AND "
                                      "sql LIKE $2 AND sql LIKE '%INSERT INTO change_history%'",
                                      {table, "%AFTER " + std::string(operation) + " ON " + table + "%"});
            ASSERT_EQ(found.size(), 1U) << table << " has no " << operation << " history trigger";
            const std::string sql = found[0].at("sql");
            // An insert trigger has only NEW and a delete trigger only OLD. An update has both;
            // its OLD side is checked here and the comparison with NEW further down.
            const std::string row = std::string(operation) == "insert" ? "NEW." : "OLD.";
            for (const json& column : select("SELECT name FROM pragma_table_info($1)", {table})) {
                const std::string name = column.at("name");
                // The word boundary stops a longer name from standing in for a shorter one: a
                // column named due would not be satisfied by NEW.due_date, because the underscore
                // counts as a word character.
                EXPECT_TRUE(std::regex_search(sql, std::regex(row + name + "\\b"))) << table << " " << operation << " " << name;
                if (std::string(operation) == "update") {
                    // IS NOT compares nulls as ordinary values. With <> a change from null to text
                    // would give null, which counts as false, and the change would go unrecorded.
                    // The search is for exact text, so the trigger must keep this spelling and
                    // spacing.
                    EXPECT_NE(sql.find("OLD." + name + " IS NOT NEW." + name), std::string::npos) << table << " " << name;
                }
            }
        }
    }
}

// One row of kRecords for each record table. The column must accept the text 'changed', so one
// restricted to numbers or to a fixed set of words would not do.
struct TableCase {
    std::string table;
    std::string id;
    std::string column;  // a text column the update changes
};

// GoogleTest finds this overload through the type's namespace and prints the table name in place
// of the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.table; }

// Every record table: the case list itself is checked against the schema below.
const std::vector<TableCase> kTableCases = {
    {"staff", "stf-1", "display_name"},
    {"cpe_event", "cpe-1", "topic"},
    {"cpe_exemption", "cx-1", "reason"},
    {"independence_affirmation", "aff-1", "note"},
    {"engagement", "eng-1", "title"},
    {"engagement_staff", "es-1", "role"},
    {"independence_assessment", "ia-1", "status"},
    {"finding", "fnd-1", "due_date"},
    {"quality_objective", "obj-1", "text"},
    {"quality_risk", "risk-1", "description"},
    {"quality_response", "resp-1", "description"},
    {"qm_policy", "pol-1", "body"},
    {"quality_plan_item", "qpi-1", "activity"},
    {"committee_member", "cm-1", "name"},
    {"committee_communication", "cc-1", "subject"},
    {"peer_review", "pr-1", "scope"},
    {"qc_inspection", "qc-1", "findings"},
    {"quality_evaluation", "eval-draft", "conclusion_basis"},
    {"quality_deficiency", "def-draft", "root_cause"},
    {"attachment", "att-1", "file_name"},
};

// Comparing whole sorted lists catches a table with no case, a case for a table that is gone, and
// a table listed twice.
TEST_F(ChangeHistoryTest, TheCaseTableCoversEveryRecordTable) {
    std::vector<std::string> cased;
    for (const TableCase& c : kTableCases) cased.push_back(c.table);
    std::sort(cased.begin(), cased.end());
    EXPECT_EQ(cased, record_tables());
}

// The parameter is added in a derived class so that the base fixture still serves the plain TEST_F
// tests.
class ChangeHistoryTableTest : public ChangeHistoryTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ChangeHistoryTableTest, InsertUpdateAndDeleteAreEachRecorded) {
    const TableCase& c = GetParam();
    execute(kRecords);

    // The oldest entry must be the insert. If the record has no history at all, at(0) throws and
    // the test fails.
    const json inserted = history_of(c.table, c.id).at(0);
    EXPECT_EQ(inserted.at("operation"), "insert");
    // An insert has no earlier value, so the entry holds a "new" side and no "old" one.
    EXPECT_EQ(inserted.at("changes").at("id"), json({{"new", c.id}}));
    // The earlier value is read from the table, not written into the case, so changes to the
    // sample text in kRecords need no change here.
    const json before = select("SELECT " + c.column + " AS v FROM " + c.table + " WHERE id = $1", {c.id})[0].at("v");

    // Placeholders can bind values but not table or column names, so those are joined into the
    // text; they come from kTableCases.
    execute("UPDATE " + c.table + " SET " + c.column + " = 'changed' WHERE id = $1", {c.id});
    json expected = {{"new", "changed"}};
    // A null side is left out instead of being stored as null. This matters for columns that
    // kRecords does not fill, such as the note of an affirmation.
    if (!before.is_null()) expected["old"] = before;
    EXPECT_EQ(last_change(c.table, c.id).at("operation"), "update");
    // Only what changed: no other column appears.
    EXPECT_EQ(last_change(c.table, c.id).at("changes"), json({{c.column, expected}}));

    // An update that changes nothing adds nothing.
    const auto count = history_of(c.table, c.id).size();
    // The same text is written again, so every old value equals its new one and the trigger has
    // nothing to record.
    execute("UPDATE " + c.table + " SET " + c.column + " = 'changed' WHERE id = $1", {c.id});
    EXPECT_EQ(history_of(c.table, c.id).size(), count);

    // Both tables hold a row that points at eng-1. The independence assessment does too, but it
    // needs no such step, because it is removed along with its engagement.
    if (c.table == "engagement") execute("DELETE FROM finding; DELETE FROM qc_inspection");  // else refused
    execute("DELETE FROM " + c.table + " WHERE id = $1", {c.id});
    const json deleted = last_change(c.table, c.id);
    EXPECT_EQ(deleted.at("operation"), "delete");
    // The "old" side is the value at the time of the delete, which is the text written by the
    // update above and not the one from kRecords.
    EXPECT_EQ(deleted.at("changes").at(c.column), json({{"old", "changed"}}));
}

// The table name becomes the test's suffix. Such a suffix may hold only letters, digits and
// underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(Tables, ChangeHistoryTableTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return info.param.table; });

TEST_F(ChangeHistoryTest, ACascadeRecordsEveryRowItRemoves) {
    execute(kRecords);
    // Only the staff row is named. The other four rows go through foreign key cascades, and SQLite
    // fires the delete triggers of the child tables for those too.
    execute("DELETE FROM staff WHERE id = 'stf-1'");
    for (const auto& [table, id] : std::vector<std::pair<std::string, std::string>>{
             {"staff", "stf-1"}, {"cpe_event", "cpe-1"}, {"cpe_exemption", "cx-1"}, {"independence_affirmation", "aff-1"}, {"engagement_staff", "es-1"}}) {
        // A row the cascade missed, or removed without a record, would still show its insert as
        // the last change.
        EXPECT_EQ(last_change(table, id).at("operation"), "delete") << table;
    }
}

// The table and id name the record whose attachments are checked. The removal need not name that
// record: it may delete a parent whose cascade takes it.
struct OwnerCase {
    std::string name;
    std::string table;    // the record kind the attachment belongs to
    std::string id;
    std::string removal;  // what deletes the record
};

void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class AttachmentOwnerTest : public ChangeHistoryTest, public ::testing::WithParamInterface<OwnerCase> {};

// Deleting a record, directly or by a cascade, removes the rows of its
// attachments (recorded in the history) and no one else's.
TEST_P(AttachmentOwnerTest, ARecordTakesItsAttachmentsWithIt) {
    const OwnerCase& c = GetParam();
    execute(kRecords);
    // One record of each kind that is checked for owning attachments, all present in kRecords.
    // Each gets a file in the loop below, whichever of them the case removes.
    const std::vector<std::pair<std::string, std::string>> owners = {
        {"cpe_event", "cpe-1"}, {"independence_affirmation", "aff-1"}, {"engagement_staff", "es-1"},
        {"independence_assessment", "ia-1"}, {"finding", "fnd-1"}, {"peer_review", "pr-1"},
        {"qc_inspection", "qc-1"}, {"quality_evaluation", "eval-draft"}};
    for (const auto& [table, id] : owners) {
        // The attachment's id is built from the table name, as in att-finding, so the later checks
        // can work it out again. The hash is filler of 64 characters, the length of a SHA-256
        // digest in hex.
        execute("INSERT INTO attachment (id, tenant_id, record_table, record_id, file_name, media_type, size, sha256, "
                "attached_at) VALUES ($1, 't1', $2, $3, 'a.pdf', 'application/pdf', 1, $4, 'a')",
                {"att-" + table, table, id, std::string(64, 'c')});
    }
    // A different record of the same kind keeps its file.
    execute("INSERT INTO attachment (id, tenant_id, record_table, record_id, file_name, media_type, size, sha256, "
            "attached_at) VALUES ('att-other', 't1', $1, 'another', 'b.pdf', 'application/pdf', 1, $2, 'a')",
            {c.table, std::string(64, 'd')});

    execute(c.removal);
    // For a finding this covers two files, since kRecords already attaches att-1 to fnd-1 and the
    // loop adds att-finding.
    EXPECT_EQ(select("SELECT count(*) AS n FROM attachment WHERE record_table = $1 AND record_id = $2", {c.table, c.id}),
              json::parse(R"([{"n":0}])"));
    EXPECT_EQ(last_change("attachment", "att-" + c.table).at("operation"), "delete");
    // Every attachment left belongs to a record that still exists, or to none of the fixture's.
    for (const auto& [table, id] : owners) {
        // Record and file are looked up separately and must agree, so no case has to list what its
        // removal takes along. Deleting stf-1, for example, removes the CPE entry, the affirmation
        // and the team statement with their files, while the finding and its file both remain.
        const bool record_left = !select("SELECT 1 AS x FROM " + table + " WHERE id = $1", {id}).empty();
        const bool file_left = !select("SELECT 1 AS x FROM attachment WHERE id = $1", {"att-" + table}).empty();
        EXPECT_EQ(file_left, record_left) << table;
    }
    // This file shares the removed record's table but not its id, so a trigger that matched on
    // record_table alone would delete it and fail here.
    EXPECT_EQ(select("SELECT count(*) AS n FROM attachment WHERE id = 'att-other'"), json::parse(R"([{"n":1}])"));
}

// The first eight cases delete the owner itself and the last two delete a parent. The engagement
// goes only after findings and inspections are cleared, since those rows would block it.
INSTANTIATE_TEST_SUITE_P(
    Owners, AttachmentOwnerTest,
    ::testing::Values(
        OwnerCase{"CpeEntry", "cpe_event", "cpe-1", "DELETE FROM cpe_event WHERE id = 'cpe-1'"},
        OwnerCase{"Affirmation", "independence_affirmation", "aff-1", "DELETE FROM independence_affirmation WHERE id = 'aff-1'"},
        OwnerCase{"TeamStatement", "engagement_staff", "es-1", "DELETE FROM engagement_staff WHERE id = 'es-1'"},
        OwnerCase{"Assessment", "independence_assessment", "ia-1", "DELETE FROM independence_assessment WHERE id = 'ia-1'"},
        OwnerCase{"Finding", "finding", "fnd-1", "DELETE FROM finding WHERE id = 'fnd-1'"},
        OwnerCase{"PeerReview", "peer_review", "pr-1", "DELETE FROM peer_review WHERE id = 'pr-1'"},
        OwnerCase{"Inspection", "qc_inspection", "qc-1", "DELETE FROM qc_inspection WHERE id = 'qc-1'"},
        OwnerCase{"Evaluation", "quality_evaluation", "eval-draft", "DELETE FROM quality_evaluation WHERE id = 'eval-draft'"},
        // Cascades: a person takes their CPE entries, affirmations and team statements.
        OwnerCase{"CpeEntryWithItsPerson", "cpe_event", "cpe-1", "DELETE FROM staff WHERE id = 'stf-1'"},
        OwnerCase{"AssessmentWithItsEngagement", "independence_assessment", "ia-1",
                  "DELETE FROM finding; DELETE FROM qc_inspection; DELETE FROM engagement"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChangeHistoryTest, TimeIsUtcWithMilliseconds) {
    execute(kRecords);
    const std::string at = select("SELECT changed_at FROM change_history LIMIT 1")[0].at("changed_at");
    // The form 2026-01-10T08:30:00.125Z has 10 characters of date, the T, 8 of time, the point, 3
    // digits and the Z: 24 in all, with T at index 10 and the point at 19. The length is tested
    // first, so the indexes are not read in a shorter string.
    EXPECT_TRUE(at.size() == 24 && at[10] == 'T' && at[19] == '.' && at.back() == 'Z') << at;
}

// The recorded value is a plain string when the text is kept whole, and an object with "large" and
// "bytes" when only the size is kept.
struct LargeCase {
    std::string name;
    std::string text;
    json recorded;  // what the history holds for it
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.name; }

// The string constructor can repeat only a single char, so a character of several bytes needs this
// loop. Zero times gives an empty string.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class ChangeHistoryLargeTest : public ChangeHistoryTest, public ::testing::WithParamInterface<LargeCase> {};

// Over 10 KB (10,240 bytes, counted in UTF-8) a side keeps only its size.
TEST_P(ChangeHistoryLargeTest, LargeTextKeepsItsSizeNotItsValue) {
    const LargeCase& c = GetParam();
    execute(kRecords);
    execute("UPDATE qm_policy SET body = $1 WHERE id = 'pol-1'", {c.text});
    // The first update puts the text on the "new" side and this one moves it to the "old" side, so
    // both sides meet the limit. The title changes in the same statement to show that a small
    // column is still kept in full.
    execute("UPDATE qm_policy SET body = 'short', title = 'Hiring' WHERE id = 'pol-1'");
    const auto rows = history_of("qm_policy", "pol-1");
    // The three entries are the insert from kRecords and the two updates.
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[1].at("changes").at("body"), json({{"old", "We hire."}, {"new", c.recorded}}));
    EXPECT_EQ(rows[2].at("changes").at("body"), json({{"old", c.recorded}, {"new", "short"}}));
    EXPECT_EQ(rows[2].at("changes").at("title"), json({{"old", "Staffing"}, {"new", "Hiring"}}));  // kept beside it
    // The cast to BLOB makes length() count bytes, where on text it would count characters. The
    // maximum runs over the whole history, so a large value that slipped into any entry would
    // show.
    const std::int64_t stored = select("SELECT max(length(CAST(changes_json AS BLOB))) AS n FROM change_history")[0].at("n");
    // Only the size marker promises a short entry. At the limit the full 10,240 bytes are stored,
    // which is well above 1000.
    if (c.recorded.is_object()) {
        EXPECT_LT(stored, 1000);
    }
}

// The first two cases sit on either side of the limit: 10,240 bytes are kept and 10,241 are not.
// The three-byte character gives 3,500 × 3 = 10,500 bytes, and the last case is 1,048,576 bytes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChangeHistoryLargeTest,
    ::testing::Values(LargeCase{"AtTheLimit", std::string(10240, 'x'), std::string(10240, 'x')},
                      LargeCase{"OneByteOver", std::string(10241, 'x'), json({{"large", 1}, {"bytes", 10241}})},
                      // 3,500 characters of three bytes each: over the limit in bytes, not in characters.
                      LargeCase{"CountedInBytes", repeated("\xE2\x82\xAC", 3500), json({{"large", 1}, {"bytes", 10500}})},
                      LargeCase{"Megabyte", std::string(1 << 20, 'y'), json({{"large", 1}, {"bytes", 1 << 20}})}),
    [](const auto& info) { return info.param.name; });

// The change runs after kRecords, where eval-signed is already signed and eval-draft is not. The
// table and id say whose last history entry is examined.
struct SigningCase {
    std::string name;
    std::string change;
    std::string table;
    std::string id;
    bool flagged;
};

void PrintTo(const SigningCase& c, std::ostream* out) { *out << c.name; }

class ChangeHistorySigningTest : public ChangeHistoryTest, public ::testing::WithParamInterface<SigningCase> {};

TEST_P(ChangeHistorySigningTest, ChangesAfterSigningAreMarked) {
    const SigningCase& c = GetParam();
    execute(kRecords);
    // For the signing itself the change is a SELECT that records nothing, so the last entry is
    // still the UPDATE in kRecords that set the status to Signed.
    execute(c.change);
    const json last = last_change(c.table, c.id);
    // Without an entry there is no mark to read, so the test stops here with a clear failure.
    ASSERT_FALSE(last.is_null());
    EXPECT_EQ(last.at("after_signing"), c.flagged ? 1 : 0) << last.dump();
}

// Together the cases fix the rule. For an evaluation the status before the change decides: signing
// starts from Draft and is not marked, while reopening starts from Signed and is. A deficiency
// follows its evaluation, including one it is moved onto. Setting remediated_at, with updated_at
// beside it, is the exception, and it is lost as soon as another column such as severity changes
// too.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeHistorySigningTest,
    ::testing::Values(
        SigningCase{"TheSigningItself", "SELECT 1", "quality_evaluation", "eval-signed", false},
        SigningCase{"DraftEdited", "UPDATE quality_evaluation SET conclusion = 'DoesNotAchieve' WHERE id = 'eval-draft'",
                    "quality_evaluation", "eval-draft", false},
        SigningCase{"SignedConclusionEdited",
                    "UPDATE quality_evaluation SET conclusion = 'DoesNotAchieve' WHERE id = 'eval-signed'",
                    "quality_evaluation", "eval-signed", true},
        SigningCase{"SignedEvaluationReopened", "UPDATE quality_evaluation SET status = 'Draft' WHERE id = 'eval-signed'",
                    "quality_evaluation", "eval-signed", true},
        SigningCase{"SignedEvaluationDeleted", "DELETE FROM quality_evaluation WHERE id = 'eval-signed'",
                    "quality_evaluation", "eval-signed", true},
        SigningCase{"RemediationDate",
                    "UPDATE quality_deficiency SET remediated_at = '2026-05-01', updated_at = 'v' WHERE id = 'def-signed'",
                    "quality_deficiency", "def-signed", false},
        SigningCase{"SignedDeficiencyReworded",
                    "UPDATE quality_deficiency SET description = 'Fine', updated_at = 'v' WHERE id = 'def-signed'",
                    "quality_deficiency", "def-signed", true},
        SigningCase{"RemediationDateAndSeverity",
                    "UPDATE quality_deficiency SET remediated_at = '2026-05-01', severity = 'SevereDeficiency' "
                    "WHERE id = 'def-signed'",
                    "quality_deficiency", "def-signed", true},
        SigningCase{"DeficiencyAddedAfterSigning",
                    "INSERT INTO quality_deficiency (id, tenant_id, evaluation_id, component, severity, description, "
                    "created_at, updated_at) VALUES ('def-late', 't1', 'eval-signed', 'Resources', 'Deficiency', 'x', "
                    "'c', 'u')",
                    "quality_deficiency", "def-late", true},
        SigningCase{"SignedDeficiencyDeleted", "DELETE FROM quality_deficiency WHERE id = 'def-signed'",
                    "quality_deficiency", "def-signed", true},
        SigningCase{"DraftDeficiencyEdited", "UPDATE quality_deficiency SET description = 'y' WHERE id = 'def-draft'",
                    "quality_deficiency", "def-draft", false},
        SigningCase{"DeficiencyMovedOntoASignedEvaluation",
                    "UPDATE quality_deficiency SET evaluation_id = 'eval-signed' WHERE id = 'def-draft'",
                    "quality_deficiency", "def-draft", true},
        SigningCase{"OtherRecordsNever", "UPDATE finding SET title = 'x' WHERE id = 'fnd-1'", "finding", "fnd-1",
                    false}),
    [](const auto& info) { return info.param.name; });

#ifndef _WIN32
// The sqlite3 shell, with nothing of the program loaded, is recorded all the same.
TEST_F(ChangeHistoryTest, AChangeFromTheSqliteShellIsRecorded) {
    const fs::path shell = "/usr/bin/sqlite3";
    // GTEST_SKIP leaves the test at once, so a machine without the shell reports a skip and not a
    // failure.
    if (!fs::exists(shell)) GTEST_SKIP() << "no sqlite3 shell";
    execute(kRecords);
    execute("UPDATE finding SET due_date = '2026-06-30' WHERE id = 'fnd-1'");
    // The bridge gives up its connections first, so the shell works on the file with no other
    // holder in this process.
    bridge_.close_all();

    // The shell takes the database path and then the SQL as arguments. Both updates are in a
    // single argument, and the values are written as literals because nothing binds them here.
    ChildProcess child(shell, {(data_dir() / "tarnwick.db").string(),
                               "UPDATE finding SET title = 'Reconciliations late' WHERE id = 'fnd-1';"
                               "UPDATE quality_deficiency SET description = 'Edited in the shell' WHERE id = 'def-signed';"});
    const ChildProcess::Ending ending = child.wait();
    ASSERT_FALSE(ending.killed);
    // A non-zero exit would mean the SQL did not run cleanly, and the history checks below would
    // then say nothing about the triggers.
    ASSERT_EQ(ending.exit_code, 0);

    bridge_.load({{"db", kTarnwick}});
    const auto rows = history_of("finding", "fnd-1");
    // One insert from kRecords, one update through the bridge and one from the shell, all in a
    // single sequence.
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[1].at("changes"), json({{"due_date", {{"old", "2026-03-01"}, {"new", "2026-06-30"}}}}));
    EXPECT_EQ(rows[2].at("changes"), json({{"title", {{"old", "Late reconciliations"}, {"new", "Reconciliations late"}}}}));
    // The mark is set for a shell edit as well, so it depends on the database's own triggers and
    // not on anything in the bridge.
    EXPECT_EQ(last_change("quality_deficiency", "def-signed").at("after_signing"), 1);
}
#endif

// A snapshot carries the history as it stood; restoring it brings that back.
TEST_F(ChangeHistoryTest, TheHistoryTravelsWithASnapshot) {
    // Turns whole seconds since the epoch into a time point, so the test runs on fixed times and
    // the snapshot's name is known in advance.
    const auto at = [](std::int64_t s) { return std::chrono::system_clock::time_point{std::chrono::seconds{s}}; };
    execute(kRecords);
    execute("UPDATE finding SET due_date = '2026-06-30' WHERE id = 'fnd-1'");
    // The records are written and the connections closed before the copy is taken; the database is
    // loaded again only afterwards.
    bridge_.close_all();

    const auto folder = [this] { return std::optional(data_dir()); };
    // The recovery's clock stands 100,000 seconds after the time given to the backup. The
    // snapshot's name therefore shows which of the two was used.
    host::DatabaseRecovery recovery(bridge_, folder, [&] { return at(1'765'900'000); });
    std::ostringstream report;
    host::check_then_back_up(recovery, data_dir(), at(1'765'800'000), report);
    // An empty report means the check and the backup had nothing to complain of. The rest of the
    // test needs the snapshot, so it stops here otherwise.
    ASSERT_EQ(report.str(), "");

    bridge_.load({{"db", kTarnwick}});
    execute("UPDATE finding SET title = 'After the snapshot' WHERE id = 'fnd-1'");
    // The third entry is the title change made after the snapshot. Seeing it now gives meaning to
    // its absence after the restore.
    ASSERT_EQ(history_of("finding", "fnd-1").size(), 3U);
    // The number in the name is the backup time passed above, 1765800000. The database is loaded
    // when the restore is called, and it is loaded again before anything is read.
    recovery.restore_snapshot("tarnwick-1765800000.db");
    bridge_.load({{"db", kTarnwick}});

    const auto rows = history_of("finding", "fnd-1");
    // The insert and the due date change remain. The later title change is gone from the history
    // because the history is a table in the same file as the records.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].at("changes"), json({{"due_date", {{"old", "2026-03-01"}, {"new", "2026-06-30"}}}}));
    // And it keeps recording after the restore.
    execute("UPDATE finding SET title = 'Restored, then edited' WHERE id = 'fnd-1'");
    // Two restored entries and one new one. The triggers are part of the database file, so they
    // come back with the snapshot and keep working.
    EXPECT_EQ(history_of("finding", "fnd-1").size(), 3U);
}

}  // namespace
}  // namespace tessary::testing
