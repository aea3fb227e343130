#pragma once
// Failed sign-ins, counted per account name and per client address, and the wait they earn.
//
// The first few failures of a key cost nothing; each one after them doubles the wait before
// the next attempt of that key is heard, up to a cap. For an account, attempts under way
// count as failures until they end, so guesses sent all at once are held like guesses sent
// one by one; an address counts ended failures only, so many players behind one address
// signing in at once are all heard. A key quiet for `forgetSeconds` starts over. An attempt is held when either its account or its address has to wait, whether the
// account exists or not, so the answer tells nothing about which names are taken. A success
// clears its account's count only: an address that guesses cannot wash its count out with
// an account of its own.
//
// Memory is bounded: each kind keeps at most `maxKeys` keys, the least recently failed
// dropped first. Times are Unix seconds given by the caller (a stepped clock in tests). Not
// thread-safe: the server holds a lock around it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cloud_service {

class SignInThrottle {
public:
    struct Limits {
        int freeFailures = 5;
        int64_t firstWaitSeconds = 1;
        int64_t maxWaitSeconds = 300;
        int64_t forgetSeconds = 900;
        size_t maxKeys = 10000;
        bool countUnderWay = true;
    };

    SignInThrottle() : SignInThrottle(Limits{}, Limits{20, 1, 300, 900, 10000, false}) {}
    SignInThrottle(Limits perAccount, Limits perAddress) : accounts_(perAccount), addresses_(perAddress) {}

    // 0 when an attempt for this account from this address may go ahead now (it is then
    // under way until End), else the seconds to wait.
    int64_t Begin(std::string_view account, std::string_view address, int64_t nowUnix);
    void End(std::string_view account, std::string_view address, bool succeeded, int64_t nowUnix);

    size_t AccountKeys() const { return accounts_.Size(); }
    size_t AddressKeys() const { return addresses_.Size(); }

private:
    class Counter {
    public:
        explicit Counter(Limits limits) : limits_(limits) {}
        int64_t WaitSeconds(std::string_view key, int64_t nowUnix);
        void Start(std::string_view key, int64_t nowUnix);
        // The attempt is over: a failure adds to the count, a success clears it if asked.
        void Finish(std::string_view key, bool failed, bool clear, int64_t nowUnix);
        size_t Size() const { return byKey_.size(); }

    private:
        struct Entry {
            std::string key;
            int failures = 0;
            int underWay = 0;
            int64_t lastSeen = 0;
        };
        using Order = std::list<Entry>;  // most recently seen first
        void Forget(int64_t nowUnix);
        Entry& Touch(std::string_view key, int64_t nowUnix);
        void Drop(Order::iterator entry);

        Limits limits_;
        Order order_;
        std::unordered_map<std::string, Order::iterator> byKey_;
    };

    Counter accounts_, addresses_;
};

}  // namespace cloud_service
