/*
 * Plays back scripted HTTP answers on a local port and keeps a list of the requests it handles.
 * The setters of Server store answers, images and pages in Impl; a worker thread then takes a
 * request through Handle, which records it, picks or builds a Page under the lock and passes its
 * own copy to Serve, where delays and drops happen without the lock. AnswerBody turns bids into
 * JSON and needs no server. Start has to succeed before the addresses are of use, and Stop ends
 * the delays before it joins the thread.
 */
#include "tools/bid_exchange/bid_exchange.h"

#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

namespace bid_exchange {

namespace {

using Json = nlohmann::ordered_json;

// The asset ids are fixed: 1 is the title, 2 the image, so a bid without an image URL gives a list
// with id 1 alone.
Json MarkupOf(const Bid& bid) {
    Json assets = Json::array();
    assets.push_back({{"id", 1}, {"required", bid.required}, {"title", {{"text", bid.title}}}});
    if (!bid.imageUrl.empty()) {
        assets.push_back({{"id", 2}, {"required", bid.required}, {"img", {{"url", bid.imageUrl}, {"w", 64}, {"h", 64}}}});
    }
    Json native;
    native["ver"] = "1.1";
    native[bid.assetListKey] = assets;
    native["link"] = {{"url", bid.linkUrl}, {"clicktrackers", bid.clickTrackers}};
    native["imptrackers"] = bid.impTrackers;
    return Json{{"native", native}};
}

// badAdm wins over admOverride. Otherwise the markup goes in as dumped text, so adm is a JSON
// string that itself holds JSON, and a reader has to parse twice.
Json BidJson(const Bid& bid, size_t index, bool badAdm) {
    Json j;
    j["id"] = "bid" + std::to_string(index);
    j["impid"] = "1";
    j["price"] = bid.price;
    if (badAdm) j["adm"] = "<html>not json</html>";
    else j["adm"] = bid.admOverride ? *bid.admOverride : MarkupOf(bid).dump();
    if (bid.deeplink) j["ext"] = {{"deeplink", *bid.deeplink}};
    return j;
}

// Writes the high byte first, as PNG wants its numbers; 0x3399ffff goes out as 33 99 ff ff, which
// is also the red, green, blue, alpha order of a pixel.
void PutU32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the checksum covers type and data together, so the two
// are joined before crc32 runs. type must have at least four bytes.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// Sleeps in steps of 5 ms so that Stop cuts a long delay short instead of waiting for its end.
void SleepUnless(const std::atomic<bool>& stopping, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

std::string AnswerBody(const Answer& answer) {
    // These kinds have fixed texts and ignore the bids. Empty and Status500 share a body; Handle
    // tells them apart by the status.
    switch (answer.kind) {
        case AnswerKind::Empty:
        case AnswerKind::Status500: return {};
        case AnswerKind::NoSeatbid: return R"({"id":"r1","nbr":2})";
        case AnswerKind::MalformedJson: return R"({"id":"r1","seatbid":[{"bid":[{"price":)";
        default: break;
    }
    Json bids = Json::array();
    for (size_t i = 0; i < answer.bids.size(); ++i) {
        bids.push_back(BidJson(answer.bids[i], i, answer.kind == AnswerKind::NonJsonAdm));
    }
    Json root;
    root["id"] = "r1";
    root["seatbid"] = Json::array({Json{{"bid", bids}}});
    root["cur"] = "USD";
    if (answer.kind == AnswerKind::TopLevelExt) root["ext"] = {{"reason", "blocked"}};
    return root.dump();
}

std::string MakePng(int width, int height, uint32_t rgba) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // no filter
        for (int x = 0; x < width; ++x) PutU32(raw, rgba);
    }
    // compressBound gives the largest size the packed data can have; compress then sets size to
    // what it used, and the resize cuts off the rest. A 128 by 96 image has 96 * (1 + 4 * 128) =
    // 49248 raw bytes.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

struct Server::Impl {
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
    std::string host;

    // Guards the fields below it, which the setters, the readers and the worker threads share.
    mutable std::mutex lock;
    Answer defaultAnswer;
    std::deque<Answer> queued;
    std::map<std::string, std::pair<std::string, std::string>> images;  // bytes, type
    std::map<std::string, Page> pages;
    std::string echo = "203.0.113.7\r\n";
    std::vector<Hit> hits;
    std::string lastBidRequest;

    // The hit is filled before the lock is taken, so only the push is serialised. A header sent
    // twice gives two entries.
    void Record(const httplib::Request& req) {
        Hit hit;
        hit.method = req.method;
        hit.path = req.path;
        auto q = req.target.find('?');
        if (q != std::string::npos) hit.query = req.target.substr(q + 1);
        hit.body = req.body;
        for (const auto& [k, v] : req.headers) hit.headers.emplace_back(k, v);
        std::lock_guard guard(lock);
        hits.push_back(std::move(hit));
    }

    void Serve(const Page& page, httplib::Response& res) {
        if (page.delayMs > 0) SleepUnless(stopping, page.delayMs);
        res.status = page.status;
        for (const auto& [k, v] : page.headers) res.set_header(k, v);
        // The full size is announced but the first call writes only half; the next one sees a
        // nonzero offset and gives up. A 64-byte body thus ends after 32 bytes. The shared_ptr
        // keeps the text alive, as the library calls the provider after Serve has returned.
        if (page.drop) {
            auto body = std::make_shared<std::string>(page.body.empty() ? std::string(64, 'x') : page.body);
            res.set_content_provider(body->size(), page.contentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // closes the connection
                                         sink.write(body->data(), body->size() / 2);
                                         return true;
                                     });
            return;
        }
        res.set_content(page.body, page.contentType);
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        // Recording comes first, so a client that has its answer can count on finding the hit,
        // whatever the route or delay.
        Record(req);
        Page page;
        bool found = false;
        {
            std::lock_guard guard(lock);
            // Set pages come before the built-in routes. A page at the bid path therefore hides
            // the script: it uses up no queued answer and leaves lastBidRequest as it was.
            if (auto it = pages.find(req.path); it != pages.end()) {
                page = it->second;
                found = true;
            } else if (req.path == "/union/v2/list" && req.method == "POST") {
                lastBidRequest = req.body;
                Answer answer = defaultAnswer;
                if (!queued.empty()) {
                    answer = std::move(queued.front());
                    queued.pop_front();
                }
                page.status = answer.kind == AnswerKind::Status500 ? 500 : 200;
                page.body = AnswerBody(answer);
                page.contentType = answer.contentType;
                page.headers = answer.headers;
                page.delayMs = answer.delayMs;
                page.drop = answer.kind == AnswerKind::Drop;
                if (page.drop && page.body.empty()) page.body = AnswerBody(Answer{});
                found = true;
            } else if (req.path.rfind("/img/", 0) == 0) {
                if (auto it = images.find(req.path.substr(5)); it != images.end()) {
                    page.body = it->second.first;
                    page.contentType = it->second.second;
                    found = true;
                }
            } else if (req.path.rfind("/imp/", 0) == 0 || req.path.rfind("/click/", 0) == 0) {
                page.body = "ok";
                found = true;
            } else if (req.path == "/") {
                page.body = echo;
                found = true;
            }
        }
        if (!found) {
            page.status = 404;
            page.body = "not found";
        }
        // Runs outside the lock, since a delayed answer would otherwise hold up other requests,
        // the setters and the readers.
        Serve(page, res);
    }
};

Server::Server() : impl_(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    impl_->http.Get(".*", handler);
    impl_->http.Post(".*", handler);
    impl_->http.set_keep_alive_max_count(100);
}

Server::~Server() { Stop(); }

// Stops an earlier run first, so a running server can be started again. stopping is cleared before
// the new thread exists, else scripted delays would end at once.
bool Server::Start(const std::string& host, int port) {
    Stop();
    impl_->stopping = false;
    impl_->host = host;
    if (port == 0) {
        impl_->port = impl_->http.bind_to_any_port(host);
        if (impl_->port <= 0) return false;
    } else {
        if (!impl_->http.bind_to_port(host, port)) return false;
        impl_->port = port;
    }
    impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
    // The listen loop has started once is_running is true.
    for (int i = 0; i < 400 && !impl_->http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

void Server::Stop() {
    // Does nothing when no thread runs, so Start and the destructor can call it freely. stopping
    // is set before the join because the library's loop waits for its workers, and one of them may
    // be in SleepUnless.
    if (!impl_->thread.joinable()) return;
    impl_->stopping = true;
    impl_->http.stop();
    impl_->thread.join();
}

int Server::Port() const { return impl_->port; }

std::string Server::BaseUrl() const { return "http://" + impl_->host + ":" + std::to_string(impl_->port); }

void Server::SetDefaultAnswer(Answer answer) {
    std::lock_guard guard(impl_->lock);
    impl_->defaultAnswer = std::move(answer);
}

void Server::QueueAnswer(Answer answer) {
    std::lock_guard guard(impl_->lock);
    impl_->queued.push_back(std::move(answer));
}

void Server::SetImage(const std::string& name, std::string bytes, std::string contentType) {
    std::lock_guard guard(impl_->lock);
    impl_->images[name] = {std::move(bytes), std::move(contentType)};
}

void Server::SetPage(const std::string& path, Page page) {
    std::lock_guard guard(impl_->lock);
    impl_->pages[path] = std::move(page);
}

void Server::SetEchoAddress(std::string text) {
    std::lock_guard guard(impl_->lock);
    impl_->echo = std::move(text);
}

std::vector<Hit> Server::Hits() const {
    std::lock_guard guard(impl_->lock);
    return impl_->hits;
}

size_t Server::HitCount(const std::string& path) const {
    std::lock_guard guard(impl_->lock);
    size_t n = 0;
    // Paths are compared without the query, so /imp/0a?x=1 counts for /imp/0a.
    for (const auto& h : impl_->hits) n += h.path == path ? 1 : 0;
    return n;
}

std::vector<std::string> Server::HitPaths() const {
    std::lock_guard guard(impl_->lock);
    std::vector<std::string> paths;
    for (const auto& h : impl_->hits) paths.push_back(h.path);
    return paths;
}

std::string Server::LastBidRequest() const {
    std::lock_guard guard(impl_->lock);
    return impl_->lastBidRequest;
}

void Server::ClearHits() {
    std::lock_guard guard(impl_->lock);
    impl_->hits.clear();
}

}  // namespace bid_exchange
