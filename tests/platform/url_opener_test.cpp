/*
 * Runs a table of addresses through UrlOpener::Open under a recorder and checks both the answer
 * for each and the list handed over.
 */
#include "platform/url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(UrlOpenerTest, OpensOnlyShortHttpAddresses) {
    ScopedUrlRecorder recorder;
    // In the last row the x's alone number kMaxLength, so the whole address is over the limit
    // whatever its value.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com/landing?a=1&b=2", true},
        {"http://127.0.0.1:8089/landing/0", true},
        {"market://details?id=com.example", false},
        {"file:///home/user/.bashrc", false},
        {"https://example.com/$(reboot);id&x=`id`", true},  // no shell: handed over as one argument
        {"https://example.com/a b", false},
        {"-https://example.com", false},
        {"https://example.com/" + std::string(UrlOpener::kMaxLength, 'x'), false},
    };
    std::vector<std::string> expected;
    for (const auto& [url, ok] : cases) {
        EXPECT_EQ(UrlOpener::Open(url), ok) << url;
        if (ok) expected.push_back(url);
    }
    // Equality also proves that no refused address got through and that the order was kept.
    EXPECT_EQ(recorder.Opened(), expected);
}

}  // namespace
}  // namespace platform
