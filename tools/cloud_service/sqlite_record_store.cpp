#include "tools/cloud_service/sqlite_record_store.h"

#include <sqlite3.h>

#include <chrono>

#include "tools/cloud_service/tokens.h"

namespace cloud_service {

// One prepared statement, finalised when it goes out of scope. Values are always bound,
// never pasted into the SQL text.
class SqliteRecordStore::Statement {
public:
    // If prepare fails the constructor throws and the destructor does not run, but SQLite leaves
    // stmt_ null then, so there is nothing to finalise.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text) {
        // The length is passed because a string_view need not end in a zero byte. SQLITE_TRANSIENT
        // makes SQLite take its own copy, so the caller's text need not outlive the call.
        if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            Fail("bind");
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail("bind");
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail("step");
    }
    std::string Text(int column) const {
        // Null for an SQL NULL, which becomes an empty string below. The text is fetched before
        // its size, since sqlite3_column_bytes then reports the length of that same UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    // sqlite3_errmsg describes the latest call on the connection, so this must run straight after
    // the one that failed.
    [[noreturn]] void Fail(const char* what) const {
        throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Wall-clock time for the created_at and updated_at columns; session expiry is judged by the time
// the caller passes in.
int64_t NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SqliteRecordStore::SqliteRecordStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It holds the message and
        // still has to be closed, so the message is copied first.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the record store: " + message);
    }
    // When another connection holds a lock on the file, a statement retries for up to 5000 ms
    // before it fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        // NORMAL would leave the last commits of the WAL to the next checkpoint: a power
        // loss could take writes the client was told were kept.
        Exec("PRAGMA synchronous=FULL");
        // CreateAccount's ON CONFLICT clause relies on the UNIQUE account_name. The password
        // column is left out here and added below, for new and old files alike.
        Exec("CREATE TABLE IF NOT EXISTS accounts ("
             " user_id TEXT PRIMARY KEY, account_name TEXT NOT NULL UNIQUE, created_at INTEGER NOT NULL)");
        Exec("CREATE TABLE IF NOT EXISTS sessions ("
             " token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires_at INTEGER NOT NULL)");
        // The paired primary key allows one row per user and path, and PutRecord's ON CONFLICT
        // clause needs it.
        Exec("CREATE TABLE IF NOT EXISTS records ("
             " user_id TEXT NOT NULL, path TEXT NOT NULL, value TEXT NOT NULL, updated_at INTEGER NOT NULL,"
             " PRIMARY KEY (user_id, path))");
        bool hasPassword = false;
        {
            // Column 1 of table_info is the column's name. The inner block finalises this
            // statement before ALTER TABLE changes the table it reads.
            Statement columns(db_, "PRAGMA table_info(accounts)");
            while (columns.Step()) hasPassword = hasPassword || columns.Text(1) == "password_hash";
        }
        if (!hasPassword) Exec("ALTER TABLE accounts ADD COLUMN password_hash TEXT NOT NULL DEFAULT ''");
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteRecordStore::~SqliteRecordStore() { sqlite3_close(db_); }

void SqliteRecordStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite: it is copied, then released with sqlite3_free,
        // before the throw.
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

std::optional<Account> SqliteRecordStore::CreateAccount(std::string_view accountName,
                                                        std::string_view passwordHash) {
    std::lock_guard lock(mutex_);
    // 14 random bytes make a user id of 28 hex digits.
    Account account{RandomHex(14), std::string(accountName), std::string(passwordHash)};
    Statement insert(db_,
                     "INSERT INTO accounts (user_id, account_name, created_at, password_hash) VALUES (?1, ?2, ?3, ?4)"
                     " ON CONFLICT (account_name) DO NOTHING");
    insert.Bind(1, account.userId).Bind(2, accountName).Bind(3, NowUnix()).Bind(4, passwordHash);
    insert.Step();
    // A taken name inserts nothing and raises no error, so the change count is 0 and the caller
    // gets nullopt.
    if (sqlite3_changes(db_) != 1) return std::nullopt;
    return account;
}

bool SqliteRecordStore::ClaimPassword(std::string_view accountName, std::string_view passwordHash) {
    std::lock_guard lock(mutex_);
    // The test for an empty hash and the write are one statement, so of two claims for the same
    // name the second matches no row and returns false.
    Statement claim(db_, "UPDATE accounts SET password_hash = ?2 WHERE account_name = ?1 AND password_hash = ''");
    claim.Bind(1, accountName).Bind(2, passwordHash);
    claim.Step();
    return sqlite3_changes(db_) == 1;
}

std::optional<Account> SqliteRecordStore::FindAccountByName(std::string_view accountName) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT user_id, password_hash FROM accounts WHERE account_name = ?1");
    find.Bind(1, accountName);
    if (!find.Step()) return std::nullopt;
    return Account{find.Text(0), std::string(accountName), find.Text(1)};
}

std::optional<Account> SqliteRecordStore::FindAccount(std::string_view userId) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT account_name, password_hash FROM accounts WHERE user_id = ?1");
    find.Bind(1, userId);
    if (!find.Step()) return std::nullopt;
    return Account{std::string(userId), find.Text(0), find.Text(1)};
}

void SqliteRecordStore::PutSession(std::string_view tokenHash, std::string_view userId, int64_t expiresUnix) {
    std::lock_guard lock(mutex_);
    // token_hash is the primary key, so storing the same hash again replaces its user and expiry.
    Statement put(db_, "INSERT OR REPLACE INTO sessions (token_hash, user_id, expires_at) VALUES (?1, ?2, ?3)");
    put.Bind(1, tokenHash).Bind(2, userId).Bind(3, expiresUnix);
    put.Step();
}

std::optional<std::string> SqliteRecordStore::FindSession(std::string_view tokenHash, int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    // The comparison is strict: a session with expires_at 100 is found at 99 and no longer at 100.
    // An expired row is passed over, not deleted.
    Statement find(db_, "SELECT user_id FROM sessions WHERE token_hash = ?1 AND expires_at > ?2");
    find.Bind(1, tokenHash).Bind(2, nowUnix);
    if (!find.Step()) return std::nullopt;
    return find.Text(0);
}

void SqliteRecordStore::DeleteSession(std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM sessions WHERE token_hash = ?1");
    remove.Bind(1, tokenHash);
    remove.Step();
}

void SqliteRecordStore::PutRecord(std::string_view userId, std::string_view path, std::string_view value) {
    std::lock_guard lock(mutex_);
    // An existing row is updated in place, so a second write to a path replaces its value and
    // time.
    Statement put(db_,
                  "INSERT INTO records (user_id, path, value, updated_at) VALUES (?1, ?2, ?3, ?4)"
                  " ON CONFLICT (user_id, path) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    put.Bind(1, userId).Bind(2, path).Bind(3, value).Bind(4, NowUnix());
    put.Step();
}

std::optional<std::string> SqliteRecordStore::GetRecord(std::string_view userId, std::string_view path) {
    std::lock_guard lock(mutex_);
    Statement get(db_, "SELECT value FROM records WHERE user_id = ?1 AND path = ?2");
    get.Bind(1, userId).Bind(2, path);
    if (!get.Step()) return std::nullopt;
    return get.Text(0);
}

void SqliteRecordStore::RemoveRecords(std::string_view userId, std::string_view path) {
    std::lock_guard lock(mutex_);
    // The prefix is compared as a substring, so '%' or '_' in a path mean nothing special.
    std::string below = std::string(path) + "/";
    // For "userData" the prefix is "userData/": "userData" and "userData/coins" go, while
    // "userDataOld" stays because the slash is part of the comparison.
    Statement remove(db_,
                     "DELETE FROM records WHERE user_id = ?1 AND (path = ?2 OR substr(path, 1, length(?3)) = ?3)");
    remove.Bind(1, userId).Bind(2, path).Bind(3, below);
    remove.Step();
}

SqliteRecordStore::Durability SqliteRecordStore::CurrentDurability() {
    std::lock_guard lock(mutex_);
    Durability durability;
    Statement synchronous(db_, "PRAGMA synchronous");
    if (synchronous.Step()) durability.synchronous = synchronous.Int(0);
    Statement journal(db_, "PRAGMA journal_mode");
    if (journal.Step()) durability.journalMode = journal.Text(0);
    return durability;
}

}  // namespace cloud_service
