/*
 * Tests a mailbox that carries calls from any thread to the main one. SimpleSendBox queues a
 * letter under an id, and SimpleMailManager::Update, or the frame's drain while the pump is open,
 * hands it to the handler that SimpleMail holds for that id. The argument types form the kind, and
 * each kind has its own handlers. All of these are process-wide singletons, so handlers and
 * letters outlive a test unless they are cleared.
 */
#include "ads/native/simple_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/task/main_thread_queue.h"

namespace {

struct LettersTest : ::testing::Test {
    void TearDown() override {
        // Handlers capture locals of the test body, which are gone by now, so they must be removed
        // before the Update below; otherwise a leftover letter would call into dead variables. A
        // new test that uses another id or kind has to extend these lists.
        for (const char* id : {"a", "b", "t", "again", "late"}) {
            SimpleMail<>::Instance().Remove(id);
            SimpleMail<int>::Instance().Remove(id);
            SimpleMail<std::string, int>::Instance().Remove(id);
            SimpleMail<int, int, int>::Instance().Remove(id);
        }
        SimpleMailManager::Instance().Update();  // drops what is left
    }
};

TEST_F(LettersTest, LettersFromTwoThreadsArriveInTheNextPumpEachKindInPushOrder) {
    std::vector<int> ints;
    std::vector<std::string> pairs;
    // The vectors need no lock: the threads only queue, and the handlers run on the test's thread
    // inside Update.
    SimpleMail<int>::Instance().Register("t", [&](int v) { ints.push_back(v); });
    SimpleMail<std::string, int>::Instance().Register("t", [&](std::string s, int v) { pairs.push_back(s + std::to_string(v)); });
    std::thread first([] {
        for (int i = 0; i < 500; ++i) SimpleSendBox<int>::Instance().Push("t", i);
    });
    std::thread second([] {
        for (int i = 0; i < 500; ++i) SimpleSendBox<std::string, int>::Instance().Push("t", "p", i);
    });
    first.join();
    second.join();
    EXPECT_TRUE(ints.empty()) << "nothing is delivered between pumps";
    SimpleMailManager::Instance().Update();
    ASSERT_EQ(ints.size(), 500u);
    ASSERT_EQ(pairs.size(), 500u);
    // Only the order within each kind is checked, since the two threads may interleave in any way.
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(ints[i], i);
        EXPECT_EQ(pairs[i], "p" + std::to_string(i));
    }
}

TEST_F(LettersTest, APumpHandlesOnlyTheLettersQueuedWhenItStarts) {
    int handled = 0;
    SimpleMail<int>::Instance().Register("again", [&](int v) {
        ++handled;
        // The first Update handles 0 and queues 1, and the second handles 1 and queues 2. Each
        // counts one letter, because a letter pushed during a pump waits for the next.
        SimpleSendBox<int>::Instance().Push("again", v + 1);  // would spin a draining pump forever
    });
    SimpleSendBox<int>::Instance().Push("again", 0);
    SimpleMailManager::Instance().Update();
    EXPECT_EQ(handled, 1);
    SimpleMailManager::Instance().Update();
    EXPECT_EQ(handled, 2);
    // The letter with value 2 is still queued; with its handler gone the next Update drops it.
    SimpleMail<int>::Instance().Remove("again");
}

TEST_F(LettersTest, RegistrationRulesPerKind) {
    engine::ScopedLogCapture log;
    OppoAds::LogManager::Instance().Init();
    std::vector<std::string> seen;
    using Three = SimpleMail<int, int, int>;
    EXPECT_TRUE(Three::Instance().Register("a", [&](int, int, int) { seen.push_back("first"); }));
    // The first handler stays and the second is refused with false and an error, though the
    // attempt is logged like the first one, hence the count of 2.
    EXPECT_FALSE(Three::Instance().Register("a", [&](int, int, int) { seen.push_back("second"); }));
    EXPECT_EQ(log.Sink().Count("register ID: a"), 2u);
    EXPECT_TRUE(log.Contains("DovLogError:Regiseter Failed:a", engine::LogLevel::Error));
    // Execute calls the handler at once, with no letter and no pump.
    Three::Instance().Execute("a", 1, 2, 3);
    EXPECT_EQ(seen, std::vector<std::string>{"first"});

    // The same id in another kind is another handler.
    SimpleMail<>::Instance().Register("a", [&] { seen.push_back("plain"); });
    SimpleSendBox<>::Instance().Push("a");
    SimpleMailManager::Instance().Update();
    EXPECT_EQ(seen.back(), "plain");

    // Unknown ids are dropped with the kind's message; a later registration does not bring them back.
    log.Clear();
    SimpleSendBox<int>::Instance().Push("late", 5);
    SimpleSendBox<>::Instance().Push("late");
    SimpleMailManager::Instance().Update();
    // Two letters were dropped but this line appears once, because the other kind reports its
    // unknown id with a different message.
    EXPECT_EQ(log.Sink().Count("DovLogError:not have this key:late"), 1u);
    EXPECT_TRUE(log.Contains("id:late", engine::LogLevel::Info));
    int late = 0;
    SimpleMail<int>::Instance().Register("late", [&](int) { ++late; });
    SimpleMailManager::Instance().Update();
    EXPECT_EQ(late, 0);
    // Removing an id that was never registered must pass without harm.
    SimpleMail<>::Instance().Remove("never-registered");
    OppoAds::LogManager::ResetForTests();
}

TEST_F(LettersTest, AThrowingHandlerDoesNotStopThePump) {
    engine::ScopedLogCapture log;
    int after = 0;
    SimpleMail<int>::Instance().Register("a", [](int) { throw std::runtime_error("boom"); });
    SimpleMail<int>::Instance().Register("b", [&](int) { ++after; });
    SimpleSendBox<int>::Instance().Push("a", 1);
    SimpleSendBox<int>::Instance().Push("b", 2);
    SimpleMailManager::Instance().Update();
    // The letter to "b" sits behind the throwing one in the same pump, so it arrives only if the
    // exception is caught per letter.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
}

// The frame's drain hands letters of every kind over in push order, and only while the
// start-up component keeps the pump open.
TEST_F(LettersTest, TheFrameDrainHandsEveryKindOverInPushOrderWhileThePumpIsOpen) {
    std::vector<std::string> seen;
    SimpleMail<>::Instance().Register("a", [&] { seen.push_back("plain"); });
    SimpleMail<int>::Instance().Register("a", [&](int v) { seen.push_back("int " + std::to_string(v)); });
    std::thread sdk([] {
        SimpleSendBox<int>::Instance().Push("a", 1);
        SimpleSendBox<>::Instance().Push("a");
        SimpleSendBox<int>::Instance().Push("a", 2);
    });
    // Joining first makes sure all three letters are queued, in a known order, before anything
    // drains.
    sdk.join();
    engine::MainThreadQueue::Drain();
    EXPECT_TRUE(seen.empty()) << "no start-up component: letters wait";
    bool open = true;
    // The function is asked again at each drain, so changing the local flag opens or closes the
    // pump without setting it anew.
    SimpleMailManager::Instance().SetPump([&] { return open; });
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"int 1", "plain", "int 2"}));
    open = false;
    SimpleSendBox<>::Instance().Push("a");
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(seen.size(), 3u);
    // The pump function refers to a local flag, so it must be taken out before the test returns.
    SimpleMailManager::Instance().SetPump(nullptr);
}

}  // namespace

