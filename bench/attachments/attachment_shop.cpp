// Fills a data folder the way a shop using the program would: the records
// database, migrated, with peer reviews and findings, and, when asked, files
// attached to them, stored through the attachment store and described in the
// attachment table exactly as the attach commands do.
//   attachment_shop DATA-DIR TOTAL-MB [FILE-MB]
// TOTAL-MB 0 makes the same shop without attachments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "attachment_store.hpp"
#include "data_folder.hpp"
#include "database_bridge.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "process_id.hpp"

int main(int argc, char** argv) {
    using namespace tessary;
    using nlohmann::json;
    if (argc < 3) {
        std::fprintf(stderr, "usage: attachment_shop DATA-DIR TOTAL-MB [FILE-MB]\n");
        return 2;
    }
    const std::filesystem::path data_dir = storage::path_from_text(argv[1]);
    const long total_mb = std::strtol(argv[2], nullptr, 10);
    const long file_mb = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 4;
    const std::string db = "sqlite:tarnwick.db";

    // Migrations are registered before load, so the tables named below exist by the time the first
    // insert runs.
    storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
    bridge.register_migrations(db, storage::application_migrations());
    bridge.load({{"db", db}});
    // Each call hands the bridge one statement with its values under the same db name that was
    // loaded above.
    const auto execute = [&](const std::string& query, json values) {
        bridge.execute({{"db", db}, {"query", query}, {"values", std::move(values)}});
    };
    // The records: the same in both shops.
    execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
            "INSERT INTO finding (id, tenant_id, short_id, title, severity, status, identified_at, framework, "
            "created_at, updated_at) SELECT 'fnd-' || i, 'tnt_local', 'F-' || i, 'Finding ' || i, 'High', 'Open', "
            "'2025-01-05', 'GAGAS', 'c', 'u' FROM n",
            json::array());
    execute("INSERT INTO peer_review (id, tenant_id, reviewing_org, review_date, rating, created_at, updated_at) "
            "VALUES ('pr-1', 'tnt_local', 'State board', '2024-05-01', 'Pass', 'c', 'u')",
            json::array());

    // Whole files only: 10 MB in files of 4 MB gives 2 files, 8 MB in all. A FILE-MB of zero, or
    // one that strtol reads as 0, gives no files rather than a division by zero.
    const long files = file_mb > 0 ? total_mb / file_mb : 0;
    if (files > 0) {
        storage::AttachmentStore store(host::DataFolder(data_dir).attachment_store());
        // The seed is fixed, so each run writes the same bytes. The generator runs on from file to
        // file, so the files differ from one another.
        std::mt19937_64 random(20261216);
        // Shifting by 20 turns MB into bytes: 4 becomes 4,194,304.
        const std::size_t size = static_cast<std::size_t>(file_mb) << 20;
        std::string piece(storage::kAttachmentChunkBytes, '\0');
        for (long f = 0; f < files; ++f) {
            const std::string token = "bench-" + std::to_string(f);
            // The token ties begin, write and finish to one upload, so it has to differ for each
            // file.
            store.begin_upload(token, static_cast<std::int64_t>(size), host::current_process_id(), 0);
            for (std::size_t offset = 0; offset < size; offset += piece.size()) {
                // The piece is refilled for every write, 8 bytes per generator call; memcpy puts
                // the word in place without an aliasing cast.
                for (std::size_t i = 0; i < piece.size(); i += 8) {
                    const std::uint64_t word = random();
                    std::memcpy(piece.data() + i, &word, 8);
                }
                store.write_upload(token, static_cast<std::int64_t>(offset), piece);
            }
            // Finishing comes before the insert because the row takes its size and hash from the
            // result.
            const auto stored = store.finish_upload(token, 0);
            // The remainder spreads the files over the 500 findings inserted above, fnd-0 to
            // fnd-499: file 499 goes to fnd-499, file 500 starts again at fnd-0.
            execute("INSERT INTO attachment (id, tenant_id, record_table, record_id, file_name, media_type, size, sha256, "
                    "attached_at) VALUES ($1, 'tnt_local', 'finding', $2, $3, 'application/pdf', $4, $5, "
                    "'2026-01-01T00:00:00.000Z')",
                    {"att-" + std::to_string(f), "fnd-" + std::to_string(f % 500), "Certificate " + std::to_string(f) + ".pdf",
                     stored.size, stored.sha256});
        }
        store.close();
    }
    bridge.close_all();
    std::printf("%ld files of %ld MB\n", files, file_mb);
    return 0;
}
