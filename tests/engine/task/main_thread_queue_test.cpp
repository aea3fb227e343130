/*
 * Tests a process-wide queue that takes closures from several threads and runs them on the thread
 * that drains it. Closures are posted to lanes, which share one posting order but can be gated,
 * drained or cleared separately. The state is static, so the fixture empties and reopens the queue
 * around each test. Most tests post, check that nothing has run yet, then drain and compare the
 * order and count of what ran.
 */
#include "engine/task/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Shutdown drops whatever waits and Reopen makes the queue accept posts again, in that
        // order. Doing this before and after each test keeps closures that refer to one test's
        // locals from running in the next.
        MainThreadQueue::Shutdown();
        MainThreadQueue::Reopen();
    }
};

TEST_F(MainThreadQueueTest, PostsFromSeveralThreadsRunInPostingOrderOnlyAtTheDrain) {
    const MainThreadQueue::Lane sdk = MainThreadQueue::CreateLane("sdk");
    const MainThreadQueue::Lane http = MainThreadQueue::CreateLane("http");
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    auto record = [&](std::string name) {
        // The name is copied because the parameter ends when record returns, long before the
        // drain. The two vectors belong to the test and outlive the closures, so references do for
        // them.
        return [&, name] {
            ran.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    // One thread after the other, alternating lanes: one order across every source.
    const std::vector<std::pair<std::string, MainThreadQueue::Lane>> posts = {
        {"sdk 1", sdk}, {"http 1", http}, {"main 1", MainThreadQueue::kDefaultLane}, {"sdk 2", sdk}, {"http 2", http}};
    for (const auto& [name, lane] : posts) {
        std::thread t([&, name = name, lane = lane] { MainThreadQueue::Post(record(name), lane); });
        // Joining before the next thread starts fixes the posting order, which makes one exact
        // sequence the right answer.
        t.join();
    }
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";
    EXPECT_EQ(MainThreadQueue::PendingCount(), 5u);
    EXPECT_EQ(MainThreadQueue::Drain(), 5u);
    EXPECT_EQ(ran, (std::vector<std::string>{"sdk 1", "http 1", "main 1", "sdk 2", "http 2"}));
    // The posting threads have ended by now; each closure ran on the thread that called Drain.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
}

TEST_F(MainThreadQueueTest, ManyProducersKeepTheirOwnOrderAndEachClosureRunsOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            // The producers only post. The vectors are written inside the drain, on the test's own
            // thread, so they need no lock. Both t and i are copied, since the loops change them.
            for (int i = 0; i < kEach; ++i) MainThreadQueue::Post([&, t, i] { seen[t].push_back(i); });
        });
    size_t ran = 0;
    // Drains while the producers are still posting, to mix the two activities. The limit of 1000
    // rounds ends the loop even if closures get lost, and the test then fails on the count instead
    // of hanging.
    for (int frame = 0; frame < 1000 && ran < kThreads * kEach; ++frame) {
        ran += MainThreadQueue::Drain();
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    // Picks up closures posted after the loop reached its limit; once the threads are joined, no
    // more can arrive.
    ran += MainThreadQueue::Drain();
    EXPECT_EQ(ran, static_cast<size_t>(kThreads * kEach));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        // Order is promised per producer. How the four sequences interleave is left open.
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST_F(MainThreadQueueTest, WorkPostedDuringTheDrainRunsInTheNextDrain) {
    int first = 0, second = 0;
    MainThreadQueue::Post([&] {
        ++first;
        MainThreadQueue::Post([&] { ++second; });
    });
    // The count of 1 shows that the closure posted from inside was left for later. A drain that
    // kept going until the queue was empty would never return if a closure reposted itself.
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(MainThreadQueueTest, AHeldLaneKeepsItsPlaceWhileTheOthersRunPastIt) {
    const MainThreadQueue::Lane gated = MainThreadQueue::CreateLane("gated");
    bool open = false;
    // The gate is asked at drain time, so flipping the local flag is enough to open the lane.
    MainThreadQueue::SetGate(gated, [&] { return open; });
    std::vector<std::string> ran;
    MainThreadQueue::Post([&] { ran.push_back("held 1"); }, gated);
    MainThreadQueue::Post([&] { ran.push_back("free 1"); });
    MainThreadQueue::Post([&] { ran.push_back("held 2"); }, gated);
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"free 1"}));
    MainThreadQueue::Post([&] { ran.push_back("free 2"); });
    open = true;
    EXPECT_EQ(MainThreadQueue::Drain(), 3u);
    // Both held closures were posted before "free 2" and so run ahead of it, although an earlier
    // drain had already passed over them.
    EXPECT_EQ(ran, (std::vector<std::string>{"free 1", "held 1", "held 2", "free 2"}));
    // The gate refers to the local flag, so it is removed before the flag goes out of scope.
    MainThreadQueue::SetGate(gated, nullptr);
}

TEST_F(MainThreadQueueTest, ALaneDrainsAloneAndClearsAlone) {
    const MainThreadQueue::Lane a = MainThreadQueue::CreateLane("a");
    const MainThreadQueue::Lane b = MainThreadQueue::CreateLane("b");
    int ranA = 0, ranB = 0;
    MainThreadQueue::Post([&] { ++ranA; }, a);
    MainThreadQueue::Post([&] { ++ranB; }, b);
    MainThreadQueue::Post([&] { ++ranA; }, a);
    EXPECT_EQ(MainThreadQueue::PendingCount(a), 2u);
    // Runs both closures of the lane, stepping over the one of lane b that was posted between
    // them.
    EXPECT_EQ(MainThreadQueue::DrainLane(a), 2u);
    EXPECT_EQ(ranA, 2);
    EXPECT_EQ(ranB, 0);
    MainThreadQueue::Post([&] { ++ranA; }, a);
    MainThreadQueue::ClearLane(b);
    // Two closures were waiting, one in each lane. Clearing b leaves the one in a.
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_EQ(ranA, 3);
    EXPECT_EQ(ranB, 0);
}

TEST_F(MainThreadQueueTest, AThrowingClosureIsLoggedUnderItsLaneAndTheRestRunOnce) {
    ScopedLogCapture log;
    const MainThreadQueue::Lane lane = MainThreadQueue::CreateLane("Rewards");
    std::vector<int> order;
    MainThreadQueue::Post([&] { order.push_back(1); }, lane);
    MainThreadQueue::Post([] { throw std::runtime_error("handler broke"); }, lane);
    // An int has no what() text, so this takes the path for unknown exceptions. It is posted
    // without a lane and is logged under the queue's own name.
    MainThreadQueue::Post([] { throw 7; });
    MainThreadQueue::Post([&] { order.push_back(2); }, lane);
    // The two closures that throw count as run and are not tried again, as the empty second drain
    // confirms.
    EXPECT_EQ(MainThreadQueue::Drain(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains("[Rewards] callback failed: handler broke", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[MainThreadQueue] callback failed: unknown exception", LogLevel::Error));
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
}

TEST_F(MainThreadQueueTest, ShutdownDropsWhatWaitsAndRefusesPostsUntilReopened) {
    int ran = 0;
    MainThreadQueue::Post([&] { ++ran; });
    // A closure that shuts the queue down: the work behind it in the same drain never runs.
    MainThreadQueue::Post([] { MainThreadQueue::Shutdown(); });
    MainThreadQueue::Post([&] { ++ran; });
    MainThreadQueue::Drain();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(MainThreadQueue::IsShutDown());
    // Post reports refusal through its return value, so a thread that finishes late learns that
    // its closure will not run.
    std::thread late([&] { EXPECT_FALSE(MainThreadQueue::Post([&] { ++ran; })); });
    late.join();
    EXPECT_EQ(MainThreadQueue::PendingCount(), 0u);
    MainThreadQueue::Reopen();
    // Reopening does not bring back dropped work: the closure behind the shutdown stays gone and
    // ran stays at 1.
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(MainThreadQueue::Post([&] { ++ran; }));
    MainThreadQueue::Drain();
    EXPECT_EQ(ran, 2);
}

TEST_F(MainThreadQueueTest, WaitForWorkReturnsOnceAThreadPosts) {
    const MainThreadQueue::Lane lane = MainThreadQueue::CreateLane("waited");
    // Nothing has been posted, so the wait runs out after its millisecond and returns false.
    EXPECT_FALSE(MainThreadQueue::WaitForWork(1ms, lane));
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        // The pause makes it likely that the main thread is already waiting when the post arrives.
        std::this_thread::sleep_for(5ms);
        MainThreadQueue::Post([&] { ran = true; }, lane);
    });
    // Ten seconds is an upper bound for slow machines; the wait ends as soon as the lane has work.
    EXPECT_TRUE(MainThreadQueue::WaitForWork(10s, lane));
    worker.join();
    EXPECT_FALSE(ran.load()) << "waiting runs nothing";
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace engine
