#pragma once
// A loopback bid exchange for the native ads: serves scripted bid answers, ad images,
// tracker addresses (every hit recorded) and the public-address echo. Tests start one on
// 127.0.0.1 with a free port; the `bid_exchange` program runs one for playing by hand.
//
// Routes:
//   POST /union/v2/list       the next scripted answer (the queue first, else the default)
//   GET  /img/<name>          an image set with SetImage
//   GET  /imp/<id>, /click/<id>   trackers: 200 "ok"
//   GET  /                    the echo address (default "203.0.113.7\r\n")
//   any  <path> set with SetPage: that page (status, headers, body, delay, drop)
//   anything else: 404
// Every request is recorded (Hits). Thread-safe.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bid_exchange {

using Header = std::pair<std::string, std::string>;

struct Bid {
    double price = 1.0;
    std::string title = "Bubble Ad";
    std::string imageUrl;  // absolute; empty: no image asset
    std::string linkUrl;   // adm.native.link.url
    std::optional<std::string> deeplink;  // bid.ext.deeplink
    std::vector<std::string> impTrackers;
    std::vector<std::string> clickTrackers;
    std::string assetListKey = "assets";  // or "asset"
    int required = 1;
    // Replaces the generated markup text as it stands.
    std::optional<std::string> admOverride;
};

enum class AnswerKind {
    Bids,           // a seatbid with the bids
    Empty,          // 200 with an empty body
    TopLevelExt,    // the bids with a top-level "ext" object
    NoSeatbid,      // {"id":...,"nbr":2}
    MalformedJson,  // cut-off JSON
    NonJsonAdm,     // a bid whose adm is not JSON
    Status500,
    Drop,           // the connection closes in the middle of the body
};

struct Answer {
    AnswerKind kind = AnswerKind::Bids;
    std::vector<Bid> bids;
    int delayMs = 0;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<Header> headers;
};

struct Page {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<Header> headers;
    int delayMs = 0;
    bool drop = false;  // announce the body, send half of it, close
};

struct Hit {
    std::string method;
    std::string path;
    std::string query;  // without '?'
    std::string body;
    std::vector<Header> headers;
};

// The answer body a bid list gives (also for tests that read answers without a server).
std::string AnswerBody(const Answer& answer);
// A small RGBA PNG of one colour.
std::string MakePng(int width, int height, uint32_t rgba = 0x3399ffff);

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds host:port (0: a free port) and serves on a thread of its own. False when it
    // cannot bind.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int Port() const;
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    std::string BidUrl() const { return BaseUrl() + "/union/v2/list"; }
    std::string ImageUrl(const std::string& name) const { return BaseUrl() + "/img/" + name; }
    std::string TrackerUrl(const std::string& kind, const std::string& id) const {
        return BaseUrl() + "/" + kind + "/" + id;
    }

    // The answer given when the queue is empty.
    void SetDefaultAnswer(Answer answer);
    // One-shot answers, in order.
    void QueueAnswer(Answer answer);
    void SetImage(const std::string& name, std::string bytes, std::string contentType = "image/png");
    void SetPage(const std::string& path, Page page);
    void SetEchoAddress(std::string text);

    std::vector<Hit> Hits() const;
    size_t HitCount(const std::string& path) const;
    std::vector<std::string> HitPaths() const;
    // The body of the last bid request, empty before the first.
    std::string LastBidRequest() const;
    void ClearHits();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bid_exchange
