/*
 * Keeps accounts, sessions and records in PostgreSQL over a fixed pool of connections that the
 * constructor opens before it makes the tables. The other data methods each send one statement
 * through Run, which borrows a connection, passes the values apart from the SQL text and turns a
 * failure into StoreError. Each statement commits by itself, so rules that must hold between
 * concurrent callers are written into the SQL, and the count of affected rows tells how they came
 * out.
 */
#include "tools/cloud_service/postgres_record_store.h"

#include <libpq-fe.h>

#include "tools/cloud_service/tokens.h"

namespace cloud_service {

// A query's result, cleared when it goes out of scope.
class PostgresRecordStore::Result {
public:
    // Takes ownership of the result. Null is allowed, since PQclear ignores it.
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    // The source is left null, so the result is cleared once only.
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;

    int Rows() const { return PQntuples(result_); }
    // Copies the bytes out, so the string outlives the result.
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
    }
    // libpq gives the count as text: "1" after an insert, "0" when a conflict skipped it, and an
    // empty string for commands that have no count, which reads as 0 here.
    int64_t Affected() const {
        const char* count = PQcmdTuples(result_);
        return count && *count ? std::stoll(count) : 0;
    }

private:
    PGresult* result_;
};

// A connection taken from the pool for one statement, given back when it goes out of scope.
class PostgresRecordStore::Lease {
public:
    explicit Lease(PostgresRecordStore& store) : store_(store) {
        std::unique_lock lock(store_.mutex_);
        // Waits without a time limit while every connection is lent out. A thread that already
        // holds a lease must not take another: with a pool of one it would wait for itself.
        store_.returned_.wait(lock, [this] { return !store_.idle_.empty(); });
        conn_ = store_.idle_.back();
        store_.idle_.pop_back();
        // Reconnecting can block on the network, so the lock is let go first and other threads can
        // go on taking and returning connections. If the connection is still down afterwards, the
        // statement fails in Run as a StoreError.
        lock.unlock();
        if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
    }
    ~Lease() {
        {
            std::lock_guard lock(store_.mutex_);
            store_.idle_.push_back(conn_);
        }
        // One connection came back, so one waiter is woken, after the lock is free for it to take.
        store_.returned_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* Get() const { return conn_; }

private:
    PostgresRecordStore& store_;
    PGconn* conn_ = nullptr;
};

namespace {

// The schema; every statement is safe to run again on a database that has it.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts ("
    " user_id text PRIMARY KEY, account_name text NOT NULL UNIQUE,"
    " created_at timestamptz NOT NULL DEFAULT now(), password_hash text NOT NULL DEFAULT '')",
    // A database made before accounts had passwords.
    "ALTER TABLE accounts ADD COLUMN IF NOT EXISTS password_hash text NOT NULL DEFAULT ''",
    "CREATE TABLE IF NOT EXISTS sessions ("
    " token_hash text PRIMARY KEY, user_id text NOT NULL REFERENCES accounts ON DELETE CASCADE,"
    " expires_at timestamptz NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_expires_at ON sessions (expires_at)",
    // Paths compare byte by byte, so "everything below a path" is a range of the key.
    "CREATE TABLE IF NOT EXISTS records ("
    " user_id text NOT NULL REFERENCES accounts ON DELETE CASCADE, path text COLLATE \"C\" NOT NULL,"
    " value json NOT NULL, updated_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (user_id, path))",
};

// Drops the line end that libpq puts on its messages. A null connection means that libpq could not
// allocate one.
std::string ErrorOf(PGconn* conn) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace

bool PostgresRecordStore::IsAddress(std::string_view db) {
    // Searching backwards from position 0 can match only there, so this is a prefix test; a
    // "host=..." connection string gives false.
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

PostgresRecordStore::PostgresRecordStore(const std::string& connection, int connections) {
    const int count = connections < 1 ? 1 : connections;
    try {
        for (int i = 0; i < count; ++i) {
            PGconn* conn = PQconnectdb(connection.c_str());
            if (!conn || PQstatus(conn) != CONNECTION_OK) {
                // The message belongs to the connection, so it is copied before PQfinish. This
                // connection is not in all_ yet, and the handler below would not close it.
                std::string message = ErrorOf(conn);
                PQfinish(conn);
                throw StoreError("cannot reach the database: " + message);
            }
            // The server's notices ("already exists, skipping") are not the operator's business.
            PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
            // all_ owns the connections for the life of the store; idle_ lists those not lent out
            // at the moment.
            all_.push_back(conn);
            idle_.push_back(conn);
        }
        // Two copies of the service starting at once would race on CREATE TABLE IF NOT EXISTS;
        // a lock held to the end of the transaction makes them take turns. No values here,
        // so the statements go as one text.
        std::string schema = "BEGIN; SELECT pg_advisory_xact_lock(7362001);";
        for (const char* sql : kSchema) schema += std::string(" ") + sql + ";";
        schema += " COMMIT;";
        // PQexec stops at the first statement that fails and returns the last result, so a good
        // status here means that everything up to COMMIT went through.
        PGresult* result = PQexec(all_.front(), schema.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok) {
            std::string message = ErrorOf(all_.front());
            throw StoreError("cannot make the tables: " + message);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connections opened so far are
        // closed here.
        for (PGconn* conn : all_) PQfinish(conn);
        all_.clear();
        idle_.clear();
        throw;
    }
}

PostgresRecordStore::~PostgresRecordStore() {
    // Closes lent connections as well, so no other call may still be running.
    for (PGconn* conn : all_) PQfinish(conn);
}

// The parameters are taken by value because the pointers in `values` refer to their characters,
// which must live until the statement has been sent. They are checked before the lease, so a
// refused value ties up no connection.
PostgresRecordStore::Result PostgresRecordStore::Run(const char* sql, std::vector<std::string> params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params) {
        // Text parameters end at a NUL byte; a value with one would be cut short silently.
        if (p.find('\0') != std::string::npos) throw StoreError("a value holds a NUL byte");
        values.push_back(p.c_str());
    }
    Lease lease(*this);
    // With no types given the server infers them from the SQL; no lengths or formats means text
    // parameters, and the final 0 asks for text results.
    PGresult* raw = PQexecParams(lease.Get(), sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0);
    // Wrapped before the status is looked at, so the throw below frees it too. The result does not
    // need the connection, which goes back to the pool on return.
    Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    // A SELECT that finds no rows still reports PGRES_TUPLES_OK; callers look at Rows() for that.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = raw ? PQresultErrorMessage(raw) : ErrorOf(lease.Get());
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError("postgresql: " + message);
    }
    return result;
}

std::optional<Account> PostgresRecordStore::CreateAccount(std::string_view accountName,
                                                          std::string_view passwordHash) {
    Account account{RandomHex(14), std::string(accountName), std::string(passwordHash)};
    // Of two calls with the same new name one inserts and the other affects no row, which becomes
    // nullopt. Only a clash of names is skipped; a clash of user ids would throw.
    Result made = Run("INSERT INTO accounts (user_id, account_name, password_hash) VALUES ($1, $2, $3)"
                      " ON CONFLICT (account_name) DO NOTHING",
                      {account.userId, account.displayName, account.passwordHash});
    if (made.Affected() != 1) return std::nullopt;
    return account;
}

bool PostgresRecordStore::ClaimPassword(std::string_view accountName, std::string_view passwordHash) {
    // The test for an unset password is part of the UPDATE, so of two claims at once only one
    // changes the row. False covers both an unknown name and an account that has a password.
    return Run("UPDATE accounts SET password_hash = $2 WHERE account_name = $1 AND password_hash = ''",
               {std::string(accountName), std::string(passwordHash)})
               .Affected() == 1;
}

std::optional<Account> PostgresRecordStore::FindAccountByName(std::string_view accountName) {
    Result found = Run("SELECT user_id, password_hash FROM accounts WHERE account_name = $1", {std::string(accountName)});
    if (found.Rows() == 0) return std::nullopt;
    return Account{found.Text(0, 0), std::string(accountName), found.Text(0, 1)};
}

std::optional<Account> PostgresRecordStore::FindAccount(std::string_view userId) {
    Result found = Run("SELECT account_name, password_hash FROM accounts WHERE user_id = $1", {std::string(userId)});
    if (found.Rows() == 0) return std::nullopt;
    return Account{std::string(userId), found.Text(0, 0), found.Text(0, 1)};
}

void PostgresRecordStore::PutSession(std::string_view tokenHash, std::string_view userId, int64_t expiresUnix) {
    // A user id without an account breaks the foreign key and throws.
    Run("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ($1, $2, to_timestamp($3::bigint))"
        " ON CONFLICT (token_hash) DO UPDATE SET user_id = excluded.user_id, expires_at = excluded.expires_at",
        {std::string(tokenHash), std::string(userId), std::to_string(expiresUnix)});
}

std::optional<std::string> PostgresRecordStore::FindSession(std::string_view tokenHash, int64_t nowUnix) {
    // The complement of the test in RemoveExpiredSessions: a session expiring at 1000 is found at
    // 999 and no longer at 1000, whether or not it has been cleared away yet.
    Result found = Run("SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > to_timestamp($2::bigint)",
                       {std::string(tokenHash), std::to_string(nowUnix)});
    if (found.Rows() == 0) return std::nullopt;
    return found.Text(0, 0);
}

void PostgresRecordStore::DeleteSession(std::string_view tokenHash) {
    Run("DELETE FROM sessions WHERE token_hash = $1", {std::string(tokenHash)});
}

int64_t PostgresRecordStore::RemoveExpiredSessions(int64_t nowUnix) {
    return Run("DELETE FROM sessions WHERE expires_at <= to_timestamp($1::bigint)", {std::to_string(nowUnix)})
        .Affected();
}

void PostgresRecordStore::PutRecord(std::string_view userId, std::string_view path, std::string_view value) {
    // The server parses the value, so text that is not JSON throws and leaves the old value in
    // place. The json type keeps the text as it was given, and GetRecord returns it unchanged.
    Run("INSERT INTO records (user_id, path, value, updated_at) VALUES ($1, $2, $3::json, now())"
        " ON CONFLICT (user_id, path) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
        {std::string(userId), std::string(path), std::string(value)});
}

std::optional<std::string> PostgresRecordStore::GetRecord(std::string_view userId, std::string_view path) {
    Result found = Run("SELECT value FROM records WHERE user_id = $1 AND path = $2",
                       {std::string(userId), std::string(path)});
    if (found.Rows() == 0) return std::nullopt;
    return found.Text(0, 0);
}

void PostgresRecordStore::RemoveRecords(std::string_view userId, std::string_view path) {
    // Below "a/b" is every path from "a/b/" up to, not including, "a/b0" ('0' follows '/').
    std::string below = std::string(path) + "/";
    std::string after = std::string(path) + "0";
    // Removing "userData/a" takes "userData/a" and "userData/a/b" but leaves "userData/ab" and
    // "userData/a-b", which sort outside the range. This relies on the "C" collation of the path
    // column. Matching no row is not an error.
    Run("DELETE FROM records WHERE user_id = $1 AND (path = $2 OR (path >= $3 AND path < $4))",
        {std::string(userId), std::string(path), below, after});
}

}  // namespace cloud_service
