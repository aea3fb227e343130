/*
 * Each grant sits once in a list kept in the order of making, and two hash maps, by token hash and
 * by account name, hold iterators into that list. Adding and taking both drop expired grants
 * first, and every removal goes through Erase, which keeps the three containers in step.
 */
#include "tools/cloud_service/identity_grants.h"

#include <algorithm>

namespace cloud_service {

IdentityGrants::IdentityGrants(int64_t lifetimeSeconds, size_t perAccount, size_t total)
    : lifetimeSeconds_(lifetimeSeconds), perAccount_(std::max<size_t>(1, perAccount)), total_(std::max<size_t>(1, total)) {}

void IdentityGrants::Add(std::string tokenHash, std::string accountName, int64_t nowUnix) {
    DropExpired(nowUnix);
    // A hash added again replaces its old grant before the bounds are tested, so the one it
    // replaces does not count against them.
    if (auto same = byHash_.find(tokenHash); same != byHash_.end()) Erase(same->second);
    if (auto account = byAccount_.find(accountName); account != byAccount_.end() && account->second.size() >= perAccount_)
        Erase(account->second.front());
    if (order_.size() >= total_) Erase(order_.begin());
    auto grant = order_.insert(order_.end(), Grant{tokenHash, accountName, nowUnix + lifetimeSeconds_});
    byHash_.emplace(std::move(tokenHash), grant);
    byAccount_[std::move(accountName)].push_back(grant);
}

std::optional<std::string> IdentityGrants::Take(std::string_view tokenHash, int64_t nowUnix) {
    DropExpired(nowUnix);
    auto found = byHash_.find(std::string(tokenHash));
    if (found == byHash_.end()) return std::nullopt;
    std::optional<std::string> account;
    // If the clock steps back, a grant expiring at 650 can sit behind one expiring at 700; at 660
    // DropExpired stops at the front one, so the expiry is tested here too.
    if (found->second->expiresUnix > nowUnix) account = found->second->accountName;
    Erase(found->second);
    return account;
}

size_t IdentityGrants::CountFor(std::string_view accountName) const {
    auto found = byAccount_.find(std::string(accountName));
    return found == byAccount_.end() ? 0 : found->second.size();
}

void IdentityGrants::DropExpired(int64_t nowUnix) {
    while (!order_.empty() && order_.front().expiresUnix <= nowUnix) Erase(order_.begin());
}

void IdentityGrants::Erase(Order::iterator grant) {
    byHash_.erase(grant->tokenHash);
    auto account = byAccount_.find(grant->accountName);
    if (account != byAccount_.end()) {
        auto& grants = account->second;
        grants.erase(std::remove(grants.begin(), grants.end(), grant), grants.end());
        if (grants.empty()) byAccount_.erase(account);
    }
    // The list node goes last, because its strings are the keys for both lookups above.
    order_.erase(grant);
}

}  // namespace cloud_service
