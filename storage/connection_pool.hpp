#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "connection.hpp"
#include "pool_settings.hpp"

namespace tessary::storage {

// Up to max_connections connections to one database file, opened on demand,
// handed out first come first served, tested before use, and retired when
// idle or old. Create it with ConnectionPool::open.
class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
public:
    // A borrowed connection; going out of scope gives it back.
    class Lease {
    public:
        Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection) noexcept;
        ~Lease();
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Connection& operator*() const noexcept { return *connection_; }
        Connection* operator->() const noexcept { return connection_.get(); }

    private:
        std::shared_ptr<ConnectionPool> pool_;
        std::unique_ptr<Connection> connection_;
    };

    static std::shared_ptr<ConnectionPool> open(std::filesystem::path file, PoolSettings settings);
    ~ConnectionPool();

    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // Waits up to the acquire time-out. Throws BridgeError when the pool is
    // closed or no connection came free in time, DatabaseError when a new
    // connection cannot be opened.
    Lease acquire();

    // Never waits and never opens a connection: an idle connection in good
    // order when no one is queued for one, otherwise none.
    std::optional<Lease> try_acquire_idle();

    // Refuses further acquires, closes idle connections and waits until every
    // leased connection has come back and been closed.
    void close();

    bool is_closed() const;
    std::size_t open_count() const;
    std::size_t idle_count() const;
    std::size_t waiting_count() const;

private:
    struct Idle {
        std::unique_ptr<Connection> connection;
        std::chrono::steady_clock::time_point since;
    };

    ConnectionPool(std::filesystem::path file, PoolSettings settings);
    void give_back(std::unique_ptr<Connection> connection) noexcept;
    Lease lease_new_connection(std::unique_lock<std::mutex>& lock);
    bool expired(const Connection& connection, std::chrono::steady_clock::time_point now) const;
    std::unique_ptr<Connection> open_connection() const;
    void reap_loop();
    void remove_waiter(std::uint64_t ticket);

    const std::filesystem::path file_;
    const PoolSettings settings_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;       // waiters and close() wait on this
    std::condition_variable reaper_wakeup_;  // only close() wakes the reaper early
    std::deque<std::uint64_t> waiters_;  // tickets in arrival order
    std::uint64_t next_ticket_ = 0;
    std::vector<Idle> idle_;             // back is the most recently returned
    std::size_t open_ = 0;               // idle + leased + being opened
    bool closed_ = false;
    std::thread reaper_;
};

}  // namespace tessary::storage
