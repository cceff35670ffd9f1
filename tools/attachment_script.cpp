/*
 * Builds the text of a TypeScript module as one string: a fixed header, an array of table names,
 * then two numeric constants filled in from the storage declarations. Nothing is written to disk
 * here, and the copy is later compared byte for byte, so a changed space or newline here makes the
 * committed file differ.
 */
#include "attachment_script.hpp"

#include <string_view>

#include "attachment_kinds.hpp"

namespace tessary::tools {

std::string attachment_kinds_typescript() {
    std::string out =
        "// Generated from the host's attachment kinds, storage/attachment_kinds.hpp: edit that, not this file.\n"
        "// Refresh this copy with: cmake --build build --target refresh_interface_scripts\n"
        "// (a test fails while the two differ).\n"
        "\n"
        "/** The record kinds a file may be attached to, by their table. */\n"
        "export const attachableTables = [\n";
    // Names are quoted as they stand, so a table name must hold no single quote, backslash or
    // newline.
    for (const std::string_view table : storage::kAttachableTables) out.append("  '").append(table).append("',\n");
    out += "] as const;\n\n";
    out += "/** The largest file kept: larger ones would make every backup heavy. */\n";
    out += "export const MAX_ATTACHMENT_BYTES = " + std::to_string(storage::kMaxAttachmentBytes) + ";\n";
    out += "/** Bytes sent to the host in one command, and read back in one. */\n";
    out += "export const ATTACHMENT_CHUNK_BYTES = " + std::to_string(storage::kAttachmentChunkBytes) + ";\n";
    return out;
}

}  // namespace tessary::tools
