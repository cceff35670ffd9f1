#include "transaction.hpp"

#include "connection.hpp"

namespace tessary::storage {

WriteTransaction::WriteTransaction(Connection& connection) : connection_(connection) {
    connection_.exec("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (!ended_) connection_.roll_back();
}

void WriteTransaction::commit() {
    try {
        connection_.exec("COMMIT");
    } catch (...) {
        // SQLite keeps the transaction open after a failed COMMIT (so that it
        // could be tried again); nothing here retries, so it ends now.
        ended_ = true;
        connection_.roll_back();
        throw;
    }
    ended_ = true;
}

ReadTransaction::ReadTransaction(Connection& connection) : connection_(connection) { connection_.exec("BEGIN"); }

ReadTransaction::~ReadTransaction() { connection_.roll_back(); }

}  // namespace tessary::storage
