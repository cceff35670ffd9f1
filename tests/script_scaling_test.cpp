// A script's cost grows in step with its length. Measured as the bytes SQLite
// allocates, not as time: preparing each statement from a copy of all the
// remaining text makes that figure grow with the square of the length.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>

#include "bridge_fixture.hpp"
#include "connection.hpp"

namespace tessary::testing {
namespace {

std::atomic<std::uint64_t> allocated{0};
sqlite3_mem_methods system_methods;

void* counting_malloc(int bytes) {
    allocated += static_cast<std::uint64_t>(bytes);
    return system_methods.xMalloc(bytes);
}

void* counting_realloc(void* old, int bytes) {
    allocated += static_cast<std::uint64_t>(bytes);
    return system_methods.xRealloc(old, bytes);
}

// SQLite takes a new allocator only while shut down, with no connection open.
void count_sqlite_allocations() {
    static const bool installed = [] {
        sqlite3_shutdown();
        sqlite3_config(SQLITE_CONFIG_GETMALLOC, &system_methods);
        sqlite3_mem_methods counting = system_methods;
        counting.xMalloc = &counting_malloc;
        counting.xRealloc = &counting_realloc;
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;
    }();
    ASSERT_TRUE(installed);
}

std::string script_of(int statements) {
    std::string script;
    for (int i = 0; i < statements; ++i) script += "SELECT 1;";
    return script;
}

template <typename Run>
double growth_when_doubled(Run&& run) {
    const auto bytes_for = [&](int statements) {
        const std::string script = script_of(statements);
        const std::uint64_t before = allocated;
        run(script);
        return static_cast<double>(allocated - before);
    };
    bytes_for(100);  // warm the caches of the connection
    const double single = bytes_for(10'000);
    const double doubled = bytes_for(20'000);
    return doubled / single;
}

class ScriptScalingTest : public BridgeTest {
protected:
    void SetUp() override { count_sqlite_allocations(); }
};

TEST_F(ScriptScalingTest, BridgeScriptsCostLinearWork) {
    load();
    const double growth = growth_when_doubled([&](const std::string& script) { execute(script); });
    EXPECT_LT(growth, 2.6) << "bytes allocated grew " << growth << " times for twice the statements";
}

TEST_F(ScriptScalingTest, ConnectionScriptsCostLinearWork) {
    std::filesystem::create_directories(data_dir());
    storage::ConnectionOptions options;
    options.create_if_missing = true;
    storage::Connection connection(data_dir() / "scripts.db", options);
    const double growth = growth_when_doubled([&](const std::string& script) { connection.exec(script); });
    EXPECT_LT(growth, 2.6) << "bytes allocated grew " << growth << " times for twice the statements";
}

}  // namespace
}  // namespace tessary::testing
