/*
 * Exercises callback lists while listeners, owners, handles and the list itself come and go, often
 * in the middle of a call. Add returns an id for Remove, an owner passed to Add ties the listener
 * to that object's life, and Subscribe returns a handle that removes its listener when it goes.
 * Invoke runs listeners in the order they were added, and the tests record that order to see who
 * was skipped. By default a removal takes effect within the running call; a NextCall list delays
 * it.
 */
#include "engine/base/listeners.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::kNoListener;
using engine::ListenerId;
using engine::Listeners;
using engine::Subscription;

struct Owner : engine::Object {};

TEST(ListenersTest, AListenerWhoseOwnerIsGoneIsNeverCalledAndLeaves) {
    Listeners<int> list;
    std::vector<std::string> heard;
    auto owner = std::make_unique<Owner>();
    list.Add(*owner, [&](int v) { heard.push_back("owned " + std::to_string(v)); });
    list.Add([&](int v) { heard.push_back("free " + std::to_string(v)); });
    list.Invoke(1);
    owner.reset();
    // A new object may take the freed slot: the listener still belongs to the old one.
    Owner reuse;
    // The dead owner's listener is already left out of the count, before another Invoke has run.
    EXPECT_EQ(list.Count(), 1u);
    list.Invoke(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"owned 1", "free 1", "free 2"}));
}

TEST(ListenersTest, AnOwnerEndedByAnEarlierListenerIsSkippedInTheSameCall) {
    Listeners<> list;
    auto owner = std::make_unique<Owner>();
    int late = 0;
    // The owner dies after Invoke has begun, so a check made once at the start would miss it; the
    // owner has to be checked just before its listener runs.
    list.Add([&] { owner.reset(); });
    list.Add(*owner, [&] { ++late; });
    list.Invoke();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(ListenersTest, RemovingDuringACallSkipsTheRemovedAndKeepsTheRest) {
    Listeners<> list;
    std::vector<int> order;
    ListenerId second = kNoListener;
    ListenerId first = kNoListener;
    // Both ids are captured by reference because they are assigned only after Add returns. The
    // listener also removes itself while it is running.
    first = list.Add([&] {
        order.push_back(1);
        EXPECT_TRUE(list.Remove(first));
        EXPECT_TRUE(list.Remove(second));
    });
    second = list.Add([&] { order.push_back(2); });
    list.Add([&] { order.push_back(3); });
    list.Invoke();
    list.Invoke();
    // The first call gives 1 and 3, as 2 is removed before its turn; the second call gives only 3.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 3}));
    EXPECT_FALSE(list.Remove(second)) << "already gone";
}

// Controls rewire themselves in their own click: there the listeners of that click all run,
// but one whose owner or handle has gone meanwhile still never does.
TEST(ListenersTest, InANextCallListRemovalsDuringACallWaitForTheNextCall) {
    Listeners<> list(engine::ListenerRemoval::NextCall);
    std::vector<int> order;
    auto owner = std::make_unique<Owner>();
    Subscription held;
    list.Add([&] {
        order.push_back(1);
        // Clear empties the list for later calls, yet 2 and 3 still run in this one. The listeners
        // adding -1 and -2 do not, because their owner and handle are gone. The listener adding 4
        // joins after Clear, so it is the only one left for the second call.
        list.Clear();
        owner.reset();
        held.Reset();
        list.Add([&] { order.push_back(4); });
    });
    list.Add([&] { order.push_back(2); });
    list.Add(*owner, [&] { order.push_back(-1); });
    held = list.Subscribe([&] { order.push_back(-2); });
    list.Add([&] { order.push_back(3); });
    list.Invoke();
    list.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ListenersTest, AddingDuringACallRunsFromTheNextCall) {
    Listeners<> list;
    std::vector<int> order;
    list.Add([&] {
        order.push_back(1);
        list.Add([&] { order.push_back(2); });
    });
    list.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1}));
    list.Invoke();
    // The second call runs 1 and the listener added by the first call. It also adds another one,
    // which has to wait for a third call.
    EXPECT_EQ(order, (std::vector<int>{1, 1, 2}));
}

TEST(ListenersTest, AListDestroyedByItsListenerSkipsTheRest) {
    auto list = std::make_unique<Listeners<>>();
    int after = 0;
    // This destroys the list, and the running listener with it, while Invoke is still on the
    // stack. Invoke must notice that before it touches its members again.
    list->Add([&] { list.reset(); });
    list->Add([&] { ++after; });
    list->Invoke();
    EXPECT_EQ(after, 0);
}

TEST(ListenersTest, TheEmptyIdIsNeverHandedOutAndIdsAreUniqueAcrossLists) {
    Listeners<> a;
    Listeners<int> b;
    EXPECT_EQ(a.Add({}), kNoListener) << "an empty function adds nothing";
    EXPECT_EQ(a.Count(), 0u);
    const ListenerId inA = a.Add([] {});
    const ListenerId inB = b.Add([](int) {});
    EXPECT_NE(inA, kNoListener);
    EXPECT_NE(inA, inB);
    EXPECT_FALSE(a.Remove(kNoListener));
    // Ids are unique across lists, even those with different argument types, so an id used on the
    // wrong list cannot hit a stranger's listener.
    EXPECT_FALSE(b.Remove(inA)) << "another list's id removes nothing";
    EXPECT_EQ(b.Count(), 1u);
    // A list made anew (the event hub after a scene switch) never reuses an old id.
    Listeners<> again;
    EXPECT_FALSE(again.Remove(inA));
    EXPECT_NE(again.Add([] {}), inA);
}

TEST(ListenersTest, ASubscriptionRemovesItsListenerWhenItGoesEvenAfterTheList) {
    int heard = 0;
    // Declared outside the block so that a handle can outlive the list it came from.
    std::optional<Subscription> kept;
    {
        Listeners<> list;
        Subscription sub = list.Subscribe([&] { ++heard; });
        EXPECT_TRUE(sub.Active());
        list.Invoke();
        // After the move, sub no longer controls the listener, so its own end removes nothing.
        kept.emplace(std::move(sub));
        EXPECT_TRUE(kept->Active()) << "a moved handle keeps the listener";
        list.Invoke();
        kept.reset();
        list.Invoke();
        EXPECT_EQ(list.Count(), 0u);
        kept.emplace(list.Subscribe([&] { ++heard; }));
    }
    EXPECT_FALSE(kept->Active()) << "the list has gone first";
    // Releasing a handle whose list is gone must do nothing. The total of 2 comes from the two
    // calls made while the first handle was active.
    kept.reset();
    EXPECT_EQ(heard, 2);
}

}  // namespace
