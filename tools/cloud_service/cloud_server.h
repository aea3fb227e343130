#pragma once
// The game's cloud service: sign-in sessions for local accounts and per-user records over
// HTTP on the loopback address.
//
//   POST   /v1/account    {"account", "password"} -> {"ok": true}  adds an account (409 if taken)
//   POST   /v1/identity   {"account", "password"} -> {"idToken"}   the account chooser's token
//   POST   /v1/session    {"idToken": token}     -> {"session", "userId", "displayName"}
//   GET    /v1/session    (Bearer session)       -> {"userId", "displayName"}
//   POST   /v1/signout    (Bearer session)       -> 204, the session ends
//   POST   /v1/records/<path>  JSON body         -> {"ok": true}, the value is replaced
//   GET    /v1/records/<path>                    -> the JSON stored there, or 404
//   POST   /v1/remove/<path>                     -> 204, the path and all below it removed
//
// (GET and POST only: the game's HTTP client speaks those two.) Record requests carry
// "Authorization: Bearer <session>".
//
// Record paths start with "userData" or "userInfo" and have up to eight segments of
// letters, digits, '_' and '-'. The user of a record request is always the one of its
// session; a user id in the path, query or headers means nothing, so no user can reach
// another user's records. Identity tokens are single-use and short-lived; sessions last
// `sessionSeconds` and are stored by their hash. Nothing secret is logged.
//
// An account has a password, kept only as a slow salted hash (passwords.h). An account made
// before accounts had passwords has none and cannot sign in; the first "add account" of its
// name sets one. A wrong password and an unknown name get the same answer (401) after the
// same work; past a few failures of one account or one client address the identity step
// answers 429 with Retry-After until the wait earned is over (sign_in_throttle.h), right
// password or not. Workers never sleep on it.
//
// A slow or idle client holds a worker for a bounded time only: a whole request must arrive
// within `requestMilliseconds` (however slowly its bytes come), its answer must leave within
// as long again, a connection idle for `idleMilliseconds` between requests is closed, and one
// client address holds at most `connectionsPerAddress` connections at once (the rest are
// answered 503 and closed).
//
// A fault switch makes every request fail (500), answer late (timeout), never answer
// until the switch or the server changes (hang), or answer 200 with text that is not JSON.

#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tools/cloud_service/identity_grants.h"
#include "tools/cloud_service/passwords.h"
#include "tools/cloud_service/record_store.h"
#include "tools/cloud_service/sign_in_throttle.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace cloud_service {

enum class Fault { None, Fail, Timeout, Hang, Garbage };

// "none", "fail", "timeout", "hang", "garbage".
std::string_view FaultName(Fault fault);
std::optional<Fault> ParseFault(std::string_view name);

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    int threads = 64;
    int64_t sessionSeconds = 30LL * 24 * 3600;
    int64_t identityTokenSeconds = 600;
    size_t identityGrantsPerAccount = 8;  // past it a new token replaces the account's oldest
    size_t identityGrants = 50000;        // in all, the oldest replaced likewise
    int slowMilliseconds = 5000;  // how late the timeout fault answers
    size_t maxBodyBytes = 8u << 20;
    int requestMilliseconds = 10000;  // a whole request, from its first wait to its last byte
    int idleMilliseconds = 5000;      // between the requests of one connection
    int connectionsPerAddress = 16;
    int requestsPerConnection = 100;
    int passwordIterations = kDefaultPasswordIterations;
    SignInThrottle::Limits failuresPerAccount{};
    SignInThrottle::Limits failuresPerAddress{20, 1, 300, 900, 10000, false};
    // Unix seconds for sessions, identity tokens and sign-in waits; the system clock when empty.
    std::function<int64_t()> clock;
};

class GuardedHttpServer;

class CloudServer {
public:
    CloudServer(RecordStore& store, ServerOptions options = {});
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds and starts serving on a thread of its own; returns the port. Throws
    // std::runtime_error when the address cannot be bound.
    int Start();
    // Releases hung requests, stops serving and joins. Safe to call twice.
    void Stop();
    int Port() const { return port_; }
    std::string BaseUrl() const;

    void SetFault(Fault fault);
    Fault CurrentFault() const { return fault_.load(); }

private:
    struct Caller {
        std::string userId;
    };
    void Route();
    // Applies the fault switch; true when the request is answered already.
    bool ApplyFault(httplib::Response& res);
    std::optional<Caller> Authorize(const httplib::Request& req, httplib::Response& res);
    void AddAccount(const httplib::Request& req, httplib::Response& res);
    void Identity(const httplib::Request& req, httplib::Response& res);
    int64_t Now() const;
    void OpenSession(const httplib::Request& req, httplib::Response& res);
    void ReadSession(const httplib::Request& req, httplib::Response& res);
    void CloseSession(const httplib::Request& req, httplib::Response& res);
    void Record(const httplib::Request& req, httplib::Response& res);

    RecordStore& store_;
    ServerOptions options_;
    std::unique_ptr<GuardedHttpServer> server_;
    std::thread thread_;
    int port_ = 0;
    int listenSocket_ = -1;

    std::atomic<Fault> fault_{Fault::None};
    std::mutex faultMutex_;
    std::condition_variable faultChanged_;
    bool stopping_ = false;

    std::mutex identityMutex_;
    IdentityGrants identityGrants_;

    std::mutex throttleMutex_;
    SignInThrottle throttle_;
};

}  // namespace cloud_service
