/*
 * Checks the event hub, which keeps a chain of listeners for each event type and runs it in the
 * order of registration. Registering returns a token that is later used for removal, and a token
 * of 0 means the listener was refused. Many of the tests change or disturb a chain while it runs:
 * by nested broadcasts, by adding or removing listeners, by clearing the hub, by throwing or by
 * destroying an owner. Listeners mostly append a name to a shared list, which the test then
 * compares with the expected order.
 */
#include "core/event_center.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "tests/support/test_world.h"

namespace {

using Common::EventCenter;
using Common::EventType;

class EventCenterTest : public test_world::WorldTest {
protected:
    // Names of the listeners in the order they ran. Lambdas capture it by reference through the
    // fixture.
    std::vector<std::string> calls;
};

TEST_F(EventCenterTest, NestedBroadcastOfTheSameEventIsDropped) {
    engine::ScopedLogCapture log;
    EventCenter::AddEventListener(EventType::PlayEnd, [&] {
        calls.push_back("a");
        // PlayEnd is already running at this point, so the call is dropped with a log message. If
        // it ran, this listener would call itself without end.
        EventCenter::Broadcast(EventType::PlayEnd);
    });
    EventCenter::AddEventListener(EventType::PlayEnd, [&] { calls.push_back("b"); });
    EventCenter::Broadcast(EventType::PlayEnd);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Contains("Event PlayEnd busy!"));
    EXPECT_FALSE(EventCenter::IsBusy(EventType::PlayEnd));
}

TEST_F(EventCenterTest, DifferentEventsNest) {
    EventCenter::AddEventListener(EventType::LevelWin, [&] {
        calls.push_back("win");
        // The busy mark belongs to one event type, so a different event goes through and runs its
        // chain inside this listener.
        EventCenter::Broadcast(EventType::PlayEnd);
    });
    EventCenter::AddEventListener(EventType::PlayEnd, [&] { calls.push_back("end"); });
    EventCenter::TriggerEvent(EventType::LevelWin);
    EXPECT_EQ(calls, (std::vector<std::string>{"win", "end"}));
}

TEST_F(EventCenterTest, ArgumentTypesMustMatchTheChain) {
    engine::ScopedLogCapture log;
    std::vector<int> got;
    // The first listener fixes the argument type of the chain, here int.
    EXPECT_NE(EventCenter::AddEventListener<int>(EventType::UpdateCoin, [&](const int& v) { got.push_back(v); }), 0u);
    // A listener without an argument does not fit the int chain, so it gets token 0 and is not
    // added. The count of 1 at the end confirms this.
    EXPECT_EQ(EventCenter::AddEventListener(EventType::UpdateCoin, [&] { calls.push_back("x"); }), 0u);
    EXPECT_TRUE(log.Contains("UpdateCoin", engine::LogLevel::Error));

    EventCenter::Broadcast(EventType::UpdateCoin, 1700);
    EventCenter::Broadcast(EventType::UpdateCoin);           // wrong form: nothing runs
    EventCenter::Broadcast(EventType::UpdateCoin, 1.5);      // wrong type: nothing runs
    EXPECT_EQ(got, std::vector<int>{1700});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(EventCenter::ListenerCount(EventType::UpdateCoin), 1u);
}

TEST_F(EventCenterTest, RemovalByTokenAndTheLastRemovalDropsTheKey) {
    int runs = 0;
    auto listener = [&] { ++runs; };
    auto first = EventCenter::AddEventListener(EventType::ChargeEnergy, listener);
    // The same callable is registered twice under two tokens. The first broadcast gives 2 runs,
    // and after one removal the next adds a single run, making 3.
    auto second = EventCenter::AddEventListener(EventType::ChargeEnergy, listener);
    EventCenter::Broadcast(EventType::ChargeEnergy);
    EXPECT_EQ(runs, 2);

    EventCenter::RemoveListener(EventType::ChargeEnergy, first);
    EventCenter::Broadcast(EventType::ChargeEnergy);
    EXPECT_EQ(runs, 3);

    engine::ScopedLogCapture log;
    EventCenter::RemoveListener(EventType::ChargeEnergy, second);
    EXPECT_EQ(EventCenter::ListenerCount(EventType::ChargeEnergy), 0u);
    EventCenter::RemoveListener(EventType::ChargeEnergy, second);  // key gone: nothing, no log
    EventCenter::RemoveListener(EventType::TurnEnd, 12345);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    // A type switch is possible once the chain is gone.
    EXPECT_NE(EventCenter::AddEventListener<int>(EventType::ChargeEnergy, [](const int&) {}), 0u);
}

TEST_F(EventCenterTest, ClearDropsListenersAndLeavesNoBusyMark) {
    EventCenter::AddEventListener(EventType::LevelRetry, [&] { calls.push_back("retry"); });
    EventCenter::Clear();
    // Nothing is registered any more, and a broadcast without listeners must not leave the event
    // marked as busy.
    EventCenter::Broadcast(EventType::LevelRetry);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(EventCenter::IsBusy(EventType::LevelRetry));
}

TEST_F(EventCenterTest, ListenersChangingTheChainDuringABroadcast) {
    // Filled in only after the first listener is registered. The capture is by reference, so that
    // listener sees the real token when it runs.
    engine::ListenerId late = engine::kNoListener;
    EventCenter::AddEventListener(EventType::PlayEnd, [&] {
        calls.push_back("a");
        EventCenter::RemoveListener(EventType::PlayEnd, late);  // removed before its turn: not called
        // A listener added during a run has to wait for the next broadcast, so the first run
        // records only "a".
        EventCenter::AddEventListener(EventType::PlayEnd, [&] { calls.push_back("added"); });
    });
    late = EventCenter::AddEventListener(EventType::PlayEnd, [&] { calls.push_back("late"); });
    EventCenter::Broadcast(EventType::PlayEnd);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    calls.clear();
    // This run calls "a" and the "added" listener from the first run. It also registers a second
    // "added", which again has to wait, so the name appears once.
    EventCenter::Broadcast(EventType::PlayEnd);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "added"}));
}

TEST_F(EventCenterTest, AListenerClearingTheHubStopsTheRest) {
    EventCenter::AddEventListener(EventType::LevelWin, [&] {
        calls.push_back("a");
        // The broadcast must stop here although "b" was registered before it began, so the hub
        // cannot simply finish a chain it has already started.
        EventCenter::Clear();  // a scene switch from inside a listener
    });
    EventCenter::AddEventListener(EventType::LevelWin, [&] { calls.push_back("b"); });
    EventCenter::Broadcast(EventType::LevelWin);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventCenterTest, AThrowingListenerIsLoggedAndTheRestStillRun) {
    engine::ScopedLogCapture log;
    EventCenter::AddEventListener(EventType::LevelContinue, [] { throw std::runtime_error("boom"); });
    EventCenter::AddEventListener(EventType::LevelContinue, [&] { calls.push_back("after"); });
    EventCenter::Broadcast(EventType::LevelContinue);
    EXPECT_EQ(calls, std::vector<std::string>{"after"});
    EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
    // The busy mark has to come off even when a listener throws, otherwise the second broadcast
    // below would be dropped as nested.
    EXPECT_FALSE(EventCenter::IsBusy(EventType::LevelContinue));
    EventCenter::Broadcast(EventType::LevelContinue);
    // The throwing listener stays registered and the one behind it runs again, which makes two
    // entries.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventCenterTest, RecordArguments) {
    Common::LevelWinResult seen{};
    EventCenter::AddEventListener<Common::LevelWinResult>(EventType::LevelWin,
                                                          [&](const Common::LevelWinResult& r) { seen = r; });
    // The argument can be a whole struct. Its type has to match the type given at registration, as
    // with int above.
    EventCenter::Broadcast(EventType::LevelWin, Common::LevelWinResult{3, 12000});
    EXPECT_EQ(seen.starCount, 3);
    EXPECT_EQ(seen.scores, 12000);
}



// Listeners bound to an owner never run once the owner is gone, whoever destroyed it.
class OwnedListenerTest : public EventCenterTest {
protected:
    engine::GameObject& Owner(const char* name) { return engine::GameObject::Create(name); }
};

TEST_F(OwnedListenerTest, DestroyedOwnerIsSkippedAndPruned) {
    engine::GameObject& kept = Owner("Kept");
    engine::GameObject& gone = Owner("Gone");
    EventCenter::AddEventListener(EventType::PlayEnd, kept, [&] { calls.push_back("kept"); });
    EventCenter::AddEventListener(EventType::PlayEnd, gone, [&] { calls.push_back("gone"); });
    EventCenter::AddEventListener(EventType::PlayEnd, [&] { calls.push_back("free"); });
    EXPECT_EQ(EventCenter::ListenerCount(EventType::PlayEnd), 3u);

    engine::Destroy(gone);  // marked: already counts as gone
    EventCenter::Broadcast(EventType::PlayEnd);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "free"}));
    // The count falls from 3 to 2 because the broadcast also takes the entry of the destroyed
    // owner out of the chain.
    EXPECT_EQ(EventCenter::ListenerCount(EventType::PlayEnd), 2u);
}

TEST_F(OwnedListenerTest, OwnerDestroyedByAnEarlierListenerOfTheSameRun) {
    engine::GameObject& victim = Owner("Victim");
    // The owner is alive when the broadcast starts and is destroyed by this listener. Checking the
    // owners once at the start would not be enough, so the check has to come just before each
    // call.
    EventCenter::AddEventListener<int>(EventType::UpdateCoin, [&](const int&) {
        calls.push_back("killer");
        engine::Destroy(victim);
    });
    EventCenter::AddEventListener<int>(EventType::UpdateCoin, victim, [&](const int& n) {
        calls.push_back("victim " + std::to_string(n));
    });
    EventCenter::Broadcast(EventType::UpdateCoin, 5);
    EXPECT_EQ(calls, std::vector<std::string>{"killer"});
    // Only the listener without an owner is left after the run.
    EXPECT_EQ(EventCenter::ListenerCount(EventType::UpdateCoin), 1u);
}

TEST_F(OwnedListenerTest, InactiveOwnerFreedAtOnce) {
    engine::GameObject& go = Owner("Item");
    go.SetActive(false);  // created inactive, as an item button can be
    EventCenter::AddEventListener(EventType::NewbieGuideClose, go, [&] { calls.push_back("item"); });
    // Unlike Destroy, this frees the object at once, so go must not be used afterwards. The hub
    // has to recognise the dead owner without reading the object itself.
    engine::DestroyImmediate(go);
    EventCenter::Broadcast(EventType::NewbieGuideClose);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(EventCenter::ListenerCount(EventType::NewbieGuideClose), 0u);
}

}  // namespace
