#include "connection_pool.hpp"

#include <algorithm>
#include <cstdio>

#include "database_error.hpp"

namespace tessary::storage {

using Clock = std::chrono::steady_clock;

ConnectionPool::Lease::Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection) noexcept
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

ConnectionPool::Lease::~Lease() {
    if (pool_ && connection_) pool_->give_back(std::move(connection_));
}

std::shared_ptr<ConnectionPool> ConnectionPool::open(std::filesystem::path file, PoolSettings settings) {
    return std::shared_ptr<ConnectionPool>(new ConnectionPool(std::move(file), settings));
}

ConnectionPool::ConnectionPool(std::filesystem::path file, PoolSettings settings)
    : file_(std::move(file)), settings_(settings) {
    reaper_ = std::thread([this] { reap_loop(); });
}

ConnectionPool::~ConnectionPool() {
    close();
    if (reaper_.joinable()) reaper_.join();
}

std::unique_ptr<Connection> ConnectionPool::open_connection() const {
    ConnectionOptions options;
    options.busy_timeout = settings_.busy_timeout;
    options.statement_cache_capacity = settings_.statement_cache_capacity;
    options.guard_page_statements = true;
    return std::make_unique<Connection>(file_, options);
}

bool ConnectionPool::expired(const Connection& connection, Clock::time_point now) const {
    return now - connection.opened_at() >= settings_.max_lifetime;
}

void ConnectionPool::remove_waiter(std::uint64_t ticket) {
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), ticket), waiters_.end());
    // The next in line may now be served.
    if (!waiters_.empty()) changed_.notify_all();
}

// Opens a connection for a slot already counted in open_; a failure frees the slot.
ConnectionPool::Lease ConnectionPool::lease_new_connection(std::unique_lock<std::mutex>& lock) {
    try {
        return Lease(shared_from_this(), open_connection());
    } catch (...) {
        lock.lock();
        --open_;
        changed_.notify_all();
        throw;
    }
}

ConnectionPool::Lease ConnectionPool::acquire() {
    const auto deadline = Clock::now() + settings_.acquire_timeout;
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    waiters_.push_back(ticket);

    for (;;) {
        if (closed_) {
            remove_waiter(ticket);
            throw BridgeError("attempted to acquire a connection on a closed pool");
        }
        const bool my_turn = waiters_.front() == ticket;
        if (my_turn && !idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back().connection);
            idle_.pop_back();
            remove_waiter(ticket);
            lock.unlock();
            // Test outside the lock; a dead or old connection is replaced in the same slot.
            if (!expired(*connection, Clock::now()) && connection->is_alive()) {
                return Lease(shared_from_this(), std::move(connection));
            }
            connection.reset();
            return lease_new_connection(lock);
        }
        if (my_turn && open_ < settings_.max_connections) {
            ++open_;
            remove_waiter(ticket);
            lock.unlock();
            return lease_new_connection(lock);
        }
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
            // One last look: the connection may have come free just as time ran out.
            const bool can_serve = waiters_.front() == ticket && !closed_ &&
                                   (!idle_.empty() || open_ < settings_.max_connections);
            if (!can_serve) {
                remove_waiter(ticket);
                throw BridgeError("pool timed out while waiting for an open connection");
            }
        }
    }
}

std::optional<ConnectionPool::Lease> ConnectionPool::try_acquire_idle() {
    std::unique_lock lock(mutex_);
    if (closed_ || !waiters_.empty() || idle_.empty()) return std::nullopt;
    std::unique_ptr<Connection> connection = std::move(idle_.back().connection);
    idle_.pop_back();
    lock.unlock();
    Lease lease(shared_from_this(), std::move(connection));
    // One not fit to lend goes back to the idle set, where the next acquire
    // or the reaper replaces it.
    if (expired(*lease, Clock::now()) || !lease->is_alive()) return std::nullopt;
    return lease;
}

void ConnectionPool::give_back(std::unique_ptr<Connection> connection) noexcept {
    // A transaction must not stay open on an idle connection: it would hold
    // its locks against every other connection, and its writes would be lost
    // later while looking kept. A connection that cannot even roll back is closed.
    if (connection->in_transaction()) {
        std::fprintf(stderr, "database: a connection came back inside a transaction; rolled it back\n");
        if (!connection->roll_back()) connection.reset();
    }
    // The guard refuses what would change a connection's settings; should one
    // change anyway, no later command may inherit it.
    if (connection && !connection->settings_intact()) {
        std::fprintf(stderr, "database: a connection came back with its settings changed; closed it\n");
        connection.reset();
    }
    std::unique_lock lock(mutex_);
    if (!connection) {
        --open_;
        changed_.notify_all();
        return;
    }
    if (closed_) {
        lock.unlock();
        connection.reset();
        lock.lock();
        --open_;
        changed_.notify_all();
        return;
    }
    idle_.push_back(Idle{std::move(connection), Clock::now()});
    if (!waiters_.empty()) changed_.notify_all();
}

void ConnectionPool::close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    std::vector<Idle> closing = std::move(idle_);
    idle_.clear();
    changed_.notify_all();
    reaper_wakeup_.notify_all();
    lock.unlock();
    const std::size_t count = closing.size();
    closing.clear();  // closing the last connection folds the write-ahead log into the file
    lock.lock();
    open_ -= count;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_ == 0; });
}

void ConnectionPool::reap_loop() {
    const auto interval = settings_.reap_interval.count() > 0
                              ? settings_.reap_interval
                              : std::max(std::chrono::milliseconds(5),
                                         std::min(settings_.idle_timeout, settings_.max_lifetime) / 4);
    std::unique_lock lock(mutex_);
    while (!closed_) {
        reaper_wakeup_.wait_for(lock, interval);
        if (closed_) break;
        const auto now = Clock::now();
        std::vector<Idle> retired;
        for (auto it = idle_.begin(); it != idle_.end();) {
            if (now - it->since >= settings_.idle_timeout || expired(*it->connection, now)) {
                retired.push_back(std::move(*it));
                it = idle_.erase(it);
            } else {
                ++it;
            }
        }
        if (retired.empty()) continue;
        lock.unlock();
        const std::size_t count = retired.size();
        retired.clear();
        lock.lock();
        open_ -= count;
        changed_.notify_all();
    }
}

bool ConnectionPool::is_closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::size_t ConnectionPool::open_count() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t ConnectionPool::idle_count() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

std::size_t ConnectionPool::waiting_count() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

}  // namespace tessary::storage
