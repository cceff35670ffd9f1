// The attachment kinds the host declares are the ones the schema holds: the
// table's check and one delete trigger per kind, in the form the host writes.
#include <regex>
#include <set>

#include "attachment_kinds.hpp"
#include "bridge_fixture.hpp"
#include "migration.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;

// Loads a database through the application's migrations, then reads the resulting SQL text back
// from sqlite_schema and compares it with what the storage constants and functions produce. One
// test matches each kind's trigger by name, table and exact SQL text; the other takes the kinds
// and the size limit out of the attachment table's own definition. Both compare whole sets, so a
// kind present on only one side fails.
class AttachmentKindsTest : public BridgeTest {
protected:
    void SetUp() override {
        // Registered before load(), so the schema the tests read is the one these migrations
        // build.
        bridge().register_migrations(kDb, storage::application_migrations());
        load();
    }
    std::string table_sql(const std::string& name) {
        return select("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = $1", {name})[0]["sql"];
    }
};

TEST_F(AttachmentKindsTest, EveryKindHasItsDeleteTriggerAsTheHostWritesIt) {
    std::set<std::string> expected;
    for (const std::string_view table : storage::kAttachableTables) {
        SCOPED_TRACE(std::string(table));
        const std::string name = storage::attachment_delete_trigger_name(table);
        expected.insert(name);
        const json found = select("SELECT tbl_name, sql FROM sqlite_schema WHERE type = 'trigger' AND name = $1", {name});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]["tbl_name"], std::string(table));
        EXPECT_EQ(found[0]["sql"], storage::attachment_delete_trigger_sql(table));
    }
    // Nothing else deletes attachments behind the host's back.
    std::set<std::string> present;
    // This search goes by the trigger's body, not its name, so a deleting trigger under an
    // unexpected name lands in the set too.
    for (const json& row : select("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND sql LIKE '%DELETE FROM attachment%'")) {
        present.insert(row["name"]);
    }
    EXPECT_EQ(present, expected);
}

TEST_F(AttachmentKindsTest, TheTablesCheckNamesTheKindsAndTheLimit) {
    const std::string sql = table_sql("attachment");
    std::smatch kinds;
    // The group captures the list between the parentheses of IN, up to the first closing one.
    ASSERT_TRUE(std::regex_search(sql, kinds, std::regex(R"(record_table\s+TEXT NOT NULL CHECK \(record_table IN \(([^)]*)\)\))")));
    std::set<std::string> listed;
    const std::string list = kinds[1];
    const std::regex quoted("'([a-z_]+)'");
    for (std::sregex_iterator it(list.begin(), list.end(), quoted), end; it != end; ++it) {
        listed.insert((*it)[1]);
    }
    EXPECT_EQ(listed, std::set<std::string>(storage::kAttachableTables.begin(), storage::kAttachableTables.end()));
    EXPECT_NE(sql.find("size <= " + std::to_string(storage::kMaxAttachmentBytes)), std::string::npos) << sql;
}

}  // namespace
}  // namespace tessary::testing
