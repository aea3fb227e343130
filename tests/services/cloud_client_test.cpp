// The cloud client's edges: which service addresses are taken (plain http only to the
// loopback host the transfer really connects to, https anywhere, never any user
// information) and answers nested too deep to read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "services/cloud_client.h"

namespace {

struct UrlCase {
    const char* url;
    bool accepted;
};

const std::vector<UrlCase>& UrlCases() {
    static const std::vector<UrlCase> cases = {
        // the loopback in its forms
        {"http://127.0.0.1:8787", true},
        {"http://127.0.0.1", true},
        {"http://127.0.0.1:8787/", true},
        {"http://127.0.0.1:8787/api", true},
        {"http://127.5.6.7:9000", true},
        {"http://localhost:8787", true},
        {"http://LocalHost", true},
        {"HTTP://127.0.0.1:8787", true},
        {"Http://localhost", true},
        {"http://[::1]:8787", true},
        {"http://[0:0:0:0:0:0:0:1]", true},
        {"http://[::ffff:7f00:1]:8787", true},
        {"http://[::ffff:127.0.0.1]", true},
        {"http://%31%32%37.0.0.1:8787", true},
        {"http://127.1", true},
        {"http://2130706433", true},
        // user information hides the real host, or travels in clear text
        {"http://127.0.0.1:1@evil.example:8080", false},
        {"http://127.0.0.1:1@evil.example", false},
        {"http://localhost@evil.example", false},
        {"http://[::1]@evil.example", false},
        {"http://127.0.0.1%2f@evil.example", false},
        {"http://127.0.0.1\\@evil.example", false},
        {"http://user@127.0.0.1:8787", false},
        {"http://user:secret@127.0.0.1", false},
        {"http://:@127.0.0.1", false},
        {"http://;options@127.0.0.1", false},
        {"https://user:secret@cloud.example", false},
        {"https://127.0.0.1:1@cloud.example", false},
        // plain http elsewhere
        {"http://evil.example", false},
        {"http://evil.example:8787", false},
        {"http://127.0.0.1.evil.example", false},
        {"http://localhost.evil.example", false},
        {"http://localhost.", false},
        {"http://128.0.0.1", false},
        {"http://10.0.0.1", false},
        {"http://[::2]", false},
        {"http://[::ffff:10.0.0.1]", false},
        {"http://[fe80::1%25eth0]", false},
        {"http://%65vil.example", false},
        // a query or fragment would swallow the paths appended to the address
        {"http://127.0.0.1#@evil.example", false},
        {"http://127.0.0.1?@evil.example", false},
        {"https://cloud.example/?x=1", false},
        // https anywhere
        {"https://cloud.example", true},
        {"HTTPS://cloud.example:8443/base", true},
        {"https://127.0.0.1:8787", true},
        // garbage
        {"", false},
        {"127.0.0.1:8787", false},
        {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"http:///path", false},
        {"http:127.0.0.1", false},
        {"http://127.0.0.1:99999", false},
        {"http://127.0.0.1:80 80", false},
        {"http://[::1", false},
        {"http://127.0.0.1/\n", false},
    };
    return cases;
}

TEST(CloudUrlTest, AddressesAreJudgedByTheHostTheTransferReads) {
    for (const auto& c : UrlCases()) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CloudClient::IsAcceptableUrl(c.url), c.accepted);
    }
}

TEST(CloudUrlTest, RefusedAddressKeepsTheOldOneFromTheOptionAndTheEnvironment) {
    CloudClient::ResetSettings();
    ASSERT_TRUE(CloudClient::SetBaseUrl("http://127.0.0.1:8787"));
    {
        engine::ScopedLogCapture log;
        EXPECT_FALSE(CloudClient::SetBaseUrl("http://127.0.0.1:1@evil.example:8080"));
        EXPECT_TRUE(log.Contains("service address refused", engine::LogLevel::Error));
    }
    EXPECT_EQ(CloudClient::BaseUrl(), "http://127.0.0.1:8787");

    // The same address in the environment falls back to the default.
    ::setenv("BUBBLE_CLOUD_URL", "http://127.0.0.1:1@evil.example:8080", 1);
    CloudClient::ResetSettings();
    EXPECT_EQ(CloudClient::BaseUrl(), std::string(CloudClient::kDefaultUrl));
    ::setenv("BUBBLE_CLOUD_URL", "http://localhost:9999", 1);
    CloudClient::ResetSettings();
    EXPECT_EQ(CloudClient::BaseUrl(), "http://localhost:9999");
    ::unsetenv("BUBBLE_CLOUD_URL");
    CloudClient::ResetSettings();
}

// A record or a session answer nested sixty thousand levels deep is refused before any
// tree is built, with a logged error that does not quote it.
TEST(CloudClientAnswerTest, DeeplyNestedAnswersAreRefused) {
    platform::HttpResponse response;
    response.status = 200;
    response.body = std::string(60000, '[') + std::string(60000, ']');
    std::string json = "untouched";
    {
        engine::ScopedLogCapture log;
        EXPECT_EQ(CloudClient::ReadRecord(response, json), CloudClient::ReadOutcome::Failed);
        EXPECT_TRUE(log.Contains("nested deeper than", engine::LogLevel::Error));
        EXPECT_FALSE(log.Contains("[[[["));
    }
    EXPECT_EQ(json, "untouched");

    response.body = R"({"session":"s","userId":"u","x":)" + std::string(60000, '{') + std::string(60000, '}') + "}";
    EXPECT_FALSE(CloudClient::ReadSession(response));
    response.body = R"({"idToken":"t","x":)" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_FALSE(CloudClient::ReadIdToken(response));

    // A record of a sane depth is read as it is.
    response.body = R"({"coin":5,"levelData":[[1]]})";
    EXPECT_EQ(CloudClient::ReadRecord(response, json), CloudClient::ReadOutcome::Found);
    EXPECT_EQ(json, response.body);
}

}  // namespace
