#pragma once
// The cloud service's storage: accounts, sessions and per-user records behind one interface.
//
// Every operation names the user by the id the service resolved from the caller's session;
// nothing here trusts a user id sent by a client. A record is one text value under a path
// ("userData", "userInfo", "userData/coins"); removing a path removes everything below it.
// Sessions are kept by the hash of their token, never by the token itself.
//
// Implementations are thread-safe (the server calls them from its worker threads) and throw
// StoreError when the storage itself fails; "not found" is an empty optional, not an error.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cloud_service {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::string userId;
    std::string displayName;
    // The password hash (see passwords.h); empty for an account made before accounts had
    // passwords, which cannot sign in until a password is claimed for it.
    std::string passwordHash;
};

class RecordStore {
public:
    virtual ~RecordStore() = default;

    // A new account with a fresh random user id; nullopt when the name is taken (two
    // devices adding the same name at once get one account between them).
    virtual std::optional<Account> CreateAccount(std::string_view accountName, std::string_view passwordHash) = 0;
    // Sets the password hash of an account that has none; false when it has one already or
    // there is no such account.
    virtual bool ClaimPassword(std::string_view accountName, std::string_view passwordHash) = 0;
    virtual std::optional<Account> FindAccountByName(std::string_view accountName) = 0;
    virtual std::optional<Account> FindAccount(std::string_view userId) = 0;

    virtual void PutSession(std::string_view tokenHash, std::string_view userId, int64_t expiresUnix) = 0;
    // The user of a session that has not expired at nowUnix.
    virtual std::optional<std::string> FindSession(std::string_view tokenHash, int64_t nowUnix) = 0;
    virtual void DeleteSession(std::string_view tokenHash) = 0;

    virtual void PutRecord(std::string_view userId, std::string_view path, std::string_view value) = 0;
    virtual std::optional<std::string> GetRecord(std::string_view userId, std::string_view path) = 0;
    // Removes the record at path and every record below it (nothing there is fine).
    virtual void RemoveRecords(std::string_view userId, std::string_view path) = 0;
};

}  // namespace cloud_service
