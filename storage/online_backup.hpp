#pragma once

namespace tessary::storage {

class Connection;

// Copies the whole main database of `source` into `destination` through
// SQLite's online backup, in one step: the source's read lock is held
// throughout, so the copy is one committed state, including changes still in
// the write-ahead log. The source is only read. Throws DatabaseError.
void copy_whole_database(Connection& source, Connection& destination);

}  // namespace tessary::storage
