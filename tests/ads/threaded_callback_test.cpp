/*
 * Exercises two separate callback queues that other threads fill and the main thread empties.
 * Adding only stores a callback; a drain runs what was waiting and returns how many it took,
 * counting those that throw. The first tests call the drains directly, while the last two leave
 * that to a simulated frame, with the manager component in the world. Queued callbacks capture
 * locals of their test by reference, so they have to run before that test returns.
 */
#include "ads/threaded_callback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/test_world.h"

namespace {

class ThreadedCallbackTest : public test_world::WorldTest {};

TEST_F(ThreadedCallbackTest, NothingQueuedRunsNothing) {
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 0u);
    EXPECT_EQ(ThreadedCallbackManager::Drain(), 0u);
    EXPECT_EQ(ThreadedCallback::PendingCount(), 0u);
}

TEST_F(ThreadedCallbackTest, EmptyCallbackIsNotQueued) {
    // An empty callable has nothing to run, so it must not raise the count, or a later drain would
    // report work that never happened. Both spellings of empty, nullptr and {}, are tried.
    ThreadedCallback::AddCallback(nullptr);
    ThreadedCallbackManager::AddCallback({});
    EXPECT_EQ(ThreadedCallback::PendingCount(), 0u);
    EXPECT_EQ(ThreadedCallbackManager::PendingCount(), 0u);
}

TEST_F(ThreadedCallbackTest, CallbacksFromTwoThreadsRunInAppendOrderOnTheMainThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    const auto mainThread = std::this_thread::get_id();
    // The returned callback copies n, because the parameter is gone once record returns. The two
    // vectors are held by reference and outlive the drain below.
    auto record = [&](int n) {
        return [&, n] {
            order.push_back(n);
            threads.push_back(std::this_thread::get_id());
        };
    };
    // Thread A appends first, thread B after A has finished: the drain keeps that order.
    std::thread a([&] { ThreadedCallback::AddCallback(record(1)); });
    // Joining before the second thread starts is what fixes the order. With both running at once,
    // {2, 1} would be just as valid a result.
    a.join();
    std::thread b([&] { ThreadedCallback::AddCallback(record(2)); });
    b.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the drain";
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Each callback pushes to both vectors, so the order check above also shows that there are two
    // ids to compare here.
    for (auto id : threads) EXPECT_EQ(id, mainThread);
}

TEST_F(ThreadedCallbackTest, ManyProducersEachKeepTheirOrderAndEveryCallbackRunsOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    // The outer vector gets its full size before any thread starts and is never resized. The
    // producers only queue callbacks; the pushes into it happen in Drain on this thread, so no
    // lock is needed.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            // t and i are copied, since the loop moves on, and may have ended, before the callback
            // runs.
            for (int i = 0; i < kEach; ++i) ThreadedCallbackManager::AddCallback([&, t, i] { seen[t].push_back(i); });
        });
    // Drain while the producers run, as the frame loop would.
    size_t ran = 0;
    // The limit on rounds turns a lost callback into a wrong total instead of an endless loop. The
    // loop may also give up while producers are still adding.
    for (int frame = 0; frame < 1000 && ran < kThreads * kEach; ++frame) {
        ran += ThreadedCallbackManager::Drain();
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    // After the joins nothing more can arrive, so this drain collects the remainder: if the loop
    // ran 940, the last 60 run here and make 1000.
    ran += ThreadedCallbackManager::Drain();
    EXPECT_EQ(ran, static_cast<size_t>(kThreads * kEach));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST_F(ThreadedCallbackTest, CallbackAddedWhileDrainingRunsInTheNextDrain) {
    int first = 0, second = 0;
    ThreadedCallback::AddCallback([&] {
        ++first;
        // This add happens inside a running drain, so the queue has to accept it there. Leaving it
        // for the next drain means a callback that keeps adding others cannot hold up a frame
        // forever.
        ThreadedCallback::AddCallback([&] { ++second; });
    });
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 1u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(ThreadedCallback::PendingCount(), 1u);
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 1u);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 0u);
    EXPECT_EQ(first, 1);
}

TEST_F(ThreadedCallbackTest, AThrowingCallbackIsLoggedAndTheRestStillRunOnce) {
    engine::ScopedLogCapture log;
    std::vector<int> order;
    // Both functions have the same signature, so one loop over function pointers gives each queue
    // the same four callbacks.
    for (auto* add : {&ThreadedCallback::AddCallback, &ThreadedCallbackManager::AddCallback}) {
        add([&] { order.push_back(1); });
        add([] { throw std::runtime_error("reward handler broke"); });
        // An int carries no message, unlike the runtime_error above, so it has to be logged with a
        // general text.
        add([] { throw 7; });
        add([&] { order.push_back(2); });
    }
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 4u);
    EXPECT_EQ(ThreadedCallbackManager::Drain(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_TRUE(log.Contains("[ThreadedCallback] callback failed: reward handler broke", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("[ThreadedCallbackManager] callback failed: unknown exception", engine::LogLevel::Error));
    // A callback that threw counts as done and is not put back, so nothing is left to run again.
    EXPECT_EQ(ThreadedCallback::ImplementRewardCallBack(), 0u);
    EXPECT_EQ(ThreadedCallbackManager::Drain(), 0u);
}

TEST_F(ThreadedCallbackTest, TheTwoQueuesAreSeparate) {
    int mediation = 0, bridge = 0;
    ThreadedCallback::AddCallback([&] { ++mediation; });
    ThreadedCallbackManager::AddCallback([&] { ++bridge; });
    ThreadedCallbackManager::Drain();
    EXPECT_EQ(mediation, 0);
    EXPECT_EQ(bridge, 1);
    ThreadedCallback::ImplementRewardCallBack();
    EXPECT_EQ(mediation, 1);
    EXPECT_EQ(bridge, 1);
}

}  // namespace

#include "ads/base_ads_manager.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/task/main_thread_queue.h"
#include "platform/mediation_sdk.h"

namespace {

// Plays one frame by hand. Start comes before update so that a new component is ready for its
// first update, and destroys come last so that an object removed during the frame is gone when
// this returns.
void Frame() {
    engine::Time::BeginFrame(1.0 / 60);
    engine::World::RunStart();
    engine::World::RunUpdate();
    engine::MainThreadQueue::Drain();
    engine::World::ProcessDestroys();
}

TEST_F(ThreadedCallbackTest, TheManagerComponentDrainsOncePerFrameAndStaysSingle) {
    int ran = 0;
    ThreadedCallbackManager::AddCallback([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 0) << "no component yet: the callback waits";
    ThreadedCallbackManager& manager = ThreadedCallbackManager::EnsureInstance();
    EXPECT_EQ(&ThreadedCallbackManager::EnsureInstance(), &manager);
    // A scene that holds a second copy: it removes its own object.
    engine::GameObject& copy = engine::GameObject::Create("SceneCopy");
    copy.AddComponent<ThreadedCallbackManager>();
    // The Ref can still be asked after the object is destroyed; the plain reference could not.
    engine::Ref<engine::GameObject> copyRef(copy);
    Frame();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE((copyRef.Get() != nullptr));
    EXPECT_EQ(ThreadedCallbackManager::Instance(), &manager);
    // The outer callback takes ran from 1 to 2 in the next frame. The inner one is added during
    // that drain and brings it to 3 a frame later.
    ThreadedCallbackManager::AddCallback([&] {
        ++ran;
        ThreadedCallbackManager::AddCallback([&] { ++ran; });
    });
    Frame();
    EXPECT_EQ(ran, 2);
    Frame();
    EXPECT_EQ(ran, 3);
    engine::World::Clear();
    EXPECT_EQ(ThreadedCallbackManager::Instance(), nullptr);
}

// Work of every source handed over by threads runs at the frame's one drain in the order
// it was posted: the two reward queues and the mediation SDK's own posts interleave.
TEST_F(ThreadedCallbackTest, EverySourceRunsInPostingOrderAtTheFramesOneDrain) {
    engine::test::HeadlessEngine eng;
    ThreadedCallbackManager::EnsureInstance();
    EXPECT_FALSE(BaseAdsManager::INSTANCE->RewardedAdsIsReady());  // makes the do-nothing manager
    platform::MediationSdk::EnsureDriver();
    std::vector<std::string> order;
    std::thread sdk([&] {
        ThreadedCallback::AddCallback([&] { order.push_back("mediation reward"); });
        ThreadedCallbackManager::AddCallback([&] { order.push_back("bridge reward"); });
        platform::MediationSdk::PostToMain([&] { order.push_back("sdk event"); });
        ThreadedCallback::AddCallback([&] { order.push_back("second mediation reward"); });
    });
    sdk.join();
    EXPECT_TRUE(order.empty());
    eng.Step();
    // Draining one queue after the other would put both mediation rewards first. This result needs
    // one posting order shared by all sources.
    EXPECT_EQ(order,
              (std::vector<std::string>{"mediation reward", "bridge reward", "sdk event", "second mediation reward"}));
    platform::MediationSdk::Reset();
    BaseAdsManager::ResetForTests();
}

}  // namespace

