#include "platform/http_client.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/task/main_thread_queue.h"

namespace platform {

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void EnsureCurlGlobal() {
    static const bool once = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)once;
}

struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    const std::atomic<bool>* stop = nullptr;
    size_t headerBytes = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.response->body.size() + n > t.request->maxBodyBytes) {
        t.tooLarge = true;
        return 0;  // stops the transfer
    }
    t.response->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    t.headerBytes += n;
    if (t.headerBytes > kMaxHeaderBytes) return 0;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new answer (after a redirect or an interim 1xx): only the last one counts.
        t.response->headers.clear();
        return n;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t.response->headers.emplace_back(std::string(name), std::string(value));
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    return (t.stop && t.stop->load(std::memory_order_relaxed)) ? 1 : 0;
}

HttpResponse Fail(HttpErrorKind kind, std::string text) {
    HttpResponse r;
    r.errorKind = kind;
    r.error = std::move(text);
    return r;
}

HttpResponse PerformWith(const HttpRequest& request, const std::atomic<bool>* stop) {
    if (!IsHttpUrl(request.url)) return Fail(HttpErrorKind::InvalidUrl, "not an http(s) address");
    EnsureCurlGlobal();
    CURL* curl = curl_easy_init();
    if (!curl) return Fail(HttpErrorKind::Transfer, "could not start a transfer");

    HttpResponse response;
    Transfer transfer{&request, &response, stop};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_slist* headers = nullptr;
    // No 100-continue round trip before a body.
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [name, value] : request.headers) {
        std::string line = name + ": " + value;
        if (line.find_first_of("\r\n") != std::string::npos) continue;  // no header injection
        headers = curl_slist_append(headers, line.c_str());
    }

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, request.maxRedirects)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, request.connectTimeout.count())));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, request.totalTimeout.count())));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!request.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (request.checkRevocation && request.url.size() > 5 && EqualsNoCase(request.url.substr(0, 5), "https")) {
        if (curl_easy_setopt(curl, CURLOPT_SSL_VERIFYSTATUS, 1L) != CURLE_OK) {
            static std::once_flag told;
            std::call_once(told, [] { engine::Log::Warning("HttpClient: this TLS library cannot check revocation"); });
        }
    }
    std::string range;
    if (request.rangeStart && *request.rangeStart > 0) {
        range = std::to_string(*request.rangeStart) + "-";
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
    if (request.method == HttpMethod::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        response.finalUrl = effective;
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (code == CURLE_OK) {
        response.status = static_cast<int>(status);
        return response;
    }
    HttpErrorKind kind = HttpErrorKind::Transfer;
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: kind = HttpErrorKind::InvalidUrl; break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: kind = HttpErrorKind::Connect; break;
        case CURLE_OPERATION_TIMEDOUT: kind = HttpErrorKind::Timeout; break;
        case CURLE_FILESIZE_EXCEEDED: kind = HttpErrorKind::TooLarge; break;
        case CURLE_TOO_MANY_REDIRECTS: kind = HttpErrorKind::TooManyRedirects; break;
        case CURLE_ABORTED_BY_CALLBACK: kind = HttpErrorKind::Canceled; break;
        case CURLE_WRITE_ERROR:
            if (transfer.tooLarge) kind = HttpErrorKind::TooLarge;
            break;
        default: break;
    }
    std::string text = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    if (kind == HttpErrorKind::TooLarge) text = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    HttpResponse failed = Fail(kind, std::move(text));
    failed.finalUrl = std::move(response.finalUrl);
    return failed;
}

}  // namespace

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    if (!contentType.empty()) r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        if (EqualsNoCase(it->first, name)) return it->second;
    }
    return std::nullopt;
}

bool IsHttpUrl(std::string_view url, size_t maxLength) {
    if (url.empty() || url.size() > maxLength) return false;
    size_t schemeEnd = 0;
    if (url.size() > 7 && EqualsNoCase(url.substr(0, 7), "http://")) schemeEnd = 7;
    else if (url.size() > 8 && EqualsNoCase(url.substr(0, 8), "https://")) schemeEnd = 8;
    else return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    // A host must follow the scheme.
    const char first = url[schemeEnd];
    return first != '/' && first != '?' && first != '#';
}

std::optional<UrlParts> ParseUrl(std::string_view url, size_t maxLength) {
    if (url.empty() || url.size() > maxLength || url.find('\0') != std::string_view::npos) return std::nullopt;
    EnsureCurlGlobal();
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    const std::string text(url);
    std::optional<UrlParts> result;
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        auto part = [handle](CURLUPart which) -> std::optional<std::string> {
            char* value = nullptr;
            if (curl_url_get(handle, which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
            std::string out(value);
            curl_free(value);
            return out;
        };
        auto scheme = part(CURLUPART_SCHEME);
        auto host = part(CURLUPART_HOST);
        if (scheme && host) {
            UrlParts parts;
            parts.scheme = *scheme;
            for (char& c : parts.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            parts.host = *host;
            parts.user = part(CURLUPART_USER);
            parts.password = part(CURLUPART_PASSWORD);
            parts.options = part(CURLUPART_OPTIONS);
            parts.query = part(CURLUPART_QUERY);
            parts.fragment = part(CURLUPART_FRAGMENT);
            result = std::move(parts);
        }
    }
    curl_url_cleanup(handle);
    return result;
}

bool IsLoopbackHost(std::string_view host) {
    if (EqualsNoCase(host, "localhost")) return true;
    if (host.size() > 64) return false;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        const std::string inner(host.substr(1, host.size() - 2));
        in6_addr address{};
        if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return false;
        const unsigned char* b = address.s6_addr;
        static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (std::equal(b, b + 16, kLoopback)) return true;
        // ::ffff:127.x.y.z reaches the IPv4 loopback.
        static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        return std::equal(b, b + 12, kMapped) && b[12] == 127;
    }
    const std::string text(host);
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    return reinterpret_cast<const unsigned char*>(&address.s_addr)[0] == 127;
}

// ---- the client ----

struct HttpClient::State {
    struct Job {
        RequestId id;
        HttpRequest request;
        std::string host;
    };
    mutable std::mutex lock;
    std::condition_variable workAvailable;
    std::deque<Job> jobs;
    // Finished requests wait in this lane of the main-thread queue. Made before the workers
    // start, so the queue outlives the client at exit.
    engine::MainThreadQueue::Lane lane = engine::MainThreadQueue::CreateLane("HttpClient");
    // Responses handed over so far (Drain's count).
    size_t handedOver = 0;
    // Main-thread side: the completions of requests not yet handed over.
    std::unordered_map<RequestId, Completion> completions;
    // Stop flags of transfers under way, by request.
    std::unordered_map<RequestId, std::shared_ptr<std::atomic<bool>>> running;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    RequestId nextId = 1;
    // Transfers under way by host, and how many one host may have.
    std::unordered_map<std::string, int> perHost;
    int maxPerHost = kMaxConnectionsPerHost;

    // A response on its way to the main thread. Dropped unrun (the engine's shut-down, a
    // cleared lane), it forgets its request, so InFlight does not count it for ever.
    struct Finished {
        Finished(State* s, RequestId i, HttpResponse r) : state(s), id(i), response(std::move(r)) {}
        Finished(const Finished&) = delete;
        Finished& operator=(const Finished&) = delete;
        ~Finished() {
            if (!handedOver) state->Forget(id);
        }
        void HandOver() {
            handedOver = true;
            state->HandOver(id, std::move(response));
        }
        State* state;
        RequestId id;
        HttpResponse response;
        bool handedOver = false;
    };

    void Forget(RequestId id) {
        Completion dropped;  // destroyed outside the lock
        std::lock_guard guard(lock);
        auto it = completions.find(id);
        if (it == completions.end()) return;
        dropped = std::move(it->second);
        completions.erase(it);
    }

    // Main thread: runs the request's completion unless it was canceled or dropped.
    void HandOver(RequestId id, HttpResponse response) {
        Completion completion;
        {
            std::lock_guard guard(lock);
            auto it = completions.find(id);
            if (it == completions.end()) return;
            completion = std::move(it->second);
            completions.erase(it);
            ++handedOver;
        }
        if (!completion) return;
        try {
            completion(std::move(response));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("HttpClient: a completion threw: ") + e.what());
        } catch (...) {
            engine::Log::Error("HttpClient: a completion threw");
        }
    }

    // The first waiting job whose host has room (under the lock).
    std::deque<Job>::iterator NextJob() {
        return std::find_if(jobs.begin(), jobs.end(), [this](const Job& j) {
            auto it = perHost.find(j.host);
            return it == perHost.end() || it->second < maxPerHost;
        });
    }

    void Work() {
        for (;;) {
            Job job;
            std::shared_ptr<std::atomic<bool>> stop;
            {
                std::unique_lock guard(lock);
                workAvailable.wait(guard, [&] { return stopping.load() || NextJob() != jobs.end(); });
                if (stopping.load()) return;
                auto next = NextJob();
                job = std::move(*next);
                jobs.erase(next);
                ++perHost[job.host];
                stop = std::make_shared<std::atomic<bool>>(false);
                running[job.id] = stop;
            }
            // Stops on Cancel (its own flag) or shut-down (copied into the flag below).
            HttpResponse response = PerformWith(job.request, stop.get());
            bool deliver = false;
            {
                std::lock_guard guard(lock);
                running.erase(job.id);
                if (--perHost[job.host] <= 0) perHost.erase(job.host);
                deliver = !stop->load() && !stopping.load();
            }
            // Outside the lock: a refused post forgets the request, which takes it.
            if (deliver) {
                // The queue holds the only reference, so a dropped response forgets its
                // request at once, on whichever thread drops it.
                auto finished = std::make_shared<Finished>(this, job.id, std::move(response));
                engine::MainThreadQueue::Post([finished = std::move(finished)] { finished->HandOver(); }, lane);
            }
            // A host below its bound again may let a waiting job go.
            workAvailable.notify_all();
        }
    }
};

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : state_(std::make_unique<State>()) {
    EnsureCurlGlobal();
    for (int i = 0; i < kWorkers; ++i) state_->workers.emplace_back([s = state_.get()] { s->Work(); });
}

HttpClient::~HttpClient() { Shutdown(); }

void HttpClient::Shutdown() {
    std::unordered_map<RequestId, Completion> dropped;
    {
        std::lock_guard guard(state_->lock);
        state_->stopping = true;
        for (auto& [id, flag] : state_->running) flag->store(true);
        state_->jobs.clear();
        dropped.swap(state_->completions);
    }
    state_->workAvailable.notify_all();
    for (auto& t : state_->workers) {
        if (t.joinable()) t.join();
    }
    state_->workers.clear();
    engine::MainThreadQueue::ClearLane(state_->lane);
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion completion) {
    auto parts = ParseUrl(request.url);
    std::string host = parts ? parts->host : std::string();
    std::lock_guard guard(state_->lock);
    const RequestId id = state_->nextId++;
    if (state_->stopping) return id;
    state_->completions.emplace(id, std::move(completion));
    state_->jobs.push_back({id, std::move(request), std::move(host)});
    state_->workAvailable.notify_one();
    return id;
}

engine::Task<HttpResponse> HttpClient::Fetch(HttpRequest request) {
    engine::TaskCompletionSource<HttpResponse> source("HttpClient::Fetch");
    Send(std::move(request), [source](HttpResponse response) mutable { source.TrySetResult(std::move(response)); });
    return source.GetTask();
}

bool HttpClient::Cancel(RequestId id) {
    Completion dropped;  // destroyed outside the lock
    std::lock_guard guard(state_->lock);
    auto it = state_->completions.find(id);
    if (it == state_->completions.end()) return false;
    dropped = std::move(it->second);
    state_->completions.erase(it);
    auto job = std::find_if(state_->jobs.begin(), state_->jobs.end(), [id](const State::Job& j) { return j.id == id; });
    if (job != state_->jobs.end()) state_->jobs.erase(job);
    if (auto run = state_->running.find(id); run != state_->running.end()) run->second->store(true);
    return true;
}

size_t HttpClient::Drain() {
    const size_t before = HandedOver();
    engine::MainThreadQueue::DrainLane(state_->lane);
    return HandedOver() - before;
}

size_t HttpClient::WaitAndDrain(std::chrono::milliseconds timeout) {
    engine::MainThreadQueue::WaitForWork(timeout, state_->lane);
    const size_t before = HandedOver();
    engine::MainThreadQueue::Drain();
    return HandedOver() - before;
}

size_t HttpClient::HandedOver() const {
    std::lock_guard guard(state_->lock);
    return state_->handedOver;
}

void HttpClient::SetMaxConnectionsPerHost(int limit) {
    {
        std::lock_guard guard(state_->lock);
        state_->maxPerHost = std::max(1, limit);
    }
    state_->workAvailable.notify_all();
}

size_t HttpClient::InFlight() const {
    std::lock_guard guard(state_->lock);
    return state_->completions.size();
}

HttpResponse HttpClient::Perform(const HttpRequest& request) { return PerformWith(request, nullptr); }

}  // namespace platform
