#pragma once

#include <chrono>
#include <filesystem>

namespace tessary::storage {

// Puts the content of `snapshot` in place of the live database's, first
// keeping the live content as a new file `keep_as`. The two steps happen
// under one write lock on the live database: a writer in another process
// either committed before (and its change is in `keep_as`) or waits and
// commits on top of the restored content, so nothing it was told is
// committed goes missing. Other connections see the change as one commit.
// Throws DatabaseError; on failure before the final step the live database
// is unchanged. `keep_as` must not exist yet; the kept copy is written as
// `scratch` first and takes its name once whole.
void restore_database(const std::filesystem::path& live, const std::filesystem::path& snapshot,
                      const std::filesystem::path& keep_as, const std::filesystem::path& scratch,
                      std::chrono::milliseconds lock_timeout = std::chrono::seconds(10));

}  // namespace tessary::storage
