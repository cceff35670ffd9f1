/*
 * Joins each embedded SQL file to a fixed description by version number and returns the pairs as
 * the migration list. The two sources check each other: a file without a description, or a
 * different number of files and descriptions, raises std::logic_error before a list is handed out.
 * The list keeps the order in which the embedded files arrive and is not sorted here.
 */
#include <map>
#include <stdexcept>
#include <string>

#include "embedded_migrations.hpp"
#include "migration.hpp"

namespace tessary::storage {
namespace {

// Stored in the ledger verbatim; never reword a shipped one.
const std::map<std::int64_t, std::string_view>& descriptions() {
    // Built once, on the first call. The views point at string literals, so the copies placed in
    // Migration stay valid for the whole run.
    static const std::map<std::int64_t, std::string_view> table = {
        {1, "create staff + cpe_event tables"},
        {2, "create quality-management risk-assessment tables"},
        {3, "create engagement + independence-assessment tables"},
        {4, "create finding table"},
        {5, "add separation_date column to staff"},
        {6, "add year column to engagement"},
        {7, "create app_setting key/value table"},
        {8, "reshape quality_objective to the SQM model (component/code/text/sort_order)"},
        {9, "create quality_evaluation + quality_deficiency tables (annual eval / QC report)"},
        {10, "create peer_review + qc_inspection tables (Monitoring & remediation)"},
        {11, "add qc_inspection.review_areas_json (per-inspection GAGAS QC checklist)"},
        {12, "add foreign keys so cascade deletes are atomic in the database"},
        {13, "add quality_evaluation.register_snapshot_json (SQM register frozen at sign time)"},
        {14, "written QM policies + deficiency root cause/remediation tracking + annual independence affirmations"},
        {15, "engagement staffing + per-engagement independence statements"},
        {16, "annual quality plan (forward-looking monitoring schedule)"},
        {17, "audit committee roster + governance communications log"},
        {18, "add quality_evaluation.content_digest (SHA-256 of the signed report's frozen content)"},
        {19, "per-person CPE basis, GAGAS work start date + CPE exemption periods"},
        {20, "change_history table + triggers recording every insert/update/delete on the record tables"},
        {21, "create attachment table (evidence files kept with their records; bytes in attachments.db)"},
    };
    return table;
}

}  // namespace

std::vector<Migration> application_migrations() {
    std::vector<Migration> list;
    for (const EmbeddedMigrationFile& file : embedded_migration_files()) {
        const auto description = descriptions().find(file.version);
        if (description == descriptions().end()) {
            throw std::logic_error("migration file without a description: " + std::string(file.file_name));
        }
        list.push_back(Migration{file.version, description->second, file.sql});
    }
    // Each file has found its description by this point, so with distinct versions a shorter list
    // means a description was left over. With 21 descriptions and 20 files the sizes differ and
    // the call throws.
    if (list.size() != descriptions().size()) throw std::logic_error("a described migration has no SQL file");
    return list;
}

}  // namespace tessary::storage
