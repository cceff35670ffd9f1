// Pool limits with shortened settings: exhaustion, order, retirement, close.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "connection_pool.hpp"
#include "database_error.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;
using storage::ConnectionPool;
using storage::PoolSettings;

// Waits (bounded) for a condition that another thread makes true.
template <typename Condition>
bool eventually(Condition condition) {
    // Checks up to 500 times with 10 ms between tries, so it gives up after about 5 seconds plus
    // the time the condition itself takes.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One more look after the last sleep, so a change made during that sleep still counts.
    return condition();
}

class ConnectionPoolTest : public ::testing::Test {
protected:
    std::shared_ptr<ConnectionPool> make_pool(PoolSettings settings) {
        return ConnectionPool::open(temp_ / "pool.db", settings);
    }

    // Only exceptions derived from std::exception become text; anything else passes through to the
    // caller. A lease the command acquires and ignores is given back before this returns.
    static std::string error_of(const std::function<void()>& command) {
        try {
            command();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    void SetUp() override {
        storage::ConnectionOptions options;
        options.create_if_missing = true;
        // WAL mode is recorded in the database file, so it outlives this temporary connection,
        // which is gone at the end of the statement.
        storage::Connection(temp_ / "pool.db", options).exec("PRAGMA journal_mode = WAL");
    }

    // Destroyed after the test body's locals, so a test's own pool handle is released before this
    // folder object goes.
    TempDir temp_;
};

TEST_F(ConnectionPoolTest, OpensOnDemandUpToTheLimitThenTimesOut) {
    auto pool = make_pool({.max_connections = 2, .acquire_timeout = 100ms});
    EXPECT_EQ(pool->open_count(), 0u);
    {
        auto first = pool->acquire();
        auto second = pool->acquire();
        EXPECT_EQ(pool->open_count(), 2u);
        EXPECT_NE(&*first, &*second);
        // Both leases are still in scope, so the limit of 2 is reached and this call can only wait
        // out its 100 ms.
        EXPECT_EQ(error_of([&] { pool->acquire(); }), "pool timed out while waiting for an open connection");
        // The caller that gave up must have left the queue, or it would still be counted as
        // waiting.
        EXPECT_EQ(pool->waiting_count(), 0u);
    }
    EXPECT_EQ(pool->idle_count(), 2u);
    auto again = pool->acquire();  // reused, not a third
    EXPECT_EQ(pool->open_count(), 2u);
}

TEST_F(ConnectionPoolTest, TryAcquireIdleNeverWaitsNorOpens) {
    auto pool = make_pool({.max_connections = 1, .acquire_timeout = 100ms});
    EXPECT_FALSE(pool->try_acquire_idle().has_value());  // none open yet: it does not open one
    EXPECT_EQ(pool->open_count(), 0u);
    {
        auto held = pool->acquire();
        EXPECT_FALSE(pool->try_acquire_idle().has_value());  // the only one is out
    }
    {
        std::optional<ConnectionPool::Lease> idle = pool->try_acquire_idle();
        ASSERT_TRUE(idle.has_value());
        // Zero idle while the lease is held shows that the connection was really taken out, not
        // just looked at.
        EXPECT_EQ(pool->idle_count(), 0u);
    }
    EXPECT_EQ(pool->idle_count(), 1u);  // given back as usual
}

TEST_F(ConnectionPoolTest, ConnectionsHaveForeignKeysOn) {
    auto pool = make_pool({});
    auto connection = pool->acquire();
    // SQLite keeps foreign key enforcement per connection, not in the file, so it has to be read
    // on a leased connection.
    storage::Statement query(connection->handle(), "PRAGMA foreign_keys");
    ASSERT_TRUE(query.step());
    EXPECT_EQ(sqlite3_column_int(query.handle(), 0), 1);
}

TEST_F(ConnectionPoolTest, WaitersAreServedFirstComeFirstServed) {
    auto pool = make_pool({.max_connections = 1, .acquire_timeout = 10s});
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    {
        auto held = pool->acquire();
        for (int i = 0; i < 4; ++i) {
            // `i` is copied because the loop goes on changing it. The rest is captured by
            // reference, so those locals must live until the joins below.
            waiters.emplace_back([&, i] {
                auto lease = pool->acquire();
                // Declared after the lease, so it is released first: the number is recorded while
                // the only connection is still held, and the next waiter cannot get in ahead.
                std::lock_guard lock(order_mutex);
                order.push_back(i);
            });
            // The next thread starts only once this one is counted as waiting, which fixes the
            // queue order as 0, 1, 2, 3.
            ASSERT_TRUE(eventually([&] { return pool->waiting_count() == static_cast<std::size_t>(i + 1); }));
        }
    }
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ConnectionPoolTest, IdleConnectionsAreClosed) {
    auto pool = make_pool({.idle_timeout = 30ms});
    { auto lease = pool->acquire(); }
    // Nothing is acquired while this polls, so the connection is closed without a hand-out to
    // trigger it.
    EXPECT_TRUE(eventually([&] { return pool->open_count() == 0; }));
    auto lease = pool->acquire();  // a new one opens on demand
    EXPECT_EQ(pool->open_count(), 1u);
}

// The reaper is held off for these, so what they see is the check made when
// a connection is handed out.
TEST_F(ConnectionPoolTest, AnOldConnectionIsReplacedWhenHandedOut) {
    auto pool = make_pool({.max_lifetime = 30ms, .reap_interval = 1h});
    std::chrono::steady_clock::time_point first_opened;
    {
        auto lease = pool->acquire();
        first_opened = lease->opened_at();
    }
    // Twice the 30 ms lifetime, so the connection is certainly too old by the next acquire.
    std::this_thread::sleep_for(60ms);
    ASSERT_EQ(pool->idle_count(), 1u);  // still there: only the hand-out check can retire it
    auto lease = pool->acquire();
    // Compares opening times rather than addresses, since a new connection could be given the old
    // one's address.
    EXPECT_GT(lease->opened_at(), first_opened);
    EXPECT_EQ(pool->open_count(), 1u);
}

TEST_F(ConnectionPoolTest, ADeadConnectionIsReplacedWhenHandedOut) {
    auto pool = make_pool({.reap_interval = 1h});
    std::chrono::steady_clock::time_point broken_opened;
    {
        auto lease = pool->acquire();
        broken_opened = lease->opened_at();
        // Every statement on it now fails, as on a connection whose file went away.
        sqlite3_progress_handler(lease->handle(), 1, [](void*) { return 1; }, nullptr);
        // A nonzero return from the progress handler interrupts the running statement, and an
        // interval of 1 cuts off even a very short one.
        EXPECT_FALSE(lease->is_alive());
    }
    auto lease = pool->acquire();
    EXPECT_GT(lease->opened_at(), broken_opened);
    // The progress handler belongs to one connection, so a replacement does not inherit it.
    EXPECT_TRUE(lease->is_alive());
    EXPECT_EQ(pool->open_count(), 1u);
}

TEST_F(ConnectionPoolTest, AConnectionReturnedInsideATransactionIsRolledBack) {
    auto pool = make_pool({.max_connections = 2, .acquire_timeout = 10s});
    {
        auto lease = pool->acquire();
        lease->exec("CREATE TABLE t (x)");
        // The table above was committed on its own and survives; this transaction holds the write
        // lock and is still open when the lease ends.
        lease->exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (1)");
    }
    // The other connection may write at once, and the row never became durable.
    auto first = pool->acquire();
    auto second = pool->acquire();
    EXPECT_FALSE(first->in_transaction());
    // Would be blocked by the write lock if the earlier transaction were still open on the other
    // connection.
    second->exec("INSERT INTO t VALUES (2)");
    // Joins all values into one text: a surviving first row would show up beside the 2.
    storage::Statement count(first->handle(), "SELECT group_concat(x) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(count.handle(), 0)), "2");
}

// Changed settings never reach the next lease, whatever path changed them:
// here SQLite's C interface, past the guard that refuses them as SQL.
TEST_F(ConnectionPoolTest, AConnectionReturnedWithItsSettingsChangedIsClosed) {
    auto pool = make_pool({.max_connections = 1, .acquire_timeout = 10s});
    {
        auto lease = pool->acquire();
        sqlite3_db_config(lease->handle(), SQLITE_DBCONFIG_ENABLE_FKEY, 0, nullptr);
        EXPECT_FALSE(lease->settings_intact());
    }
    // Read straight after the lease ends, without polling: the close has to be done by the time
    // the lease is given back.
    EXPECT_EQ(pool->open_count(), 0u);
    auto fresh = pool->acquire();
    EXPECT_TRUE(fresh->settings_intact());
}

// Query-only has no C interface: only a PRAGMA sets it, which the pool's
// guard refuses. A connection without the guard shows that the look finds it.
TEST_F(ConnectionPoolTest, AQueryOnlyConnectionIsNotIntact) {
    storage::ConnectionOptions options;
    options.create_if_missing = true;
    storage::Connection connection(temp_ / "pool.db", options);
    EXPECT_TRUE(connection.settings_intact());
    connection.exec("PRAGMA query_only = ON");
    EXPECT_FALSE(connection.settings_intact());
}

// SQL that would change a pooled connection's settings is refused, naming it.
TEST_F(ConnectionPoolTest, PooledConnectionsRefuseSqlThatChangesTheirSettings) {
    auto pool = make_pool({});
    auto connection = pool->acquire();
    EXPECT_EQ(error_of([&] { connection->exec("PRAGMA foreign_keys = OFF"); }),
              "error returned from database: (code: 23) not authorized: PRAGMA foreign_keys = OFF is not allowed from a page");
    EXPECT_EQ(error_of([&] { connection->exec("ATTACH ':memory:' AS other"); }),
              "error returned from database: (code: 23) not authorized: ATTACH, DETACH and VACUUM are not allowed from a page");
    // SQLite's own refusal, as before: extensions were never enabled.
    EXPECT_EQ(error_of([&] { connection->exec("SELECT load_extension('x')"); }),
              "error returned from database: (code: 1) not authorized");
    EXPECT_TRUE(connection->settings_intact());
}

TEST_F(ConnectionPoolTest, TheStatementCacheKeepsTheMostRecentlyUsed) {
    auto pool = make_pool({.statement_cache_capacity = 2});
    auto lease = pool->acquire();
    // Asks SQLite for the statements that exist on the connection, so an evicted one must really
    // have been finalized to disappear from the set.
    const auto cached_texts = [&] {
        std::set<std::string> texts;
        for (sqlite3_stmt* s = sqlite3_next_stmt(lease->handle(), nullptr); s; s = sqlite3_next_stmt(lease->handle(), s)) {
            texts.insert(sqlite3_sql(s));
        }
        return texts;
    };
    const std::string one = "SELECT 1", two = "SELECT 2", three = "SELECT 3";
    sqlite3_stmt* first = lease->prepare_cached(one).handle();
    lease->prepare_cached(two);
    EXPECT_EQ(lease->prepare_cached(one).handle(), first);  // reused, and now the most recent
    // With room for 2 and `one` just used again, `two` is the oldest and makes way.
    lease->prepare_cached(three);
    EXPECT_EQ(cached_texts(), (std::set<std::string>{one, three}));
    // Now `one` is older than `three`, so it goes and `two` is prepared anew.
    lease->prepare_cached(two);
    EXPECT_EQ(cached_texts(), (std::set<std::string>{two, three}));
}

TEST_F(ConnectionPoolTest, CloseWaitsForLeasedConnectionsAndRefusesNewOnes) {
    auto pool = make_pool({.acquire_timeout = 10s});
    std::atomic<bool> released{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        auto lease = pool->acquire();
        holding = true;
        std::this_thread::sleep_for(100ms);
        // Set before the lease ends with the lambda, so a close() that waits for the lease must
        // find it true.
        released = true;
    });
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    pool->close();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(pool->open_count(), 0u);
    holder.join();
    EXPECT_EQ(error_of([&] { pool->acquire(); }), "attempted to acquire a connection on a closed pool");
}

TEST_F(ConnectionPoolTest, AWaiterLearnsThatThePoolClosed) {
    auto pool = make_pool({.max_connections = 1, .acquire_timeout = 10s});
    std::string waiter_error;
    std::thread waiter;
    std::thread closer;
    {
        auto held = pool->acquire();
        waiter = std::thread([&] { waiter_error = error_of([&] { pool->acquire(); }); });
        ASSERT_TRUE(eventually([&] { return pool->waiting_count() == 1; }));
        // close() waits for leased connections and this thread holds one, so calling it here
        // directly would never return.
        closer = std::thread([&] { pool->close(); });
        // The lease is still held and the poll ends well before the 10 s timeout, so only the
        // closing can have ended the wait.
        ASSERT_TRUE(eventually([&] { return pool->waiting_count() == 0; }));
    }
    // The join must come before `waiter_error` is read, as the string has no lock of its own.
    waiter.join();
    closer.join();
    EXPECT_EQ(waiter_error, "attempted to acquire a connection on a closed pool");
    EXPECT_TRUE(eventually([&] { return pool->open_count() == 0; }));
}

TEST_F(ConnectionPoolTest, AFileThatCannotBeOpenedFailsAndFreesTheSlot) {
    // Opening the pool succeeds even though the folder is missing, because the file is first
    // touched by acquire().
    auto pool = ConnectionPool::open(temp_ / "missing-folder" / "x.db", {.max_connections = 1});
    EXPECT_EQ(error_of([&] { pool->acquire(); }), "error returned from database: (code: 14) unable to open database file");
    // A slot still counted after the failure would use up the limit of 1.
    EXPECT_EQ(pool->open_count(), 0u);
}

}  // namespace
}  // namespace tessary::testing
