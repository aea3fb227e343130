#pragma once
// RecordStore over PostgreSQL through libpq: the accounts, sessions and records tables,
// made when missing; a fixed pool of connections shared by the server's workers;
// parameterised statements only, never a value pasted into SQL text. Each call is one
// statement, so each write is atomic and committed (synchronously, as the server has it)
// before the call returns. Record values are kept in a json column, which checks them and
// keeps their text as written. A connection that broke is reset the next time it is taken.
//
// Several copies of the service may share one database: nothing here is kept in the
// process, and a name added from two copies at once makes one account.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/cloud_service/record_store.h"

typedef struct pg_conn PGconn;

namespace cloud_service {

class PostgresRecordStore final : public RecordStore {
public:
    // A "postgresql://" address or libpq's key=value text; opens `connections` connections
    // and makes the tables. Throws StoreError when the database cannot be reached.
    explicit PostgresRecordStore(const std::string& connection, int connections = 8);
    ~PostgresRecordStore() override;
    PostgresRecordStore(const PostgresRecordStore&) = delete;
    PostgresRecordStore& operator=(const PostgresRecordStore&) = delete;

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

    // Drops the expired sessions; the count dropped.
    int64_t RemoveExpiredSessions(int64_t nowUnix);

    // True for a --db value meant for this store.
    static bool IsAddress(std::string_view db);

private:
    class Lease;
    class Result;
    Result Run(const char* sql, std::vector<std::string> params);

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<PGconn*> all_;
    std::vector<PGconn*> idle_;
};

}  // namespace cloud_service
