// The raw SQLite C API reading rows the way the bridge does (every column of
// every row, as its stored type), for the page benchmarks' baseline.
// Usage: raw_query DB-FILE RUNS SQL [=VALUE...]...   prints the median
// milliseconds of one run of all the statements, and the rows the last run
// read. The values after a statement are bound to its $1, $2, ... as the
// bridge binds them: "=t:TEXT" text, "=r:NUMBER" a number (REAL), "=n" NULL.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "raw_query: %s: %s (%d)\n", what, sqlite3_errmsg(db), sqlite3_extended_errcode(db));
    return 1;
}

bool is_value(const char* argument) { return argument[0] == '='; }

// Binds the values following a statement, the k-th to "$k" (or the k-th "?").
bool bind_values(sqlite3_stmt* statement, char** values, int count) {
    for (int k = 1; k <= count; ++k) {
        const std::string name = "$" + std::to_string(k);
        int index = sqlite3_bind_parameter_index(statement, name.c_str());
        if (index == 0) index = k;
        const char* value = values[k - 1];
        int status = SQLITE_OK;
        if (std::strncmp(value, "=t:", 3) == 0) {
            status = sqlite3_bind_text(statement, index, value + 3, -1, SQLITE_STATIC);
        } else if (std::strncmp(value, "=r:", 3) == 0) {
            status = sqlite3_bind_double(statement, index, std::strtod(value + 3, nullptr));
        } else if (std::strcmp(value, "=n") == 0) {
            status = sqlite3_bind_null(statement, index);
        } else {
            std::fprintf(stderr, "raw_query: unreadable value %s\n", value);
            return false;
        }
        if (status != SQLITE_OK) return false;
    }
    return true;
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
            int values = 0;
            while (index + 1 + values < argc && is_value(argv[index + 1 + values])) ++values;
            if (!bind_values(statement, argv + index + 1, values)) return fail(db, "bind");
            index += values;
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
