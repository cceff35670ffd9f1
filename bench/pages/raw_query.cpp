// The raw SQLite C API reading rows the way the bridge does (every column of
// every row, as its stored type), for the page benchmarks' baseline.
// Usage: raw_query DB-FILE RUNS SQL...   prints the median milliseconds of
// one run of all the statements, and the rows the last run read.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "raw_query: %s: %s (%d)\n", what, sqlite3_errmsg(db), sqlite3_extended_errcode(db));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: raw_query DB-FILE RUNS SQL...\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return fail(db, "open");
    const int runs = std::max(1, std::atoi(argv[2]));
    std::vector<double> times;
    long rows = 0;
    long checksum = 0;  // keeps the reads from being optimised away
    for (int run = 0; run < runs; ++run) {
        rows = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int index = 3; index < argc; ++index) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, argv[index], -1, &statement, nullptr) != SQLITE_OK) return fail(db, "prepare");
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                ++rows;
                const int columns = sqlite3_column_count(statement);
                for (int column = 0; column < columns; ++column) {
                    if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
                        checksum += sqlite3_column_bytes(statement, column);
                    } else {
                        checksum += sqlite3_column_int64(statement, column);
                    }
                }
            }
            if (step != SQLITE_DONE) return fail(db, "step");
            sqlite3_finalize(statement);
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    sqlite3_close(db);
    std::sort(times.begin(), times.end());
    std::printf("%.3f %ld %ld\n", times[times.size() / 2], rows, checksum % 10);
    return 0;
}
