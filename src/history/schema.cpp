#include "history/schema.h"

#include <iterator>
#include <string>

#include <sqlite3.h>

#include "history/schema_steps.h"
#include "history/sqlite_handle.h"
#include "text/keyword_key.h"

namespace tovalen::history {

namespace {

// keyword_key(text): KeywordKey as an SQL function, for the migration that fills the keys.
void KeywordKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    const std::string key = text::KeywordKey(std::string_view(text, static_cast<std::size_t>(size)));
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// The objects of the database in the form that the generated SchemaObjectsByVersion has.
std::string SchemaObjects(const sqlite::Connection& db) {
    std::string objects;
    sqlite::Statement rows = db.Prepare(SchemaObjectsSql);
    while (rows.Step()) {
        for (int column = 0; column < 4; ++column) {
            objects += rows.Text(column);
            objects += '\x1f';
        }
    }
    return objects;
}

#include "schema_objects.inc"

static_assert(std::size(SchemaObjectsByVersion) == std::size(MigrationSteps) + 1);

} // namespace

std::span<const std::string_view> SchemaSteps() {
    return MigrationSteps;
}

void AddSchemaFunctions(sqlite::Connection& connection) {
    connection.Check(sqlite3_create_function_v2(connection.get(), "keyword_key", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                KeywordKeyFunction, nullptr, nullptr, nullptr));
}

bool HasSchemaOf(const sqlite::Connection& connection, std::int64_t version) {
    if (version < 0 || version >= static_cast<std::int64_t>(std::size(SchemaObjectsByVersion)))
        return false;
    return SchemaObjects(connection) == SchemaObjectsByVersion[version];
}

MigrationResult RunMigrations(sqlite::Connection& connection, std::span<const std::string_view> steps) {
    // The version is read inside the write transaction: two programs that open a new file at once migrate it
    // once, the second finding the first one's work done.
    sqlite::Transaction transaction(connection);
    const std::int64_t version = connection.QueryInteger("PRAGMA user_version");
    const auto latest = static_cast<std::int64_t>(steps.size());
    if (version > latest)
        return MigrationResult::Newer;
    if (version == latest)
        return MigrationResult::UpToDate;
    for (std::int64_t step = version; step < latest; ++step)
        connection.Execute(steps[static_cast<std::size_t>(step)]);
    connection.Execute("PRAGMA user_version = " + std::to_string(latest));
    if (version == 0)
        connection.Execute("PRAGMA application_id = " + std::to_string(HistoryApplicationId));
    transaction.Commit();
    return MigrationResult::Migrated;
}

} // namespace tovalen::history
