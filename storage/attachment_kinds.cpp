/*
 * Decides which tables may own attachments and builds the trigger that deletes a record's
 * attachment rows after the record itself.
 */
#include "attachment_kinds.hpp"

#include <algorithm>

namespace tessary::storage {

bool is_attachable_table(std::string_view table) {
    return std::find(kAttachableTables.begin(), kAttachableTables.end(), table) != kAttachableTables.end();
}

std::string attachment_delete_trigger_name(std::string_view table) {
    return "attachment_gone_with_" + std::string(table);
}

std::string attachment_delete_trigger_sql(std::string_view table) {
    // The name enters the SQL unescaped, as identifier and as text, so pass one from
    // kAttachableTables.
    const std::string name(table);
    return "CREATE TRIGGER " + attachment_delete_trigger_name(table) + " AFTER DELETE ON " + name +
           "\nBEGIN\n    DELETE FROM attachment WHERE record_table = '" + name + "' AND record_id = OLD.id;\nEND";
}

}  // namespace tessary::storage
