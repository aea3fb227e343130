/*
 * Holds back repeated sign-in attempts by keeping, for accounts and for addresses, a list of
 * counts ordered by last use and a map from key to list entry. Begin asks both counters for a wait
 * and marks the attempt under way in both only if neither has one; End must follow each Begin that
 * returned 0, or the attempt stays counted as under way.
 */
#include "tools/cloud_service/sign_in_throttle.h"

#include <algorithm>

namespace cloud_service {

// The map goes first because its key is read from the list entry that the next line destroys.
void SignInThrottle::Counter::Drop(Order::iterator entry) {
    byKey_.erase(entry->key);
    order_.erase(entry);
}

void SignInThrottle::Counter::Forget(int64_t nowUnix) {
    // The list runs from the latest seen to the oldest, so the quiet keys are at its end.
    while (!order_.empty() && nowUnix - order_.back().lastSeen >= limits_.forgetSeconds) Drop(std::prev(order_.end()));
}

// Leaves the key's entry at the front. The limit below is at least 1, so trimming from the back
// cannot remove the entry whose reference is returned.
SignInThrottle::Counter::Entry& SignInThrottle::Counter::Touch(std::string_view key, int64_t nowUnix) {
    std::string name(key);
    auto it = byKey_.find(name);
    if (it != byKey_.end()) {
        // splice relinks the node without copying it, so the iterator held in byKey_ stays valid.
        order_.splice(order_.begin(), order_, it->second);
    } else {
        order_.push_front(Entry{name, 0, 0, nowUnix});
        byKey_.emplace(std::move(name), order_.begin());
    }
    order_.front().lastSeen = std::max(order_.front().lastSeen, nowUnix);
    while (byKey_.size() > std::max<size_t>(1, limits_.maxKeys)) Drop(std::prev(order_.end()));
    return order_.front();
}

int64_t SignInThrottle::Counter::WaitSeconds(std::string_view key, int64_t nowUnix) {
    Forget(nowUnix);
    auto it = byKey_.find(std::string(key));
    if (it == byKey_.end()) return 0;
    const Entry& entry = *it->second;
    const int underWay = limits_.countUnderWay ? entry.underWay : 0;
    if (entry.failures + underWay < limits_.freeFailures) return 0;
    // Past the free failures one attempt at a time: the next waits for the one under way.
    if (underWay > 0) return 1;
    const int over = entry.failures - limits_.freeFailures + 1;
    // With 5 free failures, a first wait of 1 and a cap of 300: 5 failures give 1 second, 8 give
    // 8, and 14 reach 512, which is cut to 300.
    int64_t wait = std::max<int64_t>(1, limits_.firstWaitSeconds);
    for (int i = 1; i < over && wait < limits_.maxWaitSeconds; ++i) wait *= 2;
    wait = std::min(wait, limits_.maxWaitSeconds);
    return std::max<int64_t>(0, entry.lastSeen + wait - nowUnix);
}

void SignInThrottle::Counter::Start(std::string_view key, int64_t nowUnix) { ++Touch(key, nowUnix).underWay; }

void SignInThrottle::Counter::Finish(std::string_view key, bool failed, bool clear, int64_t nowUnix) {
    Entry& entry = Touch(key, nowUnix);
    entry.underWay = std::max(0, entry.underWay - 1);
    // Counts stop growing once the wait is at its cap.
    if (failed) entry.failures = std::min(entry.failures + 1, limits_.freeFailures + 64);
    if (clear) entry.failures = 0;
    if (entry.failures == 0 && entry.underWay == 0) Drop(order_.begin());
}

int64_t SignInThrottle::Begin(std::string_view account, std::string_view address, int64_t nowUnix) {
    const int64_t wait = std::max(accounts_.WaitSeconds(account, nowUnix), addresses_.WaitSeconds(address, nowUnix));
    if (wait > 0) return wait;
    accounts_.Start(account, nowUnix);
    addresses_.Start(address, nowUnix);
    return 0;
}

void SignInThrottle::End(std::string_view account, std::string_view address, bool succeeded, int64_t nowUnix) {
    accounts_.Finish(account, !succeeded, succeeded, nowUnix);
    addresses_.Finish(address, !succeeded, false, nowUnix);
}

}  // namespace cloud_service
