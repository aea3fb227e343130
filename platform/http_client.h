#pragma once
// The HTTP client (libcurl).
//
// A request runs on one of the client's worker threads; its completion waits in the
// main-thread queue (engine/task/main_thread_queue.h) and runs at the frame loop's drain.
// A task awaits a request with Fetch():
//
//   HttpResponse r = co_await HttpClient::Instance().Fetch(HttpRequest::Get(url));
//   if (r.Ok()) Use(r.body);
//
// Every request is bounded: a connect and a total time-out, only http and https (also for
// redirects), a bounded number of redirects, a cap on the body size (a larger body is an
// error and the body is dropped, never handed on cut short). TLS is 1.2 or later with the
// peer and its host name verified; at most kMaxConnectionsPerHost requests to one host run
// at once. Transport failures never throw; they come back as a response with `error` set
// and `status` 0.
//
// Send, Fetch, Cancel and Drain are for the main thread. Perform blocks and is safe on any
// thread (tools, benchmarks, the workers themselves).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/task/task.h"

namespace platform {

using HttpHeader = std::pair<std::string, std::string>;

enum class HttpMethod { Get, Post };

enum class HttpErrorKind {
    None,
    InvalidUrl,     // empty, too long, not http(s), unparsable
    Connect,        // refused, unreachable, name not resolved
    Timeout,        // connect or total time-out
    TooLarge,       // body over the cap
    TooManyRedirects,
    Canceled,       // Cancel() or the client shutting down
    Transfer,       // any other transport failure (dropped connection, TLS, ...)
};

struct HttpRequest {
    static constexpr size_t kMaxUrlLength = 8192;
    static constexpr size_t kDefaultMaxBodyBytes = 4u * 1024u * 1024u;

    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<HttpHeader> headers;  // sent as given, after the client's own
    std::string body;                 // POST only
    // Asks for the bytes from this offset to the end ("Range: bytes=N-").
    std::optional<int64_t> rangeStart;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{15000};
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    int maxRedirects = 5;  // 0: redirects are handed back as they are
    std::string userAgent;  // empty: the client's default
    // https only: the server's certificate must also come with a good revocation status
    // (its stapled OCSP answer), where the TLS library can check one.
    bool checkRevocation = false;

    static HttpRequest Get(std::string url);
    static HttpRequest Post(std::string url, std::string body, std::string contentType);
};

struct HttpResponse {
    int status = 0;  // 0 when no answer arrived
    std::vector<HttpHeader> headers;  // of the last answer, names as the server sent them
    std::string body;
    HttpErrorKind errorKind = HttpErrorKind::None;
    std::string error;  // empty when an answer arrived
    std::string finalUrl;

    bool Answered() const { return errorKind == HttpErrorKind::None; }
    // An answer with a 2xx status.
    bool Ok() const { return Answered() && status >= 200 && status < 300; }
    // The last header of this name (case-insensitive), if any.
    std::optional<std::string> Header(std::string_view name) const;
};

// True for "http://..." and "https://..." (scheme in any case) of at most maxLength bytes
// with a host part, no white space and no control characters.
bool IsHttpUrl(std::string_view url, size_t maxLength = HttpRequest::kMaxUrlLength);

// An address as the transfer itself reads it (libcurl's own parser), so a check judges
// the host the request really goes to. Absent parts are nullopt; a present but empty one
// (the user of "http://:@host") is an empty string.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // as connected to: IPv4 in dotted form, IPv6 in brackets, names as written
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> options;  // login options ("user;options@host")
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool HasUserInfo() const { return user || password || options; }
};
// Nullopt when the parser refuses the text (or it is longer than maxLength).
std::optional<UrlParts> ParseUrl(std::string_view url, size_t maxLength = HttpRequest::kMaxUrlLength);
// "localhost" (any case), an IPv4 address in 127.0.0.0/8, "[::1]" or an IPv4-mapped
// IPv6 address in 127.0.0.0/8, in the form ParseUrl gives hosts.
bool IsLoopbackHost(std::string_view host);

class HttpClient {
public:
    using RequestId = uint64_t;
    using Completion = std::function<void(HttpResponse)>;
    static constexpr int kWorkers = 4;
    // Requests to one host that run at the same time; the others wait their turn.
    static constexpr int kMaxConnectionsPerHost = 100;

    static HttpClient& Instance();

    // Queues the request; the completion runs on the main thread in a later frame's drain.
    RequestId Send(HttpRequest request, Completion completion);
    // The same as a task. The task ends in the drain that hands the response over.
    engine::Task<HttpResponse> Fetch(HttpRequest request);
    // The completion will not run (a transfer under way is stopped). False when unknown or
    // already handed over.
    bool Cancel(RequestId id);

    // Runs the completions that are waiting now, in the order the requests finished (tools
    // that run no frame loop). Returns how many responses were handed over.
    size_t Drain();
    // Blocks until a completion is waiting or the time is up, then runs the frame's
    // main-thread drain (tests, tools). Returns how many responses were handed over.
    size_t WaitAndDrain(std::chrono::milliseconds timeout);
    // Requests sent and not yet handed over.
    size_t InFlight() const;
    // Lowers (or restores) the per-host bound; at least 1 (tests).
    void SetMaxConnectionsPerHost(int limit);

    // Stops the workers (transfers under way are stopped) and drops every completion
    // without running it. The program calls it before the engine goes; later Sends are
    // dropped the same way.
    void Shutdown();

    // Runs a request on the calling thread.
    static HttpResponse Perform(const HttpRequest& request);

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

private:
    HttpClient();
    size_t HandedOver() const;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
