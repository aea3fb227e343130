/*
 * These tests pin down the logging layer and the file helper beneath it, using real files in the
 * fixture's temporary directory. Log calls go two ways, to the engine log and to a file on disk,
 * and both stay closed until LogManager has been initialised. The file tests check exact bytes, so
 * encoding and overwriting are fixed down to the byte. The size check compares a local file with a
 * page served by the local test server, and callers learn the result by polling a shared state
 * object while frames run.
 */
#include "ads/native/native_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ads/native/file_tool.h"
#include "native_fixture.h"

namespace OppoAds::testing {
namespace {

using LogTest = NativeFixture;

// Binary mode keeps line endings and zero bytes as they are on disk, which the byte-for-byte
// comparisons below rely on.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(LogTest, LogLineFormatWithAFixedClock) {
    auto t = engine::DateTime::TryCreate(2026, 3, 7, 9, 5, 3, 7);
    ASSERT_TRUE(t);
    // Each part is zero-padded, so month 3 becomes 03 and millisecond 7 becomes 007, and five
    // spaces separate the time from the text.
    EXPECT_EQ(CustomLog::FormatLine(*t, "hello"), "2026-03-07 09:05:03.007     hello");

    engine::WallClock::SetOverride(*t);
    LogManager::Instance().Init();
    engine::ScopedLogCapture log;
    CustomLog::LogWaring("careful");
    // The override is process-wide, so it is removed before the checks, where a failing one cannot
    // leave later tests on a frozen clock.
    engine::WallClock::SetOverride(std::nullopt);
    EXPECT_EQ(ReadAll(dir_ / "TestLog"), "2026-03-07 09:05:03.007     careful\n");
    EXPECT_TRUE(log.Contains("customLogWaring:careful", engine::LogLevel::Warning));
}

TEST_F(LogTest, NothingIsLoggedOrWrittenBeforeInit) {
    engine::ScopedLogCapture log;
    DovLog::LogError("early");
    CustomLog::Log("early");
    // Severity makes no difference here: even an error is dropped before Init.
    EXPECT_EQ(log.Sink().Entries().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "TestLog"));

    LogManager::Instance().Init();
    DovLog::Log("now");
    EXPECT_TRUE(log.Contains("DovLog:now", engine::LogLevel::Info));
}

TEST_F(LogTest, TheLogFileIsCapped) {
    LogManager::Instance().Init();
    // The engine log's threshold must not stop file writes, because the checks below need the file
    // to fill while it is raised.
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    const std::string line(1000, 'x');
    // Each file line takes 23 characters of time, 5 spaces, 1000 of text and a line feed, so 1029
    // bytes and about 1.13 million in all.
    for (int i = 0; i < 1100; ++i) CustomLog::Log(line);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    EXPECT_LE(std::filesystem::file_size(dir_ / "TestLog"), CustomLog::kMaxFileBytes);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "TestLog.1"));
    EXPECT_LE(std::filesystem::file_size(dir_ / "TestLog.1"), CustomLog::kMaxFileBytes);
}

TEST_F(LogTest, TextIsWrittenAndReadAsUtf16LeWithoutAMark) {
    auto& files = InternelSDK::FileTool::Instance();
    const std::string text = "Привет, ad 1 ✓";
    const std::string bytes = InternelSDK::FileTool::EncodeUtf16Le(text);
    ASSERT_TRUE(Run(files.WriteTextAsync(dir_ / "u16.txt", text)));
    EXPECT_EQ(ReadAll(dir_ / "u16.txt"), bytes) << "14 characters of UTF-16LE and no mark";
    EXPECT_EQ(bytes.size(), 28u);
    EXPECT_EQ(Run(files.ProcessReadAsync(dir_ / "u16.txt")), text);
    // A shorter rewrite leaves no tail of the old text.
    ASSERT_TRUE(Run(files.WriteTextAsync(dir_ / "u16.txt", "ab")));
    // The explicit length 4 is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(ReadAll(dir_ / "u16.txt"), std::string("a\0b\0", 4));

    struct ReadCase {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;
        bool error;
    };
    // In the surrogate case the bytes 00 D8 form the unit D800, which needs a low surrogate after
    // it, but 41 00 is the letter A.
    const std::vector<ReadCase> cases = {
        {"without a mark", bytes, text, false},
        {"a mark is skipped", "\xFF\xFE" + bytes, text, false},
        {"empty", "", "", false},
        {"an odd size is not UTF-16LE", bytes + "x", std::nullopt, true},
        {"a lone surrogate is not UTF-16LE", std::string("\x00\xD8\x41\x00", 4), std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir_ / "read.txt", std::ios::binary) << c.bytes;
        engine::ScopedLogCapture log;
        EXPECT_EQ(Run(files.ProcessReadAsync(dir_ / "read.txt")), c.text);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.error ? 1u : 0u);
    }

    engine::ScopedLogCapture log;
    // A missing file reads as empty text, like an empty one, and differs only by the logged error;
    // nullopt is kept for undecodable content.
    EXPECT_EQ(Run(files.ProcessReadAsync(dir_ / "missing.txt")), std::optional<std::string>(""));
    EXPECT_TRUE(log.Contains("file not found: ", engine::LogLevel::Error));
}

TEST_F(LogTest, TheAsynchronousSizeCheckAlwaysEnds) {
    auto& files = InternelSDK::FileTool::Instance();
    bid_exchange::Page page;
    page.body = "0123456789";
    server_.SetPage("/file", page);
    // Both sides are 10 bytes long but differ in the last one, so the match expected below rests
    // on size alone.
    files.WriteText(dir_ / "same.bin", "012345678");  // 9 bytes and a line feed

    auto missing = std::make_shared<InternelSDK::asyncState>();
    EXPECT_FALSE(files.CheckLoaclFileState(dir_ / "none.bin", server_.BaseUrl() + "/file", missing));
    // No frame has run yet: without a local file the answer is given inside the call itself.
    EXPECT_TRUE(missing->isDone);
    EXPECT_FALSE(missing->state);

    auto same = std::make_shared<InternelSDK::asyncState>();
    files.CheckLoaclFileState(dir_ / "same.bin", server_.BaseUrl() + "/file", same);
    EXPECT_TRUE(RunUntil([&] { return same->isDone; }));
    EXPECT_TRUE(same->state);

    server_.Stop();
    auto failed = std::make_shared<InternelSDK::asyncState>();
    // Even when the connection fails, isDone must become true, or a caller polling it would wait
    // forever.
    files.CheckLoaclFileState(dir_ / "same.bin", "http://127.0.0.1:1/file", failed);
    EXPECT_TRUE(RunUntil([&] { return failed->isDone; }));
    EXPECT_FALSE(failed->state);
    EXPECT_FALSE(Run(files.CheckLoaclFileStateSync(dir_ / "none.bin", "http://127.0.0.1:1/")));
}

}  // namespace
}  // namespace OppoAds::testing
