/*
 * Sends messages through the static Log and checks what its sinks receive: scoped captures, a sink
 * added by hand and a file. Sinks are registered with Log itself, so each test removes its own,
 * either by leaving a scope or by an explicit call. Messages are matched by part of their text
 * and, where given, by level.
 */
#include "engine/base/log.h"

#include <thread>

#include <gtest/gtest.h>

#include "engine/base/file_util.h"
#include "test_dir.h"

namespace engine {
namespace {

TEST(LogTest, CaptureSeesLevelsAndText) {
    ScopedLogCapture capture;
    Log::Info("[Shop] opened");
    Log::Warning("[Shop] price missing");
    Log::Error("[Shop] purchase failed");

    EXPECT_TRUE(capture.Contains("opened", LogLevel::Info));
    EXPECT_FALSE(capture.Contains("opened", LogLevel::Error));
    // Without a level, a match at any level counts.
    EXPECT_TRUE(capture.Contains("price missing"));
    EXPECT_TRUE(capture.Sink().Contains("[Shop] purchase failed", LogLevel::Error));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    capture.Clear();
    EXPECT_FALSE(capture.Contains("[Shop]"));
}

TEST(LogTest, CaptureEndsWithItsScope) {
    auto outer = std::make_shared<CaptureLogSink>();
    Log::AddSink(outer);
    {
        ScopedLogCapture inner;
        Log::Info("inside");
        // Two sinks are attached here and both get the message; the inner one does not take it
        // from the outer.
        EXPECT_TRUE(inner.Contains("inside"));
    }
    Log::Info("after");
    Log::RemoveSink(outer);
    Log::Info("removed");
    EXPECT_TRUE(outer->Contains("inside"));
    EXPECT_TRUE(outer->Contains("after"));
    EXPECT_FALSE(outer->Contains("removed"));
}

TEST(LogTest, ManyThreadsLogSafely) {
    ScopedLogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) Log::Info("[Sdk] tick");
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads times 200 messages is 800, so a single message lost between threads fails the
    // test.
    EXPECT_EQ(capture.Sink().Count("[Sdk] tick"), 800u);
}

TEST(LogTest, FileSinkWritesMarkedLines) {
    testing::TempDir dir;
    ASSERT_TRUE(Log::OpenFileSink(dir / "logs/game.log"));
    Log::Warning("[Save] slow disk");
    // Closed before the file is read, so the line is complete on disk and the next message has
    // nowhere to go there.
    Log::CloseFileSink();
    Log::Info("not in the file");
    auto text = ReadFile(dir / "logs/game.log");
    ASSERT_TRUE(text);
    // The whole file is compared: a level mark, the text and a newline, with no time stamp.
    EXPECT_EQ(*text, "[W] [Save] slow disk\n");
}

}  // namespace
}  // namespace engine
