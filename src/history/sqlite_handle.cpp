/*
 * Wraps the SQLite C interface in owning types that turn each failure they check into an Error
 * with SQLite's code and message. A Connection owns the database handle, Statements it prepares
 * borrow that raw handle for their error messages, and a Transaction begins a write transaction
 * that its destructor rolls back unless Commit succeeded.
 */
#include "history/sqlite_handle.h"

#include <utility>

#include <sqlite3.h>

namespace tovalen::history::sqlite {

namespace {

int Length(std::string_view text) {
    return static_cast<int>(text.size());
}

} // namespace

Error::Error(int code, const std::string& message)
    : std::runtime_error(message)
    , m_code(code) {}

Connection::Connection(const std::string& path, int flags) {
    const int code = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    // Extended codes make later errors report the precise cause rather than only the primary code.
    if (m_db != nullptr)
        sqlite3_extended_result_codes(m_db, 1);
    if (code != SQLITE_OK) {
        // A failed open can still return a handle holding the message; it is read, then the handle
        // is closed, and without a handle only the code's generic text is left.
        const std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        const int extended = m_db != nullptr ? sqlite3_extended_errcode(m_db) : code;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(extended, message);
    }
}

Connection::~Connection() {
    sqlite3_close_v2(m_db);
}

Connection::Connection(Connection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

void Connection::Check(int code) const {
    if (code == SQLITE_OK)
        return;
    throw Error(m_db != nullptr ? sqlite3_extended_errcode(m_db) : code,
                m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
}

void Connection::Execute(std::string_view sql) {
    // sqlite3_exec needs a terminated string; statements here are short.
    const std::string text(sql);
    // sqlite3_exec runs every statement in the text, so a migration step made of many statements
    // runs whole here.
    Check(sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr));
}

Statement Connection::Prepare(std::string_view sql) const {
    return Statement(m_db, sql);
}

std::int64_t Connection::QueryInteger(std::string_view sql) const {
    Statement statement(m_db, sql);
    // A query that yields no row gives 0, the same as a zero column value.
    return statement.Step() ? statement.Integer(0) : 0;
}

std::int64_t Connection::LastInsertRowid() const {
    return sqlite3_last_insert_rowid(m_db);
}

void Connection::SetBusyTimeout(int milliseconds) {
    Check(sqlite3_busy_timeout(m_db, milliseconds));
}

Statement::Statement(sqlite3* db, std::string_view sql)
    : m_db(db) {
    // The explicit length lets an unterminated view be prepared; with no tail pointer only the
    // first statement is compiled and any further text is ignored.
    const int code = sqlite3_prepare_v3(db, sql.data(), Length(sql), SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
    if (code != SQLITE_OK)
        throw Error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void Statement::Bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(m_statement, index, value); code != SQLITE_OK)
        throw Error(code, sqlite3_errmsg(m_db));
}

void Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT: the text is copied, so the caller's buffer may go away before Step().
    if (const int code = sqlite3_bind_text(m_statement, index, text.data(), Length(text), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        throw Error(code, sqlite3_errmsg(m_db));
}

void Statement::Bind(int index, std::optional<std::int64_t> value) {
    if (value)
        Bind(index, *value);
    else
        BindNull(index);
}

void Statement::BindNull(int index) {
    if (const int code = sqlite3_bind_null(m_statement, index); code != SQLITE_OK)
        throw Error(code, sqlite3_errmsg(m_db));
}

int Statement::ParameterIndex(const char* name) const {
    return sqlite3_bind_parameter_index(m_statement, name);
}

bool Statement::Step() {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Reset so that the statement does not keep a read transaction open after a failure.
    const int extended = sqlite3_extended_errcode(m_db);
    // Code and message are copied before sqlite3_reset, which may set its own.
    const std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_statement);
    throw Error(extended, message);
}

void Statement::Reset() {
    sqlite3_reset(m_statement);
}

bool Statement::IsNull(int column) const {
    // Integer reads NULL as 0, so this is how the two are told apart.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::int64_t Statement::Integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::optional<std::int64_t> Statement::OptionalInteger(int column) const {
    if (IsNull(column))
        return std::nullopt;
    return Integer(column);
}

std::string Statement::Text(int column) const {
    // The text pointer is taken before the byte count, as SQLite requires; a NULL column gives an
    // empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection) {
    // IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy time-out,
    // rather than part way through.
    m_connection.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // A destructor cannot throw, so the rollback's result is ignored.
    if (m_open)
        sqlite3_exec(m_connection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    m_connection.Execute("COMMIT");
    // Cleared only after COMMIT succeeds: a failed commit leaves the transaction open for the
    // destructor to roll back.
    m_open = false;
}

} // namespace tovalen::history::sqlite
