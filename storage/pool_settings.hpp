#pragma once

#include <chrono>
#include <cstddef>

namespace tessary::storage {

// Every limit of a database's connection pool, in one place so tests can shorten them.
struct PoolSettings {
    std::size_t max_connections = 10;
    std::chrono::milliseconds acquire_timeout{30'000};
    std::chrono::milliseconds idle_timeout{10 * 60'000};
    std::chrono::milliseconds max_lifetime{30 * 60'000};
    std::chrono::milliseconds busy_timeout{5'000};
    std::size_t statement_cache_capacity = 100;
    // How often idle and old connections are looked for; zero means a
    // quarter of the shorter of the two limits.
    std::chrono::milliseconds reap_interval{0};
};

}  // namespace tessary::storage
