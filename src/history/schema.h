#pragma once
// The history file's layout and its migrations. PRAGMA user_version counts the migration steps a file has
// had; a program runs the missing steps, all in one transaction, and never touches a file of a later version.

#include <cstdint>
#include <span>
#include <string_view>

namespace tovalen::history {

namespace sqlite {
class Connection;
}

/// PRAGMA application_id of every history file ("TVLN"): a file at the history path without it is
/// someone else's and is left alone.
inline constexpr std::int32_t HistoryApplicationId = 0x54564C4E;

/// The program's migration steps, oldest first; step i takes a file from user_version i to i + 1.
std::span<const std::string_view> SchemaSteps();

/// What RunMigrations found and did.
enum class MigrationResult {
    UpToDate, ///< the file was already at the latest version
    Migrated, ///< the missing steps ran and were committed together
    Newer,    ///< the file is of a later version than `steps` knows; nothing was changed
};

/// Makes the functions that the steps call (keyword_key) known to `connection`; call it before RunMigrations.
/// Throws sqlite::Error.
void AddSchemaFunctions(sqlite::Connection& connection);

/// True when the tables, indexes, views and triggers of `connection`'s database are exactly those that the
/// program's first `version` steps create (SQLite's own objects aside): the check that a file which says it
/// is a history of that version is one. Only reads. Throws sqlite::Error.
bool HasSchemaOf(const sqlite::Connection& connection, std::int64_t version);

/// Brings the file to version steps.size() in one write transaction (a failing step rolls every step
/// back) and sets the application id of a new file. Throws sqlite::Error.
MigrationResult RunMigrations(sqlite::Connection& connection, std::span<const std::string_view> steps);

} // namespace tovalen::history
