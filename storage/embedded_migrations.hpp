#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessary::storage {

// A migration file as compiled in: its version (from the NNNN_ prefix), file name and exact bytes.
struct EmbeddedMigrationFile {
    std::int64_t version;
    std::string_view file_name;
    std::string_view sql;
};

// Every embedded migration file in ascending version order (generated at build time).
std::span<const EmbeddedMigrationFile> embedded_migration_files();

}  // namespace tessary::storage
