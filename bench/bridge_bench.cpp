// The bridge against the raw SQLite C API on the same work, on the same file.
// Prints each benchmark, then one ratio line per pair (bridge time / raw time).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "database_bridge.hpp"
#include "migration.hpp"

namespace {

using nlohmann::json;
using tessary::storage::DatabaseBridge;

// The part after "sqlite:" is also the file name that Fixture opens for the raw side; change both
// together, or the two sides work on different files.
const std::string kDb = "sqlite:tarnwick.db";
constexpr int kFindings = 1000;

// Both sides build their SELECTs from this one list, so they read the same 23 columns in the same
// order.
const char* const kFindingColumns =
    "id, tenant_id, audit_id, short_id, title, severity, status, category, owner, assignee, identified_at, "
    "due_date, resolved_at, framework, condition, criteria, cause, consequence, corrective, action_plan, "
    "work_paper_ref, created_at, updated_at";
// The parameters first appear in the order $1 to $23, so SQLite numbers them 1 to 23.
// BM_Insert_Raw binds by that position.
const char* const kInsertFinding =
    "INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, category, owner, assignee, "
    "identified_at, due_date, resolved_at, framework, condition, criteria, cause, consequence, corrective, "
    "action_plan, work_paper_ref, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
    "$12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23)";

// The 23 values stand in the column order of kInsertFinding. Each is a text or null (audit_id and
// resolved_at); BM_Insert_Raw relies on this, since it reads whatever is not null as a string.
json finding_values(const std::string& id, int n) {
    const std::string stamp = "2026-03-14T09:26:53.589Z";
    // The seeded rows get F-1000 to F-1999, all of one length, so ORDER BY short_id sorts them as
    // numbers would. The insert benchmarks pass n = 1 and so repeat F-1001; only their ids are
    // new.
    return json::array({id, "tnt_local", nullptr, "F-" + std::to_string(1000 + n),
                        "Bank reconciliations not reviewed timely", "Significant", "Open", "Internal control",
                        "Finance Director", "Senior Accountant", "2026-03-01T00:00:00.000Z",
                        "2026-06-30T00:00:00.000Z", nullptr, "GAGAS",
                        "Monthly bank reconciliations for 7 of 12 months were reviewed more than 60 days after "
                        "month end, and two lacked evidence of supervisory review.",
                        "The entity's policy requires review within 30 days of month end.",
                        "Staff turnover in the accounting office left the review role vacant.",
                        "Errors or irregularities may go undetected for extended periods.",
                        "Assign a backup reviewer and track completion monthly.",
                        "Management will designate a backup reviewer by July 1.", "WP B-4.2", stamp, stamp});
}

// Holds both contenders on one database file: the bridge, and a raw connection with its prepared
// statements. The benchmarks share it through fixture().
struct Fixture {
    std::filesystem::path dir;
    DatabaseBridge bridge;
    sqlite3* raw = nullptr;
    sqlite3_stmt* raw_select_all = nullptr;
    sqlite3_stmt* raw_select_one = nullptr;
    sqlite3_stmt* raw_insert = nullptr;

    // dir is declared before bridge and so is initialised first; the lambda then takes its own
    // copy of the path.
    explicit Fixture(std::filesystem::path directory)
        : dir(std::move(directory)), bridge([d = dir] { return std::optional(d); }) {
        bridge.register_migrations(kDb, tessary::storage::application_migrations());
        bridge.load({{"db", kDb}});
        // Migrating and seeding come before the raw open, which lacks SQLITE_OPEN_CREATE and so
        // needs the file to be there. The raw statements can likewise be prepared only once the
        // finding table exists.
        for (int n = 0; n < kFindings; ++n) {
            bridge.execute({{"db", kDb}, {"query", kInsertFinding}, {"values", finding_values("fnd_" + std::to_string(n), n)}});
        }
        // The raw side gets the same connection settings as a pooled connection.
        check(sqlite3_open_v2((dir / "tarnwick.db").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
        // The bridge has the same file open, so a lock may be held elsewhere; SQLite then retries
        // for up to 5 seconds before it returns SQLITE_BUSY.
        sqlite3_busy_timeout(raw, 5000);
        check(sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr));
        const std::string all = std::string("SELECT ") + kFindingColumns + " FROM finding ORDER BY short_id";
        const std::string one = std::string("SELECT ") + kFindingColumns + " FROM finding WHERE id = $1";
        // The raw statements are compiled once here and reused by every iteration, so the raw
        // timings of selects and inserts contain no parsing.
        check(sqlite3_prepare_v3(raw, all.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw_select_all, nullptr));
        check(sqlite3_prepare_v3(raw, one.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw_select_one, nullptr));
        check(sqlite3_prepare_v3(raw, kInsertFinding, -1, SQLITE_PREPARE_PERSISTENT, &raw_insert, nullptr));
    }
    // Statements go before their connection, since sqlite3_close refuses with SQLITE_BUSY while
    // one is left. The folder is removed last, after both sides have let go of the database.
    ~Fixture() {
        sqlite3_finalize(raw_select_all);
        sqlite3_finalize(raw_select_one);
        sqlite3_finalize(raw_insert);
        sqlite3_close(raw);
        bridge.close_all();
        std::filesystem::remove_all(dir);
    }
    // Without a handle there is no connection to ask for a message, so the text then comes from
    // the result code alone.
    void check(int rc) const {
        if (rc != SQLITE_OK) throw std::runtime_error(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
};

// Built by the first benchmark that asks for it and kept until the process exits, so migration and
// seeding happen once. Rows added by one benchmark stay visible to those that run after it.
Fixture& fixture() {
    static Fixture instance([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-bench-XXXXXX").string();
        // mkdtemp writes the real name over the X characters, so it needs a writable buffer, and
        // the path is read from that same buffer afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return std::filesystem::path(pattern);
    }());
    return instance;
}

// Reads every column of the current row the way a caller that wants the data must.
std::size_t read_row(sqlite3_stmt* stmt) {
    std::size_t bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
            // The sum only has to depend on the data so that the reads count as used; the mask
            // keeps each integer's share between 0 and 255.
            case SQLITE_INTEGER: bytes += static_cast<std::size_t>(sqlite3_column_int64(stmt, c) & 0xff); break;
            case SQLITE_FLOAT: bytes += static_cast<std::size_t>(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                // Asked after sqlite3_column_text, so the size is that of the UTF-8 text just
                // fetched. An empty text has size 0, and the check below keeps text[-1] from being
                // read.
                const int size = sqlite3_column_bytes(stmt, c);
                bytes += static_cast<std::size_t>(size) + (size > 0 ? text[size - 1] : 0);
                break;
            }
            // NULLs and blobs add nothing to the sum.
            default: break;
        }
    }
    return bytes;
}

void BM_Select1000_Bridge(benchmark::State& state) {
    Fixture& f = fixture();
    // Built outside the loop, so the timing covers the select call and its result but not the
    // making of the arguments.
    const json args = {{"db", kDb},
                       {"query", std::string("SELECT ") + kFindingColumns + " FROM finding ORDER BY short_id"},
                       {"values", json::array()}};
    for (auto _ : state) benchmark::DoNotOptimize(f.bridge.select(args));
}

void BM_Select1000_Raw(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::size_t bytes = 0;
        while (sqlite3_step(f.raw_select_all) == SQLITE_ROW) bytes += read_row(f.raw_select_all);
        // The loop stops at SQLITE_DONE; the reset ends the read and readies the statement for the
        // next iteration.
        sqlite3_reset(f.raw_select_all);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Select1_Bridge(benchmark::State& state) {
    Fixture& f = fixture();
    // fnd_500 is one of the seeded rows, fnd_0 to fnd_999, so the query finds exactly one row.
    const json args = {{"db", kDb},
                       {"query", std::string("SELECT ") + kFindingColumns + " FROM finding WHERE id = $1"},
                       {"values", {"fnd_500"}}};
    for (auto _ : state) benchmark::DoNotOptimize(f.bridge.select(args));
}

void BM_Select1_Raw(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Bound anew in each iteration, as the bridge is handed its value with each call. This
        // works only on a statement that has been reset, which the end of the loop sees to.
        sqlite3_bind_text(f.raw_select_one, 1, "fnd_500", -1, SQLITE_TRANSIENT);
        std::size_t bytes = 0;
        while (sqlite3_step(f.raw_select_one) == SQLITE_ROW) bytes += read_row(f.raw_select_one);
        sqlite3_reset(f.raw_select_one);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Insert_Bridge(benchmark::State& state) {
    Fixture& f = fixture();
    static long n = 0;  // the framework calls this more than once; ids must stay new
    for (auto _ : state) {
        // The arguments are built inside the timed loop because each needs a new id; the raw side
        // builds its values there too. The prefixes fnd_b and fnd_r keep the two sides' ids apart
        // from each other and from the seeded ones.
        const json args = {{"db", kDb}, {"query", kInsertFinding}, {"values", finding_values("fnd_b" + std::to_string(n++), 1)}};
        benchmark::DoNotOptimize(f.bridge.execute(args));
    }
}

void BM_Insert_Raw(benchmark::State& state) {
    Fixture& f = fixture();
    static long n = 0;  // the framework calls this more than once; ids must stay new
    for (auto _ : state) {
        // The same values, bound the way the bridge binds them (numbers as REAL, texts as TEXT).
        const json values = finding_values("fnd_r" + std::to_string(n++), 1);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite counts parameters from 1: values[0] goes to $1, values[22] to $23.
            const int index = static_cast<int>(i) + 1;
            if (values[i].is_null()) {
                sqlite3_bind_null(f.raw_insert, index);
            } else {
                // get_ref throws for anything but a string, so a number added to finding_values
                // would need a branch of its own here.
                const auto& text = values[i].get_ref<const std::string&>();
                sqlite3_bind_text(f.raw_insert, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        // No transaction is open, so each step is its own commit and the time includes it. A
        // failure marks the run as an error, and RatioReporter then records no time for it.
        if (sqlite3_step(f.raw_insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(f.raw));
        sqlite3_reset(f.raw_insert);
    }
}

// One text of many small statements, as a script would be sent: 10,000 and
// 40,000 statements, so a cost that grows faster than the text shows at once.
std::string script_of(int statements) {
    // Each statement is 9 characters, so the two scripts are 90,000 and 360,000 bytes long. If
    // cost grows in step with the text, the 40k run takes about four times as long as the 10k run.
    std::string script;
    for (int i = 0; i < statements; ++i) script += "SELECT 1;";
    return script;
}

void script_through_bridge(benchmark::State& state, int statements) {
    Fixture& f = fixture();
    const json args = {{"db", kDb}, {"query", script_of(statements)}, {"values", json::array()}};
    for (auto _ : state) benchmark::DoNotOptimize(f.bridge.execute(args));
}

void script_through_raw(benchmark::State& state, int statements) {
    Fixture& f = fixture();
    const std::string script = script_of(statements);
    // sqlite3_exec compiles and runs the statements one after another until the text ends or one
    // fails; with no callback the rows are dropped. A failure throws through check.
    for (auto _ : state) f.check(sqlite3_exec(f.raw, script.c_str(), nullptr, nullptr, nullptr));
}

// main puts these names together as BM_, the work, then _Bridge or _Raw. A benchmark named
// otherwise still runs but gets no ratio line.
void BM_Script10k_Bridge(benchmark::State& state) { script_through_bridge(state, 10'000); }
void BM_Script10k_Raw(benchmark::State& state) { script_through_raw(state, 10'000); }
void BM_Script40k_Bridge(benchmark::State& state) { script_through_bridge(state, 40'000); }
void BM_Script40k_Raw(benchmark::State& state) { script_through_raw(state, 40'000); }

// Benchmarks run in the order they are registered. The inserts come last because they add rows to
// the shared table: run earlier, they would make Select1000 read more than its 1000 rows.
BENCHMARK(BM_Script10k_Bridge);
BENCHMARK(BM_Script10k_Raw);
BENCHMARK(BM_Script40k_Bridge);
BENCHMARK(BM_Script40k_Raw);
BENCHMARK(BM_Select1_Bridge);
BENCHMARK(BM_Select1_Raw);
BENCHMARK(BM_Select1000_Bridge);
BENCHMARK(BM_Select1000_Raw);
// Each run is timed for at least 2 seconds, so its average covers more commits.
BENCHMARK(BM_Insert_Bridge)->MinTime(2.0);
BENCHMARK(BM_Insert_Raw)->MinTime(2.0);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by function name. The values are in the benchmark's time unit, the same for both sides
    // of a pair as none sets its own, so the unit cancels out in the ratio.
    std::map<std::string, double> seconds;
    // Set once an aggregate has been seen. For the first benchmark the single runs overwrite one
    // another until its median replaces them; for later ones the first single run is kept until
    // the median arrives.
    bool repeated = false;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median stands for the pair; single runs stand for themselves.
            const bool usable = run.run_type == Run::RT_Iteration ? !seconds.count(run.run_name.function_name) || !repeated
                                                             : run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate) repeated = true;
            if (!run.error_occurred && usable) seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        // The base class prints the usual console lines; without this call only the ratios would
        // appear.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nbridge / raw SQLite C API (same work, same file):\n");
    for (const char* work : {"Select1", "Select1000", "Insert", "Script10k", "Script40k"}) {
        const auto bridge = reporter.seconds.find(std::string("BM_") + work + "_Bridge");
        const auto raw = reporter.seconds.find(std::string("BM_") + work + "_Raw");
        // A pair is left out when either side has no time, for instance because a filter excluded
        // it or its run failed. The last test avoids dividing by zero.
        if (bridge == reporter.seconds.end() || raw == reporter.seconds.end() || raw->second <= 0) continue;
        // Above 1 the bridge is slower: 30 against 20 prints 1.50x.
        std::printf("  %-11s %.2fx\n", work, bridge->second / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
