#pragma once
// The identity tokens handed out and not yet spent, by the hash of the token.
//
// Bounded per account and in all: a new grant past either bound takes the place of the
// oldest one (of that account, or of all). A grant lives `lifetimeSeconds`; grants are kept
// in the order they were made, so the expired ones are dropped from the front as they come
// due, never by a walk over all of them. Not thread-safe: the server holds a lock around it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cloud_service {

class IdentityGrants {
public:
    IdentityGrants(int64_t lifetimeSeconds, size_t perAccount, size_t total);

    void Add(std::string tokenHash, std::string accountName, int64_t nowUnix);
    // The account of a grant that has not expired; the grant is spent either way.
    std::optional<std::string> Take(std::string_view tokenHash, int64_t nowUnix);

    size_t Size() const { return byHash_.size(); }
    size_t CountFor(std::string_view accountName) const;

private:
    struct Grant {
        std::string tokenHash;
        std::string accountName;
        int64_t expiresUnix = 0;
    };
    using Order = std::list<Grant>;

    void DropExpired(int64_t nowUnix);
    void Erase(Order::iterator grant);

    int64_t lifetimeSeconds_;
    size_t perAccount_, total_;
    Order order_;  // oldest first
    std::unordered_map<std::string, Order::iterator> byHash_;
    std::unordered_map<std::string, std::vector<Order::iterator>> byAccount_;  // oldest first
};

}  // namespace cloud_service
