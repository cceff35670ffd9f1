#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::storage {

// The record kinds a file may be attached to, each by its table's SQL name
// (attachment.record_table). Written here once: the host's checks, the
// interface's list and the triggers that take a deleted record's files with
// it all come from this. A kind added here needs a migration that widens the
// table's check and creates its trigger in the form below.
inline constexpr std::array<std::string_view, 8> kAttachableTables = {
    "cpe_event", "independence_affirmation", "engagement_staff", "independence_assessment",
    "finding",   "peer_review",              "qc_inspection",    "quality_evaluation",
};

// The most one file may hold: large enough for a scanned certificate or a
// report, small enough that the backups stay practical.
inline constexpr std::int64_t kMaxAttachmentBytes = 52'428'800;
// The most bytes one write or read moves, and the piece size of every stream.
inline constexpr std::size_t kAttachmentChunkBytes = 1'048'576;

bool is_attachable_table(std::string_view table);

// The name and SQL of the trigger that deletes a record's attachments when the
// record is deleted by any path, a cascade included.
std::string attachment_delete_trigger_name(std::string_view table);
std::string attachment_delete_trigger_sql(std::string_view table);

}  // namespace tessary::storage
