#pragma once
// RecordStore over one SQLite file (or ":memory:"). One connection behind a lock, WAL
// journal synced on every commit (an acknowledged write survives a power loss, not only a
// killed process), prepared statements with bound parameters only. A file made before
// accounts had passwords opens as it is: the password column is added, empty for the old
// accounts.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "tools/cloud_service/record_store.h"

struct sqlite3;

namespace cloud_service {

class SqliteRecordStore final : public RecordStore {
public:
    // Opens (creating when missing) the database and its tables; throws StoreError.
    explicit SqliteRecordStore(const std::string& file);
    ~SqliteRecordStore() override;
    SqliteRecordStore(const SqliteRecordStore&) = delete;
    SqliteRecordStore& operator=(const SqliteRecordStore&) = delete;

    std::optional<Account> CreateAccount(std::string_view accountName, std::string_view passwordHash) override;
    bool ClaimPassword(std::string_view accountName, std::string_view passwordHash) override;
    std::optional<Account> FindAccountByName(std::string_view accountName) override;
    std::optional<Account> FindAccount(std::string_view userId) override;
    void PutSession(std::string_view tokenHash, std::string_view userId, int64_t expiresUnix) override;
    std::optional<std::string> FindSession(std::string_view tokenHash, int64_t nowUnix) override;
    void DeleteSession(std::string_view tokenHash) override;
    void PutRecord(std::string_view userId, std::string_view path, std::string_view value) override;
    std::optional<std::string> GetRecord(std::string_view userId, std::string_view path) override;
    void RemoveRecords(std::string_view userId, std::string_view path) override;

    // What the connection has in force: synchronous 0 off, 1 normal, 2 full, 3 extra; the
    // journal mode as SQLite names it ("wal", "memory", ...).
    struct Durability {
        int64_t synchronous = -1;
        std::string journalMode;
    };
    Durability CurrentDurability();

private:
    class Statement;
    void Exec(const char* sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace cloud_service
