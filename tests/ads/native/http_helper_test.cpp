/*
 * Runs HttpHelper's GET, POST, image and download calls against a loopback server and checks both
 * the result and what is logged. A typical test puts a page or image on server_, starts the task
 * and lets the fixture's Run pump frames until it ends, so the order is page first, request
 * second, hits last. Failures come back as an empty value, null or false together with a log
 * entry, which is why the log captures are opened or cleared just before the call they judge.
 * Content-Type parsing and picture headers are also tested directly, with hand-built responses and
 * forged PNG and JPEG bytes.
 */
#include "ads/native/http_helper.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "ads/native/file_tool.h"
#include "ads/native/text_encoding.h"
#include "engine/render/sprite_atlas.h"
#include "native_fixture.h"
#include "platform/image_decoder.h"

namespace OppoAds::testing {
namespace {

using HttpHelperTest = NativeFixture;

// One row of the GET table; an expected value of nullopt also demands at least one logged error.
struct GetCase {
    const char* name;
    bid_exchange::Page page;
    std::optional<std::string> expected;
};

TEST_F(HttpHelperTest, GetStringBehaviourTable) {
    LogManager::Instance().Init();
    bid_exchange::Page slow{200, "late", "text/plain", {}, 3000, false};
    // The redirect body is empty, so the result "arrived" can only come from following Location to
    // /target, which has to be served before the table runs.
    bid_exchange::Page redirect{302, "", "text/plain", {{"Location", "/target"}}, 0, false};
    server_.SetPage("/target", {200, "arrived", "text/plain", {}, 0, false});
    // The six Cyrillic letters become six single bytes that are not valid UTF-8, so the cases
    // using them pass only if the declared charset is really applied.
    const std::string cp1251 = *ConvertFromUtf8("Привет", "CP1251");
    // The full-width semicolon is written as its three UTF-8 bytes in a literal of its own,
    // because the hex escape would otherwise swallow the "c" of "charset" as one more hex digit.
    // An unknown or empty charset and undecodable bytes all count as failure, with no fallback to
    // the raw text.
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
        // Each case gets its own path (/get0, /get1 and so on), so that no row can be answered
        // with the page of another.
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

// Covers addresses that cannot give an answer. GetString reports that as nullopt, while
// PostJsonAsync reports it as an empty string, so a caller of the latter cannot tell a failure
// from an empty body.
TEST_F(HttpHelperTest, RefusedEmptyAndSlowAddresses) {
    LogManager::Instance().Init();
    engine::ScopedLogCapture log;
    EXPECT_EQ(Run(HttpHelper::Instance().GetString("")), std::nullopt);
    EXPECT_TRUE(log.Contains("url is null or empty", engine::LogLevel::Warning));
    // An empty address is turned away before any request is made, hence a warning in the log and
    // no hit on the server.
    EXPECT_TRUE(server_.Hits().empty());

    EXPECT_EQ(Run(HttpHelper::Instance().GetString("file:///etc/passwd")), std::nullopt);
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync("http://127.0.0.1:1/union/v2/list", "{}", 1000)), "");

    // The page answers after 2500 ms and the call allows 300 ms, so the timeout ends it long
    // before the body is ready.
    server_.SetPage("/slow", {200, "late", "text/plain", {}, 2500, false});
    // Without this the error expected below could have come from the two failed calls before it.
    log.Clear();
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/slow", "{}", 300)), "");
    EXPECT_TRUE(log.Contains("GetResponse: ", engine::LogLevel::Error));
}

// A 300 answer is neither dropped nor treated as an error: the caller gets the body and the log
// gets a warning. The 200 request runs first, so that the count of zero warnings can be checked
// before the odd status adds one.
TEST_F(HttpHelperTest, PostWarnsOnAnUnusualStatusAndSendsJson) {
    LogManager::Instance().Init();
    server_.SetPage("/odd", {300, "odd", "application/json", {}, 0, false});
    server_.SetPage("/ok", {200, "fine", "application/json", {}, 0, false});
    engine::ScopedLogCapture log;
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/ok", "{\"a\":1}", 1000)), "fine");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/odd", "{}", 1000)), "odd");
    EXPECT_TRUE(log.Contains("StautCode:Ambiguous   Context:odd", engine::LogLevel::Warning));
    // A huge answer is logged by its start and its size.
    server_.SetPage("/huge", {300, std::string(600000, 'h'), "application/json", {}, 0, false});
    log.Clear();
    EXPECT_EQ(Run(HttpHelper::Instance().PostJsonAsync(server_.BaseUrl() + "/huge", "{}", 1000)).size(), 600000u);
    EXPECT_TRUE(log.Contains("(600000 bytes)", engine::LogLevel::Warning));
    // The log was cleared before the huge answer, so this bounds each entry that call wrote: the
    // caller still receives all 600000 characters, but no line reaches 1024.
    for (const auto& entry : log.Sink().Entries()) EXPECT_LT(entry.text.size(), 1024u);

    auto hits = server_.Hits();
    ASSERT_FALSE(hits.empty());
    // The requests ran one after another, so the first hit is the one to /ok, and its body must
    // arrive unchanged.
    EXPECT_EQ(hits[0].body, "{\"a\":1}");
}

// Only prepares requests and never sends them. The upper-case scheme shows that the comparison
// ignores case, and the plain request must come out with no agent, headers or revocation check
// added.
TEST_F(HttpHelperTest, SecureSetupOnlyForHttpsInAnyCase) {
    auto secure = platform::HttpRequest::Get("HTTPS://example.com/x");
    HttpHelper::TurnToHttpsProtoal(secure.url, secure);
    EXPECT_EQ(secure.userAgent, HttpHelper::kSecureUserAgent);
    EXPECT_TRUE(secure.checkRevocation);
    auto plain = platform::HttpRequest::Get("http://example.com/x");
    HttpHelper::TurnToHttpsProtoal(plain.url, plain);
    EXPECT_TRUE(plain.userAgent.empty());
    EXPECT_TRUE(plain.headers.empty());
    EXPECT_FALSE(plain.checkRevocation);
}

TEST_F(HttpHelperTest, ImagesAreWholeOrNone) {
    LogManager::Instance().Init();
    server_.SetImage("ok.png", bid_exchange::MakePng(64, 32));
    // Ten bytes past the limit, so the size alone is enough to refuse it, whatever the content.
    server_.SetImage("big.png", std::string(HttpHelper::kMaxImageBytes + 10, 'x'));
    server_.SetImage("text.png", "not a picture at all");
    // The bytes are those of a valid PNG, but the last field makes the server break off the
    // transfer; a partly received picture has to count as a failure.
    server_.SetPage("/cut.png", {200, bid_exchange::MakePng(64, 64), "image/png", {}, 0, true});

    auto sprite = Run(HttpHelper::Instance().LoadImage(server_.ImageUrl("ok.png")));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 32);
    // A loaded sprite is also entered in the shared atlas under its name, not just returned.
    EXPECT_TRUE(engine::SpriteAtlas::Shared().Has(sprite->name));

    // Five ways to fail: too many bytes, bytes that are no picture, a transfer cut short, a path
    // the server does not know and a port that refuses. All must give null and at least one error.
    for (const std::string& url : std::vector<std::string>{server_.ImageUrl("big.png"), server_.ImageUrl("text.png"), server_.BaseUrl() + "/cut.png",
                                  server_.ImageUrl("missing.png"), std::string("http://127.0.0.1:1/x.png")}) {
        SCOPED_TRACE(url);
        engine::ScopedLogCapture log;
        EXPECT_EQ(Run(HttpHelper::Instance().LoadImage(url)), nullptr);
        EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
    }
}

// Bitwise CRC-32 as PNG chunks use it: low bit first, starting from all ones and inverted at the
// end. PngClaiming needs it to make a changed header valid again.
uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // Subtracting the low bit from zero gives a mask of all ones when the bit is 1 and zero
        // when it is 0, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites bytes in place, so the string must already reach at + width. For value 300 and width
// 2 the shifts are 8 and 0, which stores 0x01 and then 0x2C.
void PutBigEndian(std::string& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

// A small PNG whose header states the given size (its pixel data is that of a 1 x 1).
std::string PngClaiming(uint32_t width, uint32_t height) {
    std::string png = bid_exchange::MakePng(1, 1);
    // The 8-byte signature, 4-byte length and 4-byte type put the width at offset 16 and the
    // height at 20.
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and sits
    // right behind them at 29. It must be computed after both sizes are written, or it would not
    // match them.
    PutBigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)), 4);
    return png;
}

// The start of a baseline JPEG with a frame header of the given size.
std::string JpegClaiming(int width, int height) {
    std::string jpeg = "\xFF\xD8\xFF\xE0";
    // The explicit length keeps the embedded zero bytes, at which a plain literal would end. The
    // 16 bytes match the segment's own length field, 0x0010, which counts itself.
    jpeg += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    std::string frame("\xFF\xC0\x00\x11\x08\x00\x00\x00\x00\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    // A JPEG frame header stores the height before the width, each in two bytes, so neither can go
    // above 65535.
    PutBigEndian(frame, 5, static_cast<uint32_t>(height), 2);
    PutBigEndian(frame, 7, static_cast<uint32_t>(width), 2);
    return jpeg + frame + "\xFF\xD9";
}

// The value is the highest memory use of the process so far, in kilobytes on Linux. It never
// falls, so a difference of two readings shows only growth beyond the earlier peak.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(HttpHelperTest, HeaderSizesAreReadWithoutDecoding) {
    struct SizeCase {
        const char* name;
        std::string bytes;
        std::optional<std::pair<int, int>> size;
    };
    // The cut PNG keeps 20 bytes, which ends just before the height. The JPEG without a frame
    // header goes straight to the scan marker, and the last JPEG states a segment of 0x4000 bytes
    // in a 6-byte input. Each must give no size instead of reading on.
    const std::vector<SizeCase> cases = {
        {"png", bid_exchange::MakePng(64, 32), std::pair{64, 32}},
        {"png bomb", PngClaiming(16000, 16000), std::pair{16000, 16000}},
        {"png cut inside its header", PngClaiming(16000, 16000).substr(0, 20), std::nullopt},
        {"png of width 0", PngClaiming(0, 5), std::nullopt},
        {"jpeg", JpegClaiming(300, 200), std::pair{300, 200}},
        {"jpeg bomb", JpegClaiming(16000, 16000), std::pair{16000, 16000}},
        {"jpeg without a frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), std::nullopt},
        {"jpeg whose segment runs past the end", std::string("\xFF\xD8\xFF\xE0\x40\x00", 6), std::nullopt},
        {"not a picture", "GIF89a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto size = platform::ReadImageSize(c.bytes);
        // This has to be fatal: once both sides agree on having a value, c.size can be
        // dereferenced below.
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->first);
            EXPECT_EQ(size->height, c.size->second);
        }
    }
}

TEST_F(HttpHelperTest, APictureBombIsRefusedUnreadAndAGoodPictureIsDecodedOffTheMainThread) {
    LogManager::Instance().Init();
    server_.SetImage("bomb.png", PngClaiming(16000, 16000));
    // One pixel over the side limit but only 8 high, so this case is refused for its side and not
    // for a large area.
    server_.SetImage("wide.png", PngClaiming(HttpHelper::kMaxImageSide + 1, 8));
    server_.SetImage("bomb.jpg", JpegClaiming(16000, 16000), "image/jpeg");
    server_.SetImage("good.png", bid_exchange::MakePng(48, 24));

    const long peakBefore = PeakRssKb();
    // The counter is shared by the whole process and other tests decode too, so only its change
    // from here on means anything.
    const size_t decodesBefore = platform::DecodeStats().decodes;
    for (const char* name : {"bomb.png", "wide.png", "bomb.jpg"}) {
        SCOPED_TRACE(name);
        engine::ScopedLogCapture log;
        EXPECT_EQ(Run(HttpHelper::Instance().LoadImage(server_.ImageUrl(name))), nullptr);
        EXPECT_TRUE(log.Contains("is over the bound", engine::LogLevel::Error));
    }
    EXPECT_EQ(platform::DecodeStats().decodes, decodesBefore) << "no pixel of a refused picture is decoded";
    // Decoding the bomb would take 16000 x 16000 x 4 bytes.
    EXPECT_LT(PeakRssKb() - peakBefore, 64 * 1024) << "the peak memory stays small";

    auto sprite = Run(HttpHelper::Instance().LoadImage(server_.ImageUrl("good.png")));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 48);
    EXPECT_EQ(sprite->height, 24);
    EXPECT_TRUE(engine::SpriteAtlas::Shared().Has(sprite->name)) << "the main thread adds the picture";
    const auto stats = platform::DecodeStats();
    EXPECT_EQ(stats.decodes, decodesBefore + 1);
    // Run pumps the frames on the test's own thread, which makes that thread the main one here.
    EXPECT_NE(stats.lastThread, std::this_thread::get_id()) << "the decode runs off the main thread";
}

TEST_F(HttpHelperTest, ResumableDownloadAndSideFileCheck) {
    const std::string body = "0123456789abcdefghij";
    server_.SetImage("file.bin", body, "application/octet-stream");
    const auto file = dir_ / "file.bin";
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        return got.str();
    };
    // One download: the state of the file before, the request, and the state and Range header
    // expected after. The result and the file are checked separately because a failed download
    // must leave the file as it was.
    struct ResumeCase {
        const char* name;
        std::optional<std::string> before;  // the file before (none: missing)
        const char* path;
        bool overwrite;
        bool ok;
        std::string after;
        const char* range;  // the Range header asked for, "" for none
    };
    // With 7 of the 20 bytes present the request asks for "bytes=7-" and the other 13 are
    // appended. A full file asks from 20, past the end, so the call returns false although the
    // content is complete. An overwrite sends no Range, and the longer old content must not leave
    // a tail behind.
    const std::vector<ResumeCase> cases = {
        {"a partial file goes on from its length", body.substr(0, 7), "file.bin", false, true, body, "bytes=7-"},
        {"a complete file: the range is refused (416) and that fails", body, "file.bin", false, false, body, "bytes=20-"},
        {"an overwrite fetches it whole", std::string("old and longer than the body, by far"), "file.bin", true, true, body, ""},
        {"a missing file is fetched whole", std::nullopt, "file.bin", false, true, body, ""},
        {"a missing address fails and leaves the file", body.substr(0, 3), "missing.bin", true, false, body.substr(0, 3), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the download looks at the file's length.
        if (c.before) std::ofstream(file, std::ios::binary) << *c.before;
        server_.ClearHits();
        EXPECT_EQ(Run(HttpHelper::Instance().ResumeDownload(server_.ImageUrl(c.path), file, c.overwrite)), c.ok);
        EXPECT_EQ(read(file), c.after);
        auto hits = server_.Hits();
        // Exactly one request per case: neither the refused range nor the missing address is tried
        // again.
        ASSERT_EQ(hits.size(), 1u);
        std::string range;
        for (const auto& [k, v] : hits.back().headers) {
            if (k == "Range") range = v;
        }
        EXPECT_EQ(range, c.range);
    }

    // The expected text lies beside the file, in its name plus ".mate", as UTF-16LE. The spaces,
    // line break and capitals show that the comparison trims and ignores case. The second check
    // fails because other.bin has no such side file.
    std::ofstream(dir_ / "file.bin.mate", std::ios::binary) << InternelSDK::FileTool::EncodeUtf16Le("  ABCDEF0123 \n");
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
    // No charset parameter means UTF-8, while one that is present but empty or unknown gives
    // nullopt. The parameter name matches in any case, spaces and quotes are removed, and the
    // value keeps its spelling: "cp1251" is not turned into "windows-1251".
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
    // The body is 11 bytes long, an odd number that cannot be whole UTF-16 units, so a wrongly
    // chosen encoding would show here.
    EXPECT_EQ(HttpHelper::DecodeBody(answer), std::optional<std::string>("{\"ok\":true}"));
}

TEST_F(HttpHelperTest, PublicAddressWithoutLineBreaks) {
    EXPECT_EQ(Run(NetWorkTool::GetExtranetIp()), "203.0.113.7");
    // An answer that is not an address gives an empty string, the same result as having no echo
    // service set at all.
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
    // The page is registered without the query; the server matches on the path and keeps the query
    // apart, which the last check reads.
    server_.SetPage("/cpd/track/click/", {200, "{\"code\":0}", "application/json", {}, 0, false});
    auto loop = engine::Async([url]() -> engine::Task<int> {
        int answered = 0;
        // Both ends are included, so 0 to 45 makes 46 requests. Each is awaited before the next
        // begins, so there is never more than one under way.
        for (int i = 0; i <= 45; ++i) {
            auto answer = co_await HttpHelper::Instance().GetString(url);
            answered += answer == std::optional<std::string>("{\"code\":0}") ? 1 : 0;
        }
        co_return answered;
    });
    EXPECT_EQ(Run(loop), 46);
    EXPECT_EQ(server_.HitCount("/cpd/track/click/"), 46u);
    // The $...$ placeholders must reach the server as written, neither filled in nor escaped.
    EXPECT_NE(server_.Hits().back().query.find("event_type=$eveType$"), std::string::npos);
}

}  // namespace
}  // namespace OppoAds::testing
