/*
 * Serves accounts, sign-in, sessions and per-user JSON records over HTTP, with a RecordStore
 * behind it. GuardedHttpServer bounds each connection in time and number, then the wrapper made in
 * Route applies the current fault and runs the handler. Signing in takes two steps: Identity
 * trades name and password for a single-use token, and OpenSession trades that for a session,
 * which Authorize looks up for later requests. Tokens are kept as hashes, so whoever checks one
 * must hash it the same way. Worker threads share the fault, the throttle and the identity grants,
 * each under a mutex of its own.
 */
#include "tools/cloud_service/cloud_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <unordered_map>

#include "engine/base/log.h"
#include "tools/cloud_service/tokens.h"

namespace cloud_service {
namespace {

using nlohmann::json;

int64_t NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Error(httplib::Response& res, int status, std::string_view message) {
    Answer(res, status, json{{"error", message}});
}

// Parses with exceptions off, so broken text comes back as a discarded value and the caller can
// answer 400; a throw would end as a 500 in the wrapper. Arrays and plain values are refused too,
// because the callers look up keys with [], which throws on anything but an object or null.
std::optional<json> ParseObject(const std::string& body) {
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// A sign-in name: 1 to 64 bytes, no control characters.
bool ValidAccountName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 names, are not
    // negative and taken for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Accepts 1 to 256 bytes made of 1 to 8 segments of letters, digits, _ and -, the first being
// userData or userInfo. A dot is not allowed, so ".." cannot occur. "userData/slot-1" passes,
// "other/slot-1" does not.
bool ValidRecordPath(std::string_view path) {
    if (path.empty() || path.size() > 256) return false;
    int segments = 0;
    size_t start = 0;
    // The <= lets the loop see an empty segment after a trailing slash: for "userData/" start
    // becomes 9, equal to the size, and the path is refused. For "userData" start also becomes 9,
    // past the size of 8, and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) return false;
        for (char c : segment) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
            if (!ok) return false;
        }
        if (segments == 0 && segment != "userData" && segment != "userInfo") return false;
        // Counts the segment just checked, so the ninth one is refused.
        if (++segments > 8) return false;
        start = end + 1;
    }
    return true;
}


using Clock = std::chrono::steady_clock;

// Gives a value fit for poll: never negative, which would mean waiting without end, and at most 1
// << 30 ms, about 12 days, so that it fits an int. Less than a whole millisecond left counts as 0.
int MillisecondsLeft(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

// Waits up to ms for the socket to become readable (or writable); false on time-out or error.
bool WaitFor(int sock, short events, int ms) {
    pollfd fd{sock, events, 0};
    for (;;) {
        int ready = ::poll(&fd, 1, ms);
        if (ready < 0 && errno == EINTR) continue;
        // A closed or broken connection also counts as ready; the recv or send that follows then
        // reports it.
        return ready > 0;
    }
}

// Gives the numeric address and port of the other end (peer) or of this one, without a name
// lookup. On failure ip stays empty and port 0, which process_and_close_socket then counts like
// any other address.
void Address(int sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    ip.clear();
    port = 0;
    int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                  : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service, sizeof(service),
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One request's bytes over a connection, with a deadline for all of the request and another
// for all of its answer, besides the time-out of each read and write.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int sock, Clock::time_point readDeadline, std::chrono::milliseconds perCall,
                   std::chrono::milliseconds writeBudget)
        : sock_(sock), readDeadline_(readDeadline), perCall_(perCall), writeBudget_(writeBudget) {}

    bool is_readable() const override { return WaitFor(sock_, POLLIN, ReadWait()); }
    bool is_writable() const override { return WaitFor(sock_, POLLOUT, WriteWait()); }

    // Gives the count of bytes, 0 when the client has closed, or a negative value on error.
    // failed_ is set only when the wait fails, not when recv does.
    ssize_t read(char* ptr, size_t size) override {
        if (!WaitFor(sock_, POLLIN, ReadWait())) {
            failed_ = true;
            return -1;
        }
        for (;;) {
            ssize_t got = ::recv(sock_, ptr, size, 0);
            if (got < 0 && errno == EINTR) continue;
            return got;
        }
    }
    ssize_t write(const char* ptr, size_t size) override {
        // The time for the answer starts at its first write, so a slow request or a handler held
        // up by a fault does not use it up.
        if (!writing_) {
            writing_ = true;
            writeDeadline_ = Clock::now() + writeBudget_;
        }
        if (!WaitFor(sock_, POLLOUT, WriteWait())) {
            failed_ = true;
            return -1;
        }
        for (;;) {
            // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE
            // could end the whole process. Fewer bytes than asked may go out, and the count tells
            // the caller.
            ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            return sent;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }
    // A read or write ran out of time: the connection is not to be used again.
    bool Failed() const { return failed_; }

private:
    // The shorter limit wins: with 5000 ms per call and 1200 ms left for the request, the wait is
    // 1200 ms. A client that sends one byte at a time thus cannot stretch a request past its
    // deadline.
    int ReadWait() const { return std::min(MillisecondsLeft(readDeadline_), static_cast<int>(perCall_.count())); }
    int WriteWait() const {
        // No write deadline exists before the first write, so only the limit per call applies.
        if (!writing_) return static_cast<int>(perCall_.count());
        return std::min(MillisecondsLeft(writeDeadline_), static_cast<int>(perCall_.count()));
    }

    int sock_;
    Clock::time_point readDeadline_;
    std::chrono::milliseconds perCall_, writeBudget_;
    bool writing_ = false;
    bool failed_ = false;
    Clock::time_point writeDeadline_;
};

}  // namespace

// The library's server with its own handling of each connection: the deadlines, the idle
// close and the bound per client address (see ServerOptions).
class GuardedHttpServer final : public httplib::Server {
public:
    // The options are kept by reference, so they must stay in place for as long as this server
    // lives.
    explicit GuardedHttpServer(const ServerOptions& options) : options_(options) {}

private:
    // Counts a connection of its address while it lives; admitted is false past the bound.
    class Slot {
    public:
        // With a bound of 2, the first two connections raise the count to 1 and 2; the third finds
        // 2 and is refused without raising it. The lookup creates an entry for a new address,
        // which is erased again if a bound of 0 or less refuses it, so the map holds only
        // addresses with live connections.
        Slot(GuardedHttpServer& server, std::string address) : server_(server), address_(std::move(address)) {
            std::lock_guard lock(server_.addressMutex_);
            int& count = server_.connections_[address_];
            admitted = count < server_.options_.connectionsPerAddress;
            if (admitted) ++count;
            else if (count == 0) server_.connections_.erase(address_);
        }
        ~Slot() {
            // A refused connection was not counted, so it must not lower the count of the others.
            if (!admitted) return;
            std::lock_guard lock(server_.addressMutex_);
            auto it = server_.connections_.find(address_);
            if (it != server_.connections_.end() && --it->second <= 0) server_.connections_.erase(it);
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        bool admitted = false;

    private:
        GuardedHttpServer& server_;
        std::string address_;
    };

    // Up to ms for the next request's first byte; false when it does not come or the server stops.
    bool AwaitRequest(int sock, int ms) const {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (svr_sock_ == INVALID_SOCKET) return false;
            const int left = MillisecondsLeft(until);
            if (left == 0) return false;
            if (WaitFor(sock, POLLIN, std::min(left, 50))) return true;
        }
    }

    // Runs on a worker thread for the whole life of a connection and owns the socket: every way
    // through ends in the shutdown and close at the bottom.
    bool process_and_close_socket(socket_t sock) override {
        std::string ip;
        int port = 0;
        Address(sock, true, ip, port);
        bool served = false;
        {
            // The inner block ends before the socket is closed, so the count has already dropped
            // when the client sees the close and a prompt new connection is not refused on its
            // account.
            Slot slot(*this, ip);
            if (!slot.admitted) {
                static constexpr char kBusy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                // MSG_DONTWAIT keeps a client that does not read from blocking the worker. The
                // result does not matter, as the connection closes either way.
                [[maybe_unused]] ssize_t sent = ::send(sock, kBusy, sizeof(kBusy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                // The lower bound of 1 ms matters: with 0 each wait would time out at once unless
                // the data were already there.
                const auto perCall = std::chrono::milliseconds(std::max(1, options_.idleMilliseconds));
                const auto budget = std::chrono::milliseconds(std::max(1, options_.requestMilliseconds));
                const int requests = std::max(1, options_.requestsPerConnection);
                for (int i = 0; i < requests; ++i) {
                    // The first request's time runs from when a worker takes the connection, a
                    // later one's from its first byte.
                    if (i > 0 && !AwaitRequest(sock, options_.idleMilliseconds)) break;
                    // A new stream for each request gives it a fresh deadline and clears the
                    // failed and writing marks.
                    DeadlineStream stream(sock, Clock::now() + budget, perCall, budget);
                    bool closed = false;
                    // The second argument tells the library that this is the last request, so that
                    // its answer announces the close. With 3 requests per connection that is the
                    // one at i = 2.
                    served = process_request(stream, i + 1 == requests, closed, nullptr);
                    // A request that ran out of time is answered 400 by the library; the rest
                    // of its bytes are not a request, so the connection ends here.
                    if (!served || closed || stream.Failed()) break;
                }
            }
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    const ServerOptions& options_;
    std::mutex addressMutex_;
    std::unordered_map<std::string, int> connections_;
};

std::string_view FaultName(Fault fault) {
    switch (fault) {
        case Fault::None: return "none";
        case Fault::Fail: return "fail";
        case Fault::Timeout: return "timeout";
        case Fault::Hang: return "hang";
        case Fault::Garbage: return "garbage";
    }
    return "none";
}

// Compares against FaultName, so both directions use the same spelling. A new fault needs a case
// there and a place in this list.
std::optional<Fault> ParseFault(std::string_view name) {
    for (Fault f : {Fault::None, Fault::Fail, Fault::Timeout, Fault::Hang, Fault::Garbage})
        if (FaultName(f) == name) return f;
    return std::nullopt;
}

CloudServer::CloudServer(RecordStore& store, ServerOptions options)
    : store_(store),
      options_(std::move(options)),
      server_(std::make_unique<GuardedHttpServer>(options_)),
      identityGrants_(options_.identityTokenSeconds, options_.identityGrantsPerAccount, options_.identityGrants),
      throttle_(options_.failuresPerAccount, options_.failuresPerAddress) {
    int threads = options_.threads > 0 ? options_.threads : 8;
    // The library calls this when it starts to listen and owns the pool it gets. A connection
    // keeps its worker until it closes, so the thread count is also the number of connections
    // served at once.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server_->set_payload_max_length(options_.maxBodyBytes);
    // The library takes whole seconds: 2500 ms becomes 2, and 500 ms becomes 1 instead of 0. The
    // idle close itself is timed in milliseconds in process_and_close_socket.
    server_->set_keep_alive_timeout(std::max(1, options_.idleMilliseconds / 1000));
    // Setting this callback replaces the library's own, so the default options are applied by
    // hand. The socket is noted for the second listen in Start.
    server_->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = static_cast<int>(sock);
    });
    Route();
}

CloudServer::~CloudServer() { Stop(); }

// A clock given in the options replaces the system time for grants, sessions and the throttle. The
// connection deadlines keep to the steady clock and are not moved by it.
int64_t CloudServer::Now() const { return options_.clock ? options_.clock() : NowUnix(); }

std::string CloudServer::BaseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_); }

// Calling it while the server runs just gives the port again. Both ways of binding report failure
// as a port of 0 or less, which becomes a runtime_error before any thread exists.
int CloudServer::Start() {
    if (thread_.joinable()) return port_;
    int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                                  : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port <= 0) throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    port_ = port;
    // The library listens with a backlog of 5; many clients connecting at once would wait for
    // SYN retries. Listening again on the bound socket only raises the backlog.
    if (listenSocket_ >= 0) ::listen(listenSocket_, 512);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket listens already; wait for the loop so that Stop always reaches it.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine::Log::Info("[CloudService] listening on " + BaseUrl());
    return port_;
}

// The order matters: requests waiting in ApplyFault are woken first, because joining the thread
// waits for the workers they hold. The flag changes under the mutex, so a waiter cannot test it,
// miss the notification and then fall asleep.
void CloudServer::Stop() {
    {
        std::lock_guard lock(faultMutex_);
        stopping_ = true;
    }
    faultChanged_.notify_all();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

void CloudServer::SetFault(Fault fault) {
    {
        std::lock_guard lock(faultMutex_);
        // The value is atomic for the plain read in ApplyFault; the lock is there for a request
        // about to wait in Hang, which could otherwise miss the change.
        fault_.store(fault);
    }
    faultChanged_.notify_all();
    engine::Log::Info("[CloudService] fault: " + std::string(FaultName(fault)));
}

// True means the answer is already filled in and the handler must not run. False lets the request
// go on, for Timeout and a released Hang only after the wait.
bool CloudServer::ApplyFault(httplib::Response& res) {
    switch (fault_.load()) {
        case Fault::None: return false;
        case Fault::Fail: Error(res, 500, "injected failure"); return true;
        case Fault::Garbage:
            // Status and content type look right, so the failure shows only when the client parses
            // the body.
            res.status = 200;
            res.set_content("<html>\x01 not json {", "application/json");
            return true;
        case Fault::Timeout: {
            std::unique_lock lock(faultMutex_);
            // Only Stop cuts this wait short; changing the fault does not, unlike in Hang.
            faultChanged_.wait_for(lock, std::chrono::milliseconds(options_.slowMilliseconds),
                                   [this] { return stopping_; });
            return false;
        }
        case Fault::Hang: {
            std::unique_lock lock(faultMutex_);
            faultChanged_.wait(lock, [this] { return stopping_ || fault_.load() != Fault::Hang; });
            if (stopping_) {
                Error(res, 503, "stopping");
                return true;
            }
            return false;
        }
    }
    return false;
}

// On failure the 401 is already in res, so the caller only has to return. The session is looked up
// by the hash under which OpenSession stored it.
std::optional<CloudServer::Caller> CloudServer::Authorize(const httplib::Request& req, httplib::Response& res) {
    std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The <= also refuses a header that has nothing after "Bearer ".
    if (header.size() <= kBearer.size() || header.compare(0, kBearer.size(), kBearer) != 0) {
        Error(res, 401, "no session");
        return std::nullopt;
    }
    auto userId = store_.FindSession(Sha256Hex(std::string_view(header).substr(kBearer.size())), Now());
    if (!userId) {
        Error(res, 401, "session not valid");
        return std::nullopt;
    }
    return Caller{std::move(*userId)};
}

void CloudServer::Route() {
    // Every handler: fault switch first, then the work; a storage failure is a 500.
    auto guarded = [this](void (CloudServer::*handler)(const httplib::Request&, httplib::Response&)) {
        // The handler pointer is copied into the inner lambda, which outlives this call inside the
        // library's route table.
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            if (ApplyFault(res)) return;
            try {
                (this->*handler)(req, res);
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("[CloudService] ") + req.method + " " + req.path + " failed: " + e.what());
                Error(res, 500, "internal error");
            }
        };
    };
    server_->Post("/v1/account", guarded(&CloudServer::AddAccount));
    server_->Post("/v1/identity", guarded(&CloudServer::Identity));
    server_->Post("/v1/session", guarded(&CloudServer::OpenSession));
    server_->Get("/v1/session", guarded(&CloudServer::ReadSession));
    server_->Post("/v1/signout", guarded(&CloudServer::CloseSession));
    // One handler serves all three record routes and tells them apart by method and path. The
    // group captures the rest of the path, slashes included.
    server_->Get(R"(/v1/records/(.+))", guarded(&CloudServer::Record));
    server_->Post(R"(/v1/records/(.+))", guarded(&CloudServer::Record));
    server_->Post(R"(/v1/remove/(.+))", guarded(&CloudServer::Record));
}

namespace {

struct Credentials {
    std::string account, password;
};

// {"account": name, "password": text}; answers 400 and nullopt when either is missing or
// not valid.
std::optional<Credentials> ReadCredentials(const httplib::Request& req, httplib::Response& res) {
    auto body = ParseObject(req.body);
    // Looking up a missing key adds a null to the parsed object, which is not a string, so missing
    // and wrongly typed fields fail alike.
    if (!body || !(*body)["account"].is_string() || !(*body)["password"].is_string()) {
        Error(res, 400, "expected {\"account\": name, \"password\": text}");
        return std::nullopt;
    }
    Credentials credentials{(*body)["account"].get<std::string>(), (*body)["password"].get<std::string>()};
    if (!ValidAccountName(credentials.account)) {
        Error(res, 400, "account name not valid");
        return std::nullopt;
    }
    if (!ValidPassword(credentials.password)) {
        Error(res, 400, "password not valid: 8 to 128 characters");
        return std::nullopt;
    }
    return credentials;
}

}  // namespace

void CloudServer::AddAccount(const httplib::Request& req, httplib::Response& res) {
    auto credentials = ReadCredentials(req, res);
    if (!credentials) return;
    std::string hash = HashPassword(credentials->password, options_.passwordIterations);
    // The name is tried as a new account first, then ClaimPassword gets the same hash; only when
    // both refuse is the answer 409.
    if (!store_.CreateAccount(credentials->account, hash) && !store_.ClaimPassword(credentials->account, hash))
        return Error(res, 409, "account name taken");
    Answer(res, 200, json{{"ok", true}});
}

void CloudServer::Identity(const httplib::Request& req, httplib::Response& res) {
    auto credentials = ReadCredentials(req, res);
    if (!credentials) return;
    const std::string& name = credentials->account;
    const int64_t now = Now();
    int64_t wait = 0;
    {
        // The lock covers only the throttle. The password check further down is slow by design and
        // runs without it, so other sign-ins can go on.
        std::lock_guard lock(throttleMutex_);
        wait = throttle_.Begin(name, req.remote_addr, now);
    }
    // Returns before ending exists, so a refused attempt has no matching End.
    if (wait > 0) {
        res.set_header("Retry-After", std::to_string(wait));
        return Error(res, 429, "too many failed sign-ins; try again later");
    }
    // The attempt ends as a failure unless it is shown to succeed, a storage error included.
    bool ok = false;
    // Reports the result on every way out, exceptions included. ok is held by reference so that
    // the destructor sees its final value, and the references stay valid because ending is
    // destroyed before the objects declared ahead of it.
    struct Ending {
        CloudServer& server;
        const std::string& name;
        const std::string& address;
        const bool& ok;
        int64_t now;
        ~Ending() {
            std::lock_guard lock(server.throttleMutex_);
            server.throttle_.End(name, address, ok, now);
        }
    } ending{*this, name, req.remote_addr, ok, now};
    auto account = store_.FindAccountByName(name);
    // An unknown name or an account without a password still goes through SpendPasswordCheck, with
    // the iterations AddAccount uses, and ok stays false. The 401 is the same as for a wrong
    // password, so its text does not tell which names exist.
    if (account && !account->passwordHash.empty()) ok = VerifyPassword(credentials->password, account->passwordHash);
    else SpendPasswordCheck(credentials->password, options_.passwordIterations);
    if (!ok) return Error(res, 401, "account name or password not valid");
    std::string token = RandomHex(24);
    {
        std::lock_guard lock(identityMutex_);
        // The grant holds the hash and the account name; the token itself goes only to the client.
        identityGrants_.Add(Sha256Hex(token), name, now);
    }
    Answer(res, 200, json{{"idToken", token}});
}

void CloudServer::OpenSession(const httplib::Request& req, httplib::Response& res) {
    auto body = ParseObject(req.body);
    if (!body || !(*body)["idToken"].is_string()) return Error(res, 400, "expected {\"idToken\": token}");
    std::string hash = Sha256Hex((*body)["idToken"].get<std::string>());
    std::optional<std::string> accountName;
    const int64_t now = Now();
    {
        std::lock_guard lock(identityMutex_);
        // Taking the token comes before the account lookup, so it is spent even if a later step
        // fails, and the client has to go through Identity again.
        accountName = identityGrants_.Take(hash, now);  // single use, spent or expired
    }
    if (!accountName) return Error(res, 401, "identity token not valid");
    auto account = store_.FindAccountByName(*accountName);
    if (!account) return Error(res, 401, "identity token not valid");
    std::string session = RandomHex(32);
    // The store gets the hash and the end time: at now = 1000 with 3600 session seconds, the
    // session runs to 4600.
    store_.PutSession(Sha256Hex(session), account->userId, now + options_.sessionSeconds);
    Answer(res, 200, json{{"session", session}, {"userId", account->userId}, {"displayName", account->displayName}});
}

void CloudServer::ReadSession(const httplib::Request& req, httplib::Response& res) {
    auto caller = Authorize(req, res);
    if (!caller) return;
    // The account is read afresh, so a session whose account no longer exists gives 401.
    auto account = store_.FindAccount(caller->userId);
    if (!account) return Error(res, 401, "account gone");
    Answer(res, 200, json{{"userId", account->userId}, {"displayName", account->displayName}});
}

// Does not go through Authorize: a missing, unknown or expired session also gets 204, so a client
// can repeat the call.
void CloudServer::CloseSession(const httplib::Request& req, httplib::Response& res) {
    std::string header = req.get_header_value("Authorization");
    if (header.rfind("Bearer ", 0) == 0) store_.DeleteSession(Sha256Hex(std::string_view(header).substr(7)));
    res.status = 204;
}

// The user id comes from the session and not from the request, so a caller reaches only records
// under their own id. The path is checked before any of the three operations.
void CloudServer::Record(const httplib::Request& req, httplib::Response& res) {
    auto caller = Authorize(req, res);
    if (!caller) return;
    std::string path = req.matches[1];
    if (!ValidRecordPath(path)) return Error(res, 400, "record path not valid");
    if (req.method == "GET") {
        auto value = store_.GetRecord(caller->userId, path);
        if (!value) return Error(res, 404, "no record");
        res.status = 200;
        res.set_content(*value, "application/json");
    } else if (req.path.rfind("/v1/records/", 0) == 0) {
        // Parsing is only a check. The body is handed to the store as it came, so spacing and key
        // order are not changed here.
        json value = json::parse(req.body, nullptr, false);
        if (value.is_discarded()) return Error(res, 400, "record is not JSON");
        store_.PutRecord(caller->userId, path, req.body);
        Answer(res, 200, json{{"ok", true}});
    } else {
        // Answers 204 without telling whether there was anything to remove.
        store_.RemoveRecords(caller->userId, path);
        res.status = 204;
    }
}

}  // namespace cloud_service
