/*
 * Runs HttpClient against a test server that serves prepared pages and records the requests it
 * receives. Perform blocks and returns the response directly. Send and Fetch work in the
 * background and hand the response over on the main thread, so those cases have to drain the queue
 * or tick the engine before they look at a result. The client is one shared instance, so a case
 * that changes its connection limit sets it back at the end.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/loop/engine.h"
#include "engine/task/main_thread_queue.h"
#include "engine/task/task.h"
#include "tools/bid_exchange/bid_exchange.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
protected:
    // If the server does not start, the assertion keeps the test body from running against no
    // address.
    void SetUp() override { ASSERT_TRUE(server_.Start()); }
    void TearDown() override { server_.Stop(); }

    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

    bid_exchange::Server server_;
};

// One row of the table: the page to serve, the request and the expected outcome. A status of 0
// goes with failures, and body is compared only when no error is expected.
struct BehaviourCase {
    const char* name;
    bid_exchange::Page page;
    HttpRequest request;  // url is the page path
    HttpErrorKind kind;
    int status;
    std::string body;
};

// Separates an answer from a failure. A 404 or 500 is still a complete answer with error kind
// None, while a time-out, an oversize body or a broken transfer gives an error kind, status 0 and
// no body.
TEST_F(HttpClientTest, BehaviourTable) {
    bid_exchange::Page slow;
    slow.body = "late";
    // Five times the 300 ms limit of the quick request, so the time-out comes well before the
    // reply.
    slow.delayMs = 1500;
    bid_exchange::Page redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/target"}};
    bid_exchange::Page loop;
    loop.status = 302;
    loop.headers = {{"Location", "/loop"}};
    bid_exchange::Page toFile;
    toFile.status = 302;
    // Redirect targets must pass the same scheme rule as the first address, so this one ends as
    // InvalidUrl and is not followed.
    toFile.headers = {{"Location", "file:///etc/passwd"}};
    bid_exchange::Page big;
    // 5000 bytes against the cap of 4096 in the capped request.
    big.body = std::string(5000, 'b');
    bid_exchange::Page dropped;
    dropped.body = std::string(1000, 'd');
    dropped.drop = true;
    bid_exchange::Page server500;
    server500.status = 500;
    server500.body = "boom";
    bid_exchange::Page target;
    target.body = "arrived";

    HttpRequest quick = HttpRequest::Get("");
    quick.totalTimeout = 300ms;
    HttpRequest capped = HttpRequest::Get("");
    capped.maxBodyBytes = 4096;
    HttpRequest noFollow = HttpRequest::Get("");
    // With no redirects allowed the 302 itself is the result, not a TooManyRedirects error.
    noFollow.maxRedirects = 0;

    // Needed before the loop starts, as the redirect row is expected to end at this page with
    // status 200.
    server_.SetPage("/target", target);
    std::vector<BehaviourCase> cases = {
        {"404", {}, HttpRequest::Get(""), HttpErrorKind::None, 404, "not found"},
        {"500", server500, HttpRequest::Get(""), HttpErrorKind::None, 500, "boom"},
        {"redirect within http", redirect, HttpRequest::Get(""), HttpErrorKind::None, 200, "arrived"},
        {"redirect not followed", redirect, noFollow, HttpErrorKind::None, 302, ""},
        {"redirect loop", loop, HttpRequest::Get(""), HttpErrorKind::TooManyRedirects, 0, ""},
        {"redirect to file", toFile, HttpRequest::Get(""), HttpErrorKind::InvalidUrl, 0, ""},
        {"slow past the time-out", slow, quick, HttpErrorKind::Timeout, 0, ""},
        {"oversize body", big, capped, HttpErrorKind::TooLarge, 0, ""},
        {"dropped connection", dropped, HttpRequest::Get(""), HttpErrorKind::Transfer, 0, ""},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/case" + std::to_string(n++);
        // The 404 row gets no page, so the server's own "not found" answers it.
        if (std::string(c.name) != "404") server_.SetPage(path, c.page);
        // The request goes to /case4, which sends it to /loop, and that page points to itself, so
        // only the redirect limit can end the chain.
        if (std::string(c.name) == "redirect loop") server_.SetPage("/loop", loop);
        c.request.url = Url(path);
        HttpResponse r = HttpClient::Perform(c.request);
        EXPECT_EQ(r.errorKind, c.kind) << r.error;
        EXPECT_EQ(r.status, c.status);
        if (c.kind == HttpErrorKind::None) {
            EXPECT_EQ(r.body, c.body);
            EXPECT_TRUE(r.error.empty());
        } else {
            EXPECT_FALSE(r.error.empty());
            EXPECT_TRUE(r.body.empty()) << "a failed transfer hands on no part of the body";
        }
    }
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectError) {
    bid_exchange::Server closed;
    // Starting and stopping a server gives a well-formed address whose port has no listener any
    // more, so the connection itself is refused.
    ASSERT_TRUE(closed.Start());
    const std::string url = closed.BaseUrl() + "/";
    closed.Stop();
    HttpResponse r = HttpClient::Perform(HttpRequest::Get(url));
    EXPECT_EQ(r.errorKind, HttpErrorKind::Connect);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.Ok());
}

TEST_F(HttpClientTest, PostSendsBodyAndHeadersWithoutExpectAndRangeAsksForTheTail) {
    // Some HTTP libraries add an Expect header to larger posts and then wait for the server's
    // consent. The 2000-byte body is there to bring that out, and the check below wants no such
    // header.
    HttpRequest post = HttpRequest::Post(Url("/echo"), std::string(2000, 'p'), "application/json");
    post.headers.emplace_back("X-Test", "one");
    // A line break inside a value must not start a header of its own, so the server may see no
    // "Injected" header.
    post.headers.emplace_back("X-Bad", "a\r\nInjected: yes");
    // No page is set for /echo, hence the 404, but the server records the request all the same,
    // and the record is what matters here.
    EXPECT_EQ(HttpClient::Perform(post).status, 404);

    HttpRequest ranged = HttpRequest::Get(Url("/echo"));
    ranged.rangeStart = 10;
    HttpClient::Perform(ranged);

    auto hits = server_.Hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_EQ(hits[0].body, std::string(2000, 'p'));
    auto header = [](const bid_exchange::Hit& h, const std::string& name) {
        for (const auto& [k, v] : h.headers) {
            if (k == name) return v;
        }
        return std::string("<none>");
    };
    EXPECT_EQ(header(hits[0], "Content-Type"), "application/json");
    EXPECT_EQ(header(hits[0], "X-Test"), "one");
    EXPECT_EQ(header(hits[0], "Expect"), "<none>");
    EXPECT_EQ(header(hits[0], "Injected"), "<none>");
    // An offset of 10 with no end asks for everything from byte 10 on.
    EXPECT_EQ(header(hits[1], "Range"), "bytes=10-");
}

TEST(HttpUrlTest, OnlyHttpAndHttpsOfBoundedLength) {
    struct Case {
        std::string url;
        bool ok;
    };
    // The scheme is matched without regard to case, a host is required, and spaces and line breaks
    // are refused. The last row adds 13 characters of prefix to a path of the maximum length, so
    // the limit covers the whole address.
    const std::vector<Case> cases = {
        {"http://example.com/a", true},
        {"HTTPS://example.com", true},
        {"https://", false},
        {"http:///path", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://exa mple.com", false},
        {"http://example.com/\n", false},
        {"", false},
        {"http://e.com/" + std::string(HttpRequest::kMaxUrlLength, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHttpUrl(c.url), c.ok) << c.url;
    // Perform applies the rule itself, so a caller that skips IsHttpUrl still gets InvalidUrl.
    HttpResponse r = HttpClient::Perform(HttpRequest::Get("ftp://127.0.0.1/x"));
    EXPECT_EQ(r.errorKind, HttpErrorKind::InvalidUrl);
}

TEST_F(HttpClientTest, CompletionsRunOnlyInDrainAndATaskAwaitsThem) {
    server_.SetPage("/hello", {200, "hi", "text/plain; charset=utf-8", {{"X-Tag", "7"}}, 0, false});
    auto& client = HttpClient::Instance();
    std::vector<std::string> got;
    client.Send(HttpRequest::Get(Url("/hello")), [&](HttpResponse r) { got.push_back(r.body); });
    // Gives the response time to arrive, so that an empty list shows a completion waiting for the
    // drain rather than one still on its way.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(got.empty()) << "nothing runs before the main thread drains";
    // Waits up to 100 times 50 ms, about five seconds, but stops at the first completion, so a
    // quick reply costs little.
    for (int i = 0; i < 100 && got.empty(); ++i) client.WaitAndDrain(50ms);
    ASSERT_EQ(got, std::vector<std::string>{"hi"});

    // The second half needs the running engine: Tick is what carries the response back and resumes
    // the awaiting task.
    engine::Engine::Init();
    std::optional<HttpResponse> seen;
    auto task = engine::Async([&]() -> engine::Task<> {
        seen = co_await HttpClient::Instance().Fetch(HttpRequest::Get(Url("/hello")));
    });
    for (int i = 0; i < 200 && !task.IsDone(); ++i) {
        std::this_thread::sleep_for(5ms);
        engine::Engine::Tick();
    }
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(seen->Ok());
    // The server sent "X-Tag", so the lookup must ignore the case of header names.
    EXPECT_EQ(seen->Header("x-tag").value_or(""), "7");
    engine::Engine::Shutdown();
}

TEST_F(HttpClientTest, RequestsToOneHostPastItsBoundWaitTheirTurn) {
    auto& client = HttpClient::Instance();
    bid_exchange::Page slow;
    slow.body = "late";
    slow.delayMs = 400;
    server_.SetPage("/slow", slow);
    struct BoundCase {
        int limit;
        size_t atOnce;
    };
    for (const BoundCase c : {BoundCase{1, 1u}, BoundCase{HttpClient::kMaxConnectionsPerHost, 3u}}) {
        SCOPED_TRACE(c.limit);
        client.SetMaxConnectionsPerHost(c.limit);
        // The count below is for one round only, so the hits of the round before are dropped.
        server_.ClearHits();
        std::vector<int> statuses;
        for (int i = 0; i < 3; ++i) {
            client.Send(HttpRequest::Get(Url("/slow")), [&](HttpResponse r) { statuses.push_back(r.status); });
        }
        // Half of the page's 400 ms delay: the requests let through have reached the server but
        // none has finished, so no waiting one has moved up yet. That makes the count 1 with a
        // limit of 1, and 3 with the default limit.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(server_.HitCount("/slow"), c.atOnce);
        for (int i = 0; i < 100 && statuses.size() < 3; ++i) client.WaitAndDrain(100ms);
        EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200})) << "the waiting ones go in turn";
    }
    // The limit belongs to the shared client and would otherwise hold for later tests.
    client.SetMaxConnectionsPerHost(HttpClient::kMaxConnectionsPerHost);
}

TEST_F(HttpClientTest, CanceledRequestNeverCompletes) {
    bid_exchange::Page slow;
    slow.delayMs = 300;
    server_.SetPage("/slow", slow);
    auto& client = HttpClient::Instance();
    bool ran = false;
    auto id = client.Send(HttpRequest::Get(Url("/slow")), [&](HttpResponse) { ran = true; });
    EXPECT_TRUE(client.Cancel(id));
    // The first call already removed the request, so its id is no longer known and the second one
    // reports false.
    EXPECT_FALSE(client.Cancel(id));
    // Longer than the page's 300 ms delay, so a late response has had its chance to arrive before
    // the drain.
    std::this_thread::sleep_for(400ms);
    client.WaitAndDrain(100ms);
    EXPECT_FALSE(ran);
    EXPECT_EQ(client.InFlight(), 0u);
}

// A response that reaches the main-thread queue as the engine shuts down never runs, and
// the request is not left counted in flight.
TEST_F(HttpClientTest, AResponseDroppedAtEngineShutdownIsForgotten) {
    server_.SetPage("/hello", {200, "hi", "text/plain", {}, 0, false});
    auto& client = HttpClient::Instance();
    engine::Engine::Shutdown();  // an empty queue, so the only work that arrives is the response
    bool ran = false;
    client.Send(HttpRequest::Get(Url("/hello")), [&](HttpResponse) { ran = true; });
    // Returns once the response is in the queue but does not run it, which is why the request
    // still counts as in flight on the next line.
    ASSERT_TRUE(engine::MainThreadQueue::WaitForWork(std::chrono::seconds(10)));
    EXPECT_EQ(client.InFlight(), 1u);
    engine::Engine::Shutdown();
    // Ticks after the queue was dropped, to show that the callback is gone and not merely
    // postponed.
    engine::Engine::Tick();
    EXPECT_FALSE(ran);
    EXPECT_EQ(client.InFlight(), 0u);
    engine::Engine::Shutdown();
}

}  // namespace
}  // namespace platform
