#include "ads/native/http_helper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ads/native/text_encoding.h"
#include "engine/render/sprite_atlas.h"
#include "native_fixture.h"

namespace OppoAds::testing {
namespace {

using HttpHelperTest = NativeFixture;

struct GetCase {
    const char* name;
    bid_exchange::Page page;
    std::optional<std::string> expected;
};

TEST_F(HttpHelperTest, GetStringBehaviourTable) {
    LogManager::Instance().Init();
    bid_exchange::Page slow{200, "late", "text/plain", {}, 3000, false};
    bid_exchange::Page redirect{302, "", "text/plain", {{"Location", "/target"}}, 0, false};
    server_.SetPage("/target", {200, "arrived", "text/plain", {}, 0, false});
    const std::string cp1251 = *ConvertFromUtf8("Привет", "CP1251");
    const std::vector<GetCase> cases = {
        {"200 utf-8", {200, "hello ✓", "text/plain; charset=utf-8", {}, 0, false}, "hello ✓"},
        {"no charset is utf-8", {200, "plain", "text/plain", {}, 0, false}, "plain"},
        {"charset after ;", {200, cp1251, "text/plain; charset=windows-1251", {}, 0, false}, "Привет"},
        {"charset after the full-width ；", {200, cp1251, "text/plain\xEF\xBC\x9B" "charset=windows-1251", {}, 0, false}, "Привет"},
        {"quoted charset", {200, cp1251, "text/plain; charset=\"cp1251\"", {}, 0, false}, "Привет"},
        {"unknown charset", {200, "x", "text/plain; charset=klingon-8", {}, 0, false}, std::nullopt},
        {"empty charset", {200, "x", "text/plain; charset=", {}, 0, false}, std::nullopt},
        {"invalid utf-8", {200, "\xff\xfe\xfd", "text/plain; charset=utf-8", {}, 0, false}, std::nullopt},
        {"404", {404, "gone", "text/plain", {}, 0, false}, std::nullopt},
        {"500", {500, "boom", "text/plain", {}, 0, false}, std::nullopt},
        {"redirect", redirect, "arrived"},
        {"dropped", {200, std::string(500, 'd'), "text/plain", {}, 0, true}, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/get" + std::to_string(n++);
        server_.SetPage(path, c.page);
        engine::ScopedLogCapture log;
        auto text = Run(HttpHelper::Instance().GetString(server_.BaseUrl() + path));
        EXPECT_EQ(text, c.expected);
        if (!c.expected) {
            EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
        }
    }
}

TEST_F(HttpHelperTest, RefusedEmptyAndSlowAddresses) {
    LogManager::Instance().Init();
    engine::ScopedLogCapture log;
    EXPECT_EQ(Run(HttpHelper::Instance().GetString("")), std::nullopt);
    EXPECT_TRUE(log.Contains("url is null or empty", engine::LogLevel::Warning));
    EXPECT_TRUE(server_.Hits().empty());

    EXPECT_EQ(Run(HttpHelper::Instance().GetString("file:///etc/passwd")), std::nullopt);
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync("http://127.0.0.1:1/union/v2/list", "{}", 1000)), "");

    server_.SetPage("/slow", {200, "late", "text/plain", {}, 2500, false});
    log.Clear();
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/slow", "{}", 300)), "");
    EXPECT_TRUE(log.Contains("PostJsonAsync", engine::LogLevel::Error));
}

TEST_F(HttpHelperTest, PostWarnsOnAnUnusualStatusAndSendsJson) {
    LogManager::Instance().Init();
    server_.SetPage("/odd", {300, "odd", "application/json", {}, 0, false});
    server_.SetPage("/ok", {200, "fine", "application/json", {}, 0, false});
    engine::ScopedLogCapture log;
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/ok", "{\"a\":1}", 1000)), "fine");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/odd", "{}", 1000)), "odd");
    EXPECT_TRUE(log.Contains("StautCode:Ambiguous   Context:odd", engine::LogLevel::Warning));

    auto hits = server_.Hits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].body, "{\"a\":1}");
}

TEST_F(HttpHelperTest, SecureSetupOnlyForHttpsInAnyCase) {
    auto secure = platform::HttpRequest::Get("HTTPS://example.com/x");
    HttpHelper::TurnToHttpsProtoal(secure.url, secure);
    EXPECT_EQ(secure.userAgent, HttpHelper::kSecureUserAgent);
    auto plain = platform::HttpRequest::Get("http://example.com/x");
    HttpHelper::TurnToHttpsProtoal(plain.url, plain);
    EXPECT_TRUE(plain.userAgent.empty());
    EXPECT_TRUE(plain.headers.empty());
}

TEST_F(HttpHelperTest, ImagesAreWholeOrNone) {
    LogManager::Instance().Init();
    server_.SetImage("ok.png", bid_exchange::MakePng(64, 32));
    server_.SetImage("big.png", std::string(HttpHelper::kMaxImageBytes + 10, 'x'));
    server_.SetImage("text.png", "not a picture at all");
    server_.SetPage("/cut.png", {200, bid_exchange::MakePng(64, 64), "image/png", {}, 0, true});

    auto sprite = Run(HttpHelper::Instance().LoadImage(server_.ImageUrl("ok.png")));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 32);
    EXPECT_TRUE(engine::SpriteAtlas::Shared().Has(sprite->name));

    for (const std::string& url : std::vector<std::string>{server_.ImageUrl("big.png"), server_.ImageUrl("text.png"), server_.BaseUrl() + "/cut.png",
                                  server_.ImageUrl("missing.png"), std::string("http://127.0.0.1:1/x.png")}) {
        SCOPED_TRACE(url);
        engine::ScopedLogCapture log;
        EXPECT_EQ(Run(HttpHelper::Instance().LoadImage(url)), nullptr);
        EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
    }
}

TEST_F(HttpHelperTest, ResumableDownloadAndSideFileCheck) {
    const std::string body = "0123456789abcdefghij";
    server_.SetImage("file.bin", body, "application/octet-stream");
    const auto file = dir_ / "file.bin";
    std::ofstream(file, std::ios::binary) << body.substr(0, 7);
    ASSERT_TRUE(Run(HttpHelper::Instance().ResumeDownload(server_.ImageUrl("file.bin"), file, false)));
    std::ifstream in(file, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), body);
    auto hits = server_.Hits();
    bool ranged = false;
    for (const auto& [k, v] : hits.back().headers) ranged = ranged || (k == "Range" && v == "bytes=7-");
    EXPECT_TRUE(ranged);
    // Complete already: the range cannot be served, and that is success.
    EXPECT_TRUE(Run(HttpHelper::Instance().ResumeDownload(server_.ImageUrl("file.bin"), file, false)));
    EXPECT_FALSE(Run(HttpHelper::Instance().ResumeDownload(server_.ImageUrl("missing.bin"), dir_ / "m.bin", true)));

    std::ofstream(dir_ / "file.bin.mate") << "  ABCDEF0123 \n";
    EXPECT_TRUE(Run(HttpHelper::Instance().CheckFile("abcdef0123", file)));
    EXPECT_FALSE(Run(HttpHelper::Instance().CheckFile("abcdef0123", dir_ / "other.bin")));
}

// The charset comes from the parameter of that name only, never from one whose name
// merely contains the word.
TEST(HttpHelperEncodingTest, CharsetIsTheParameterOfThatName) {
    struct Case {
        const char* contentType;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"text/plain", "UTF-8"},
        {"text/plain; charset=windows-1251", "windows-1251"},
        {"text/plain;CHARSET=cp1251", "cp1251"},
        {"text/plain; Charset = \"utf-8\"", "utf-8"},
        {"text/plain; x-charset-hint=UTF-16LE", "UTF-8"},
        {"text/plain; format=flowed-charset", "UTF-8"},
        {"text/plain; charsets=UTF-16LE", "UTF-8"},
        {"text/plain; x-charset-hint=UTF-16LE; charset=utf-8", "utf-8"},
        {"text/plain; charset=utf-8; format=flowed-charset", "utf-8"},
        {"text/plain; charset=klingon-8", std::nullopt},
        {"text/plain; charset=", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        platform::HttpResponse response;
        response.status = 200;
        response.headers.emplace_back("Content-Type", c.contentType);
        EXPECT_EQ(HttpHelper::GetResposeEncoding(response), c.expected);
    }

    // A hint parameter does not turn a UTF-8 answer into UTF-16.
    platform::HttpResponse answer;
    answer.status = 200;
    answer.body = "{\"ok\":true}";
    answer.headers.emplace_back("Content-Type", "application/json; x-charset-hint=UTF-16LE");
    EXPECT_EQ(HttpHelper::DecodeBody(answer), std::optional<std::string>("{\"ok\":true}"));
}

TEST_F(HttpHelperTest, PublicAddressWithoutLineBreaks) {
    EXPECT_EQ(Run(NetWorkTool::GetExtranetIp()), "203.0.113.7");
    server_.SetEchoAddress("<html>not an address</html>");
    EXPECT_EQ(Run(NetWorkTool::GetExtranetIp()), "");
    NetWorkTool::echoAddress.clear();
    EXPECT_EQ(Run(NetWorkTool::GetExtranetIp()), "");
}

}  // namespace
}  // namespace OppoAds::testing

namespace OppoAds::testing {
namespace {

// The click-tracking test loop, kept out of the game: 46 GETs one after another against
// the loopback exchange, each answer read.
TEST_F(HttpHelperTest, ClickTrackingTestLoopAgainstTheLoopbackExchange) {
    const std::string sign(1142, 'A');
    const std::string url = server_.BaseUrl() + "/cpd/track/click/?sign=" + sign +
                            "==&networkId=$nt$&clientTime=$t$&click_area=$area$&event_type=$eveType$&page=$page$";
    server_.SetPage("/cpd/track/click/", {200, "{\"code\":0}", "application/json", {}, 0, false});
    auto loop = engine::Async([url]() -> engine::Task<int> {
        int answered = 0;
        for (int i = 0; i <= 45; ++i) {
            auto answer = co_await HttpHelper::Instance().GetString(url);
            answered += answer == std::optional<std::string>("{\"code\":0}") ? 1 : 0;
        }
        co_return answered;
    });
    EXPECT_EQ(Run(loop), 46);
    EXPECT_EQ(server_.HitCount("/cpd/track/click/"), 46u);
    EXPECT_NE(server_.Hits().back().query.find("event_type=$eveType$"), std::string::npos);
}

}  // namespace
}  // namespace OppoAds::testing
