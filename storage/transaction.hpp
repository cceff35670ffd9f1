#pragma once

namespace tessary::storage {

class Connection;

// A write transaction, taken at once (BEGIN IMMEDIATE) so that a second
// writer waits for it under the busy time-out instead of failing halfway.
// Rolled back when the scope ends without a commit, exception or not.
// The connection must not be in a transaction already.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Throws DatabaseError (busy, a deferred foreign key violated, a full
    // disk) after rolling back: a commit that fails keeps nothing.
    void commit();

private:
    Connection& connection_;
    bool ended_ = false;
};

// A read transaction: what is read under it is one committed state. Never
// writes; ends (rolls back) with the scope.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& connection_;
};

}  // namespace tessary::storage
