#pragma once
// Reading one figure out of an SQLite file behind the back of the code under test.

#include <string>

#include <sqlite3.h>

namespace tovalen::testsupport {

/// The first column of the first row of `sql` on the file, read with a read-only connection of its own;
/// -1 on failure.
inline long long QueryFile(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

} // namespace tovalen::testsupport
