// What the schema itself enforces, seen through the bridge: cascading and
// refused deletes, unique keys, foreign keys on insert and column defaults.
#include <gtest/gtest.h>

#include <ostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "database_bridge.hpp"
#include "migration.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Runs SQL through a DatabaseBridge on a database built from the application's own migrations, and
// checks which writes the schema accepts, refuses or carries on into other tables. A common
// fixture opens the database and turns the bridge's JSON replies into values the tests can
// compare; the parameterised fixtures add a case type that holds SQL text and the expected
// outcome. Each test loads the same records first, so ids such as eng-1 in the case tables mean
// rows of that script, and changing a record there can shift expectations further down. A refused
// write arrives as an exception, which the fixture turns into a string, with the empty string
// standing for success.
const std::string kTarnwick = "sqlite:tarnwick.db";

// Parents and children enough for every case; each case deletes from it.
constexpr const char* kRecords = R"(
    INSERT INTO staff (id, tenant_id, email, display_name, created_at, updated_at) VALUES
        ('staff-1', 't1', 'ann@example.org', 'Ann', 'c', 'u'),
        ('staff-2', 't1', 'bob@example.org', 'Bob', 'c', 'u');
    INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, created_at, updated_at)
    VALUES
        ('cpe-1', 't1', 'staff-1', '2024-01-10', 'Ethics', 120, 'Ethics', 'c', 'u'),
        ('cpe-2', 't1', 'staff-1', '2024-02-10', 'Sampling', 240, 'Auditing', 'c', 'u'),
        ('cpe-3', 't1', 'staff-2', '2024-03-10', 'Fraud', 60, 'Auditing', 'c', 'u');
    INSERT INTO independence_affirmation (id, tenant_id, staff_id, year, received_on, created_at) VALUES
        ('aff-1', 't1', 'staff-1', 2024, '2024-01-02', 'c'),
        ('aff-2', 't1', 'staff-2', 2024, '2024-01-03', 'c');
    INSERT INTO cpe_exemption (id, tenant_id, staff_id, from_date, to_date, reason, created_at) VALUES
        ('cex-1', 't1', 'staff-1', '2024-03-01', '2024-08-31', 'Military service', 'c'),
        ('cex-2', 't1', 'staff-2', '2024-05-01', '2024-05-31', 'Illness', 'c');
    INSERT INTO engagement (id, tenant_id, title, category, status, year) VALUES
        ('eng-1', 't1', 'Payroll', 'Financial', 'Fieldwork', 2024),
        ('eng-2', 't1', 'Grants', 'Performance', 'Planning', 2024);
    INSERT INTO engagement_staff (id, tenant_id, engagement_id, staff_id, role, created_at) VALUES
        ('es-1', 't1', 'eng-1', 'staff-1', 'Lead', 'c'),
        ('es-2', 't1', 'eng-2', 'staff-1', 'Reviewer', 'c'),
        ('es-3', 't1', 'eng-2', 'staff-2', 'Staff', 'c');
    INSERT INTO independence_assessment (id, tenant_id, audit_id, status, threats_json, created_at, updated_at)
    VALUES
        ('ia-1', 't1', 'eng-1', 'Complete', '[]', 'c', 'u'),
        ('ia-2', 't1', 'eng-2', 'Draft', '[]', 'c', 'u');
    INSERT INTO quality_objective (id, tenant_id, component, code, text) VALUES
        ('obj-1', 't1', 'Governance', 'GOV-1', 'Tone at the top'),
        ('obj-2', 't1', 'Resources', NULL, 'Enough staff');
    INSERT INTO quality_risk (id, objective_id, description, likelihood, impact) VALUES
        ('risk-1', 'obj-1', 'Weak oversight', 'Low', 'High'),
        ('risk-2', 'obj-1', 'No charter', 'Low', 'Low'),
        ('risk-3', 'obj-2', 'Turnover', 'High', 'High');
    INSERT INTO quality_response (id, risk_id, description) VALUES
        ('resp-1', 'risk-1', 'Quarterly review'),
        ('resp-2', 'risk-1', 'Board briefing'),
        ('resp-3', 'risk-2', 'Adopt a charter'),
        ('resp-4', 'risk-3', 'Hiring plan');
    INSERT INTO quality_evaluation (id, tenant_id, period_label, status, created_at, updated_at) VALUES
        ('eval-1', 't1', 'FY2023', 'Signed', 'c', 'u'),
        ('eval-2', 't1', 'FY2024', 'Draft', 'c', 'u');
    INSERT INTO quality_deficiency (id, tenant_id, evaluation_id, component, severity, description, created_at,
                                    updated_at)
    VALUES
        ('def-1', 't1', 'eval-1', 'Monitoring', 'Significant', 'Late inspections', 'c', 'u'),
        ('def-2', 't1', 'eval-1', 'Resources', 'Minor', 'Thin bench', 'c', 'u'),
        ('def-3', 't1', 'eval-2', 'Monitoring', 'Minor', 'Open items', 'c', 'u');
)";

// The records script puts nothing into finding or qc_inspection. They are listed because the
// evidence cases insert there, and the before-and-after comparison must cover that row too. Tables
// missing from this list, such as quality_plan_item, are not compared.
const std::vector<std::string> kRecordTables = {
    "staff",      "cpe_event",         "cpe_exemption",            "independence_affirmation", "engagement",         "engagement_staff",
    "independence_assessment", "quality_objective", "quality_risk",  "quality_response", "quality_evaluation",
    "quality_deficiency",      "finding",           "qc_inspection"};

// The constructor leaves a loaded database with the schema in place but none of the test records,
// so a test has to run kRecords itself. googletest builds a new fixture object for each test and
// each parameter, so bridge_ is never shared between cases.
class SchemaTest : public ::testing::Test {
protected:
    // The lambda reads temp_ through this whenever the bridge asks for its data directory, so the
    // fixture must stay at the same address and temp_ must outlive bridge_.
    SchemaTest() : bridge_([this] { return std::optional(temp_ / "data"); }) {
        // Migrations are registered under the same database name that load is given next, and
        // before it. No test creates a table, so the migrations are the only source of the schema
        // under test.
        bridge_.register_migrations(kTarnwick, storage::application_migrations());
        bridge_.load({{"db", kTarnwick}});
    }

    // Values are bound by position, the first one to $1. The default is an empty array because a
    // default-constructed json would be null. Element 0 of the parsed reply is the number of rows
    // changed, which the delete tests compare with 1; errors pass through as exceptions.
    json execute(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.execute({{"db", kTarnwick}, {"query", query}, {"values", std::move(values)}}));
    }
    // The reply parses to an array of row objects keyed by column name, so a count query with an
    // alias gives, for example, [{"kept":1}].
    json select(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.select({{"db", kTarnwick}, {"query", query}, {"values", std::move(values)}}));
    }
    // Returns the error text of a failed statement, or "" when it went through. Use it only for
    // the statement under test: setup goes through execute, where a failure throws and fails the
    // test instead of passing for an expected refusal.
    std::string error_of(const std::string& query, json values = json::array()) {
        try {
            execute(query, std::move(values));
        } catch (const std::exception& error) {
            // The whole text is kept, prefix and code included, since some cases compare it in
            // full and others search it for a part.
            return error.what();
        }
        return "";
    }

    // The ids come back in ascending text order, so expected lists must be written in that order
    // as well. The table name is joined into the SQL because a parameter can stand for a value but
    // not for an identifier.
    std::vector<std::string> ids(const std::string& table) {
        std::vector<std::string> result;
        for (const json& row : select("SELECT id FROM " + table + " ORDER BY id")) result.push_back(row.at("id"));
        return result;
    }

    // Every row of every table the records touch.
    json contents() {
        // Starts as null and becomes an object at the first assignment by table name. Sorting the
        // rows by id keeps the comparison of two snapshots independent of the order in which
        // SQLite happens to return them.
        json all;
        for (const std::string& table : kRecordTables) all[table] = select("SELECT * FROM " + table + " ORDER BY id");
        return all;
    }

    // Must stay declared before bridge_: members are built in this order and destroyed in reverse,
    // so the directory object exists before the bridge can ask for it and goes away only after the
    // bridge is gone.
    TempDir temp_;
    storage::DatabaseBridge bridge_;
};

// One parent row to delete and the ids expected to survive. Tables that must lose rows and tables
// that must stay whole are both listed in remaining; a table left out is not checked.
struct CascadeCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters and digits only.
    std::string name;
    std::string table;
    std::string id;
    std::vector<std::pair<std::string, std::vector<std::string>>> remaining;  // table, ids left
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it, failure messages would show the raw bytes of the struct.
void PrintTo(const CascadeCase& c, std::ostream* out) { *out << c.name; }

// SchemaTest derives from the plain Test class, so the parameter support is mixed in through
// WithParamInterface instead of TestWithParam.
class SchemaCascadeTest : public SchemaTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(SchemaCascadeTest, OneDeleteRemovesTheDependentRows) {
    // Parents come before their children in the script, so the rows satisfy the foreign keys as
    // they go in.
    execute(kRecords);
    const CascadeCase& c = GetParam();

    // One statement, one parent row changed directly; the rest goes by the keys.
    EXPECT_EQ(execute("DELETE FROM " + c.table + " WHERE id = $1", {c.id}).at(0), 1);

    // The table name is streamed into the failure message because one case checks several tables
    // in this loop.
    for (const auto& [table, expected] : c.remaining) EXPECT_EQ(ids(table), expected) << table;
}

// The objective case covers two levels: deleting obj-1 takes risk-1 and risk-2, and with them
// resp-1 to resp-3, leaving only risk-3 and resp-4 under obj-2. The risk case shows that deletes
// do not travel upwards, as both objectives stay. Deleting staff-1 removes the assignments es-1
// and es-2 but neither engagement. The engagement case uses eng-2, to which no finding or
// inspection refers.
INSTANTIATE_TEST_SUITE_P(
    Parents, SchemaCascadeTest,
    ::testing::Values(
        CascadeCase{"StaffMember",
                    "staff",
                    "staff-1",
                    {{"staff", {"staff-2"}},
                     {"cpe_event", {"cpe-3"}},
                     {"cpe_exemption", {"cex-2"}},
                     {"independence_affirmation", {"aff-2"}},
                     {"engagement_staff", {"es-3"}},
                     {"engagement", {"eng-1", "eng-2"}}}},
        CascadeCase{"EngagementWithoutFindingsOrInspections",
                    "engagement",
                    "eng-2",
                    {{"engagement", {"eng-1"}},
                     {"independence_assessment", {"ia-1"}},
                     {"engagement_staff", {"es-1"}},
                     {"staff", {"staff-1", "staff-2"}}}},
        CascadeCase{"ObjectiveTakesItsRisksAndTheirResponses",
                    "quality_objective",
                    "obj-1",
                    {{"quality_objective", {"obj-2"}},
                     {"quality_risk", {"risk-3"}},
                     {"quality_response", {"resp-4"}}}},
        CascadeCase{"Risk",
                    "quality_risk",
                    "risk-1",
                    {{"quality_objective", {"obj-1", "obj-2"}},
                     {"quality_risk", {"risk-2", "risk-3"}},
                     {"quality_response", {"resp-3", "resp-4"}}}},
        CascadeCase{"Evaluation",
                    "quality_evaluation",
                    "eval-1",
                    {{"quality_evaluation", {"eval-2"}}, {"quality_deficiency", {"def-3"}}}}),
    [](const ::testing::TestParamInfo<CascadeCase>& info) { return info.param.name; });

// Three pieces of SQL run in turn around two attempts to delete eng-1: the first must fail because
// of record, the second must succeed after release.
struct EvidenceCase {
    std::string name;
    std::string record;   // refers to eng-1
    std::string release;  // makes eng-1 deletable again
    // A query that must return a single row with kept equal to 1. Finding counts its one detached
    // row; QcInspection selects count(*) = 0, which SQLite evaluates to 1 when the table is empty,
    // so both fit the same comparison.
    std::string kept;     // what is left of the evidence afterwards
};

void PrintTo(const EvidenceCase& c, std::ostream* out) { *out << c.name; }

class SchemaEvidenceTest : public SchemaTest, public ::testing::WithParamInterface<EvidenceCase> {};

// The same delete is tried twice, so the reference from the evidence row is the only thing that
// can explain the different results.
TEST_P(SchemaEvidenceTest, EngagementDeleteIsRefusedWhileEvidenceRefersToIt) {
    execute(kRecords);
    execute(GetParam().record);
    // Taken after the evidence row is inserted, so the comparison below also proves that the
    // refused delete left that row alone.
    const json before = contents();

    const std::string error = error_of("DELETE FROM engagement WHERE id = $1", {"eng-1"});
    // 787 is SQLite's extended code for a foreign key failure: the base constraint code 19 plus 3
    // * 256. Checking it separates this refusal from other constraint errors, which share the base
    // code.
    EXPECT_NE(error.find("(code: 787)"), std::string::npos) << error;
    EXPECT_NE(error.find("FOREIGN KEY constraint failed"), std::string::npos) << error;
    // eng-1 also owns es-1 and ia-1, which a successful delete removes by cascade. Equality here
    // shows that the refusal undid the statement as a whole, with no dependent rows lost on the
    // way.
    EXPECT_EQ(contents(), before);

    // A finding is detached by setting its audit_id to NULL and so outlives the engagement, while
    // an inspection is deleted outright.
    execute(GetParam().release);
    EXPECT_EQ(execute("DELETE FROM engagement WHERE id = $1", {"eng-1"}).at(0), 1);
    EXPECT_EQ(ids("engagement"), std::vector<std::string>{"eng-2"});
    EXPECT_EQ(ids("independence_assessment"), std::vector<std::string>{"ia-2"});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-element vectors above have no comma and do without them.
    EXPECT_EQ(ids("engagement_staff"), (std::vector<std::string>{"es-2", "es-3"}));
    EXPECT_EQ(select(GetParam().kept), json::parse(R"([{"kept":1}])"));
}

INSTANTIATE_TEST_SUITE_P(
    Evidence, SchemaEvidenceTest,
    ::testing::Values(
        EvidenceCase{"Finding",
                     "INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, "
                     "framework, created_at, updated_at) VALUES ('fnd-1', 't1', 'eng-1', 'F-1', 'Late deposits', "
                     "'High', 'Open', '2024-02-01', 'GAGAS', 'c', 'u')",
                     "UPDATE finding SET audit_id = NULL WHERE id = 'fnd-1'",
                     "SELECT count(*) AS kept FROM finding WHERE id = 'fnd-1' AND audit_id IS NULL"},
        EvidenceCase{"QcInspection",
                     "INSERT INTO qc_inspection (id, tenant_id, audit_id, inspection_date, inspector_name, "
                     "created_at, updated_at) VALUES ('qc-1', 't1', 'eng-1', '2024-05-01', 'Cas', 'c', 'u')",
                     "DELETE FROM qc_inspection WHERE id = 'qc-1'",
                     "SELECT count(*) = 0 AS kept FROM qc_inspection"}),
    [](const ::testing::TestParamInfo<EvidenceCase>& info) { return info.param.name; });

// One write tried on top of the shared records, with an optional earlier write that creates the
// row it collides with or changes.
struct WriteCase {
    std::string name;
    // Left empty when the shared records already hold what the statement needs, such as aff-1 for
    // the second affirmation of 2024.
    std::string setup;
    std::string statement;
    std::string error;  // "" when the write succeeds; else a part of the text, or all of it when `exact`
    // Set where the complete message matters, including the bridge's prefix and the code. Cases
    // that only need the constraint named leave it out.
    bool exact = false;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class SchemaConstraintTest : public SchemaTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SchemaConstraintTest, WriteIsAcceptedOrRefused) {
    execute(kRecords);
    // Runs outside error_of, so a broken setup fails the test with its own exception and cannot be
    // mistaken for the expected refusal.
    if (!GetParam().setup.empty()) execute(GetParam().setup);
    const std::string error = error_of(GetParam().statement);
    // An empty expectation has to be compared for equality: searching a text for "" succeeds at
    // position 0, so the other branch would accept an error where the write should have gone
    // through.
    if (GetParam().error.empty() || GetParam().exact) {
        EXPECT_EQ(error, GetParam().error);
    } else {
        // Prints the actual text, which is empty if the write was wrongly accepted.
        EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    }
}

// These prefixes end just after VALUES, so a case appends only its rows, in the column order given
// here. They are plain pointers and must be wrapped in std::string before +, since two C strings
// cannot be added.
const char* const kPlanItem =
    "INSERT INTO quality_plan_item (id, tenant_id, year, activity, category, code, target_date, created_at) VALUES ";
const char* const kObjective = "INSERT INTO quality_objective (id, tenant_id, component, code, text) VALUES ";
const char* const kAffirmation =
    "INSERT INTO independence_affirmation (id, tenant_id, staff_id, year, received_on, created_at) VALUES ";
// SQLite does not say which foreign key failed, so this text is the same for all tables. A case
// using it should therefore break one key only: es-9, for example, names the unknown eng-9 but the
// existing staff-1.
const std::string kForeignKeyFailed = "error returned from database: (code: 787) FOREIGN KEY constraint failed";

// Most refusals are paired with a near miss that must pass, which pins down the key's columns.
// MON-1 twice in 2024 is refused, but once in 2024 and once in 2025 is accepted, so the year
// belongs to the key. Likewise an exemption from 2024-06-01 to 2024-05-31 fails while one ending
// on 2024-06-01 passes. Repeated NULL codes are accepted because SQLite treats NULLs as distinct
// in a unique index.
INSTANTIATE_TEST_SUITE_P(
    Keys, SchemaConstraintTest,
    ::testing::Values(
        // Objective codes: starter-pack codes are unique, the organisation's own are NULL.
        WriteCase{"ObjectivesWithoutCode", std::string(kObjective) + "('obj-3', 't1', 'Ethics', NULL, 'A')",
                  std::string(kObjective) + "('obj-4', 't1', 'Ethics', NULL, 'B')", ""},
        WriteCase{"ObjectivesWithTheSameCode", "", std::string(kObjective) + "('obj-3', 't1', 'Ethics', 'GOV-1', 'A')",
                  "UNIQUE constraint failed: quality_objective.code"},
        // Policy codes are kept unique by the application, not the schema.
        WriteCase{"PoliciesWithTheSameCode",
                  "INSERT INTO qm_policy (id, tenant_id, component, code, title, body, created_at, updated_at) "
                  "VALUES ('pol-1', 't1', 'Governance', 'P-GOV', 'Charter', 'text', 'c', 'u')",
                  "INSERT INTO qm_policy (id, tenant_id, component, code, title, body, created_at, updated_at) "
                  "VALUES ('pol-2', 't1', 'Governance', 'P-GOV', 'Charter 2', 'text', 'c', 'u')",
                  ""},
        // One affirmation per person and year.
        WriteCase{"SecondAffirmationOfTheSameYear", "",
                  std::string(kAffirmation) + "('aff-3', 't1', 'staff-1', 2024, '2024-06-01', 'c')",
                  "error returned from database: (code: 2067) UNIQUE constraint failed: "
                  "independence_affirmation.staff_id, independence_affirmation.year",
                  true},
        WriteCase{"AffirmationOfTheNextYear", "",
                  std::string(kAffirmation) + "('aff-3', 't1', 'staff-1', 2025, '2025-01-02', 'c')", ""},
        // One assignment per person and engagement.
        WriteCase{"SecondAssignmentToTheSameEngagement", "",
                  "INSERT INTO engagement_staff (id, tenant_id, engagement_id, staff_id, created_at) "
                  "VALUES ('es-4', 't1', 'eng-1', 'staff-1', 'c')",
                  "UNIQUE constraint failed: engagement_staff.engagement_id, engagement_staff.staff_id"},
        // Plan codes: unique within a year, NULL codes unlimited.
        WriteCase{"PlanItemsOfOneYearWithTheSameCode",
                  std::string(kPlanItem) + "('plan-1', 't1', 2024, 'Inspect', 'Monitoring', 'MON-1', '2024-06-30', 'c')",
                  std::string(kPlanItem) + "('plan-2', 't1', 2024, 'Again', 'Monitoring', 'MON-1', '2024-09-30', 'c')",
                  "UNIQUE constraint failed: quality_plan_item.year, quality_plan_item.code"},
        WriteCase{"PlanItemsOfTwoYearsWithTheSameCode",
                  std::string(kPlanItem) + "('plan-1', 't1', 2024, 'Inspect', 'Monitoring', 'MON-1', '2024-06-30', 'c')",
                  std::string(kPlanItem) + "('plan-2', 't1', 2025, 'Inspect', 'Monitoring', 'MON-1', '2025-06-30', 'c')",
                  ""},
        WriteCase{"PlanItemsOfOneYearWithoutCode",
                  std::string(kPlanItem) + "('plan-1', 't1', 2024, 'A', 'Other', NULL, '2024-06-30', 'c'), " +
                      "('plan-2', 't1', 2024, 'B', 'Other', NULL, '2024-06-30', 'c')",
                  std::string(kPlanItem) + "('plan-3', 't1', 2024, 'C', 'Other', NULL, '2024-06-30', 'c')", ""},
        // Children must name an existing parent; a finding may name none.
        WriteCase{"CpeEntryOfUnknownStaff", "",
                  "INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, created_at, "
                  "updated_at) VALUES ('cpe-9', 't1', 'staff-9', '2024-01-10', 'Ethics', 60, 'Ethics', 'c', 'u')",
                  kForeignKeyFailed, true},
        WriteCase{"ExemptionOfUnknownStaff", "",
                  "INSERT INTO cpe_exemption (id, tenant_id, staff_id, from_date, to_date, reason, created_at) "
                  "VALUES ('cex-9', 't1', 'staff-9', '2024-01-01', '2024-02-01', 'Leave', 'c')",
                  kForeignKeyFailed, true},
        // An exemption ends on or after the day it starts; a one-day one is allowed.
        WriteCase{"ExemptionEndingBeforeItStarts", "",
                  "INSERT INTO cpe_exemption (id, tenant_id, staff_id, from_date, to_date, reason, created_at) "
                  "VALUES ('cex-9', 't1', 'staff-1', '2024-06-01', '2024-05-31', 'Leave', 'c')",
                  "CHECK constraint failed"},
        WriteCase{"ExemptionOfOneDay", "",
                  "INSERT INTO cpe_exemption (id, tenant_id, staff_id, from_date, to_date, reason, created_at) "
                  "VALUES ('cex-9', 't1', 'staff-1', '2024-06-01', '2024-06-01', 'Leave', 'c')",
                  ""},
        // The CPE basis is one of the three the rules know.
        WriteCase{"CpeBasisOutsideTheSet", "", "UPDATE staff SET cpe_basis = 'Partial' WHERE id = 'staff-1'",
                  "CHECK constraint failed"},
        WriteCase{"CpeBasisGovernmentOnly", "", "UPDATE staff SET cpe_basis = 'GovernmentOnly' WHERE id = 'staff-1'",
                  ""},
        WriteCase{"AssignmentToUnknownEngagement", "",
                  "INSERT INTO engagement_staff (id, tenant_id, engagement_id, staff_id, created_at) "
                  "VALUES ('es-9', 't1', 'eng-9', 'staff-1', 'c')",
                  kForeignKeyFailed, true},
        WriteCase{"RiskOfUnknownObjective", "",
                  "INSERT INTO quality_risk (id, objective_id, description, likelihood, impact) "
                  "VALUES ('risk-9', 'obj-9', 'd', 'Low', 'Low')",
                  kForeignKeyFailed, true},
        WriteCase{"FindingMovedToUnknownEngagement",
                  "INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, "
                  "framework, created_at, updated_at) VALUES ('fnd-1', 't1', NULL, 'F-1', 'Standalone', 'Low', "
                  "'Open', '2024-02-01', 'GAGAS', 'c', 'u')",
                  "UPDATE finding SET audit_id = 'eng-9' WHERE id = 'fnd-1'", kForeignKeyFailed, true},
        WriteCase{"InspectionOfUnknownEngagement", "",
                  "INSERT INTO qc_inspection (id, tenant_id, audit_id, inspection_date, inspector_name, created_at, "
                  "updated_at) VALUES ('qc-9', 't1', 'eng-9', '2024-05-01', 'Cas', 'c', 'u')",
                  kForeignKeyFailed, true}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// Inserts rows that leave columns out, then reads those columns back. It uses the plain fixture
// and a loop, so the four inserts share one database.
TEST_F(SchemaTest, ColumnsLeftOutOfAnInsertGetTheirDefaults) {
    // The inspection below refers to eng-1, so the records must be there first.
    execute(kRecords);
    // Both SQL texts take the row's id as $1. The query should name just the omitted columns,
    // because the whole reply is compared with expected, and a column whose default is NULL must
    // appear there as an explicit null.
    struct Case {
        std::string insert;
        std::string query;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // A new inspection stays open until its corrective actions are complete.
        {"INSERT INTO qc_inspection (id, tenant_id, audit_id, inspection_date, inspector_name, created_at, "
         "updated_at) VALUES ($1, 't1', 'eng-1', '2024-05-01', 'Cas', 'c', 'u')",
         "SELECT status, review_areas_json FROM qc_inspection WHERE id = $1",
         R"([{"status":"Open","review_areas_json":null}])"},
        {"INSERT INTO staff (id, tenant_id, email, display_name, created_at, updated_at) "
         "VALUES ($1, 't1', 'cas@example.org', 'Cas', 'c', 'u')",
         "SELECT roles_json, separation_date, cpe_basis, gagas_from FROM staff WHERE id = $1",
         R"([{"roles_json":"[]","separation_date":null,"cpe_basis":"Full","gagas_from":null}])"},
        {"INSERT INTO quality_objective (id, tenant_id, component, text) VALUES ($1, 't1', 'Ethics', 'Own')",
         "SELECT code, sort_order FROM quality_objective WHERE id = $1", R"([{"code":null,"sort_order":0}])"},
        {"INSERT INTO qm_policy (id, tenant_id, component, title, body, created_at, updated_at) "
         "VALUES ($1, 't1', 'Ethics', 'Gifts', 'None accepted', 'c', 'u')",
         "SELECT code, sort_order, last_reviewed_at FROM qm_policy WHERE id = $1",
         R"([{"code":null,"sort_order":0,"last_reviewed_at":null}])"},
    };
    for (const Case& c : cases) {
        // Adds the insert to failure messages, which would otherwise not tell which turn of the
        // loop failed.
        SCOPED_TRACE(c.insert);
        // The same id serves all cases because each inserts into a different table. A second case
        // for one of these tables would need an id of its own, or its query could not tell the two
        // rows apart.
        execute(c.insert, {"new-row"});
        // Both sides are parsed JSON, so spacing and key order do not matter, but types do: a
        // default of 0 must come back as a number, and roles_json as the string "[]", not as an
        // array.
        EXPECT_EQ(select(c.query, {"new-row"}), json::parse(c.expected));
    }
}

}  // namespace
}  // namespace tessary::testing
