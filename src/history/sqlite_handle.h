#pragma once
// Small RAII over libsqlite3: a connection, a prepared statement and a write transaction. Failures throw
// sqlite::Error, which the store turns into an outcome; nothing here outlives its owner.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tovalen::history::sqlite {

/// A failed SQLite call: its extended result code and the connection's message.
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message);
    int code() const { return m_code; }
    /// The primary result code (SQLITE_BUSY, SQLITE_CORRUPT, ...).
    int primary() const { return m_code & 0xff; }

private:
    int m_code;
};

class Statement;

/// One open database connection, closed on destruction. Move-only.
class Connection {
public:
    Connection() = default;
    /// Opens `path` with sqlite3_open_v2 `flags`; extended result codes are on. Throws Error.
    Connection(const std::string& path, int flags);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return m_db != nullptr; }
    sqlite3* get() const { return m_db; }

    /// Runs one or more statements that return nothing of interest.
    void Execute(std::string_view sql);
    Statement Prepare(std::string_view sql) const;
    /// The first column of the first row of `sql`, as an integer; 0 when there is no row.
    std::int64_t QueryInteger(std::string_view sql) const;
    std::int64_t LastInsertRowid() const;
    void SetBusyTimeout(int milliseconds);

    /// Throws Error for `code` with this connection's message; returns when `code` is SQLITE_OK.
    void Check(int code) const;

private:
    sqlite3* m_db = nullptr;
};

/// A prepared statement. Bind by 1-based index, Step() through the rows, Reset() to run it again.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }

    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void Bind(int index, std::optional<std::int64_t> value);
    void BindNull(int index);
    /// The index of a named parameter (":keyword"); 0 when the statement has none of that name.
    int ParameterIndex(const char* name) const;

    /// True while a row is available; false when the statement has finished. Throws Error.
    bool Step();
    /// Ready to run again; the bindings stay.
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Integer(int column) const;
    std::optional<std::int64_t> OptionalInteger(int column) const;
    std::string Text(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

/// A write transaction begun with BEGIN IMMEDIATE, so that waiting for the write lock happens up front
/// under the busy time-out and never in the middle. Rolled back unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace tovalen::history::sqlite
