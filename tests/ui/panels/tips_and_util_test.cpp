/*
 * Exercises toasts and the confirm panel, the scene switches, and helpers for levels, angles,
 * dates and lists. The tip tests show a toast below a parent object, step a headless engine and
 * look at what is still showing. The switch tests first leave state behind (a listener, a queued
 * panel, battle flags, a running tween), then run one switch per table row; a fake daily-task
 * cache records how far the reset had got when its own turn came. The angle, date and list tests
 * need no fixture.
 */
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/constant.h"
#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "tests/core/fake_services.h"
#include "tests/ui/panels/panels_test_support.h"
#include "ui/tip_manager.h"
#include "ui/util.h"

namespace panels_test {
namespace {

using Common::TipManager;
using Common::Util;

class TipTest : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        TipManager::RegisterDefaultTemplates();
        parent = &engine::GameObject::Create("Parent");
        // The manager is one shared instance, so entries left by an earlier test would carry over
        // into this one.
        TipManager::Instance().tipTextDic.clear();
    }
    // A toast is counted as a child of parent, so a test must not put other objects below it.
    int Toasts() const { return parent->GetTransform().ChildCount(); }
    engine::GameObject* parent = nullptr;
};

TEST_F(TipTest, SameTextWithinTheDurationShowsOnce) {
    TipManager& tips = TipManager::Instance();
    tips.ShowTip("No ad", parent);
    eng.StepMs(1000);
    // At 1000 ms the first toast is still inside its 2 s, so the same text adds no second one.
    tips.ShowTip("No ad", parent);
    eng.Step();
    EXPECT_EQ(Toasts(), 1);
    eng.StepMs(1100);  // the first one's 2 s are over
    eng.Step();
    EXPECT_EQ(Toasts(), 0);
    tips.ShowTip("No ad", parent);
    eng.Step();
    EXPECT_EQ(Toasts(), 1);
}

TEST_F(TipTest, DifferentTextsShowTogetherEachOnItsOwnTimer) {
    TipManager& tips = TipManager::Instance();
    tips.ShowTip("one", parent);
    eng.StepMs(1000);
    tips.ShowTip("two", parent);
    eng.Step();
    EXPECT_EQ(Toasts(), 2);
    // "one" is now past 2100 ms and gone, while "two", shown about 1000 ms later, is only some
    // 1100 ms old.
    eng.StepMs(1100);
    eng.Step();
    EXPECT_FALSE(tips.IsShowing("one"));
    EXPECT_TRUE(tips.IsShowing("two"));
    eng.StepMs(1000);
    EXPECT_FALSE(tips.IsShowing("two"));
}

TEST_F(TipTest, WaitToastGoesWhenItsTaskEndsEvenPastTheDuration) {
    engine::TaskCompletionSource<> work;
    engine::Task<> shown = TipManager::Instance().ShowWaitTip("Wait...", parent, work.GetTask());
    // 3000 ms is beyond the 2 s of a plain toast, so a toast on a timer would be gone by now; this
    // one has to wait for work.
    eng.StepMs(3000);
    EXPECT_TRUE(TipManager::Instance().IsShowing("Wait..."));
    work.TrySetResult();
    eng.Step(2);
    EXPECT_FALSE(TipManager::Instance().IsShowing("Wait..."));
    EXPECT_TRUE(shown.IsCompletedSuccessfully());
}

TEST_F(TipTest, WaitToastOfAFailingTaskIsRemovedAndTheFailurePasses) {
    engine::TaskCompletionSource<> work;
    engine::Task<> shown = TipManager::Instance().ShowWaitTip("Wait...", parent, work.GetTask());
    work.TrySetException(std::make_exception_ptr(std::runtime_error("upload failed")));
    eng.Step(2);
    EXPECT_FALSE(TipManager::Instance().IsShowing("Wait..."));
    EXPECT_TRUE(shown.IsFaulted());
    // Result() rethrows the stored exception, so the caller that awaits the tip learns why its own
    // task failed.
    EXPECT_THROW(shown.Result(), std::runtime_error);
    // The text is free again.
    TipManager::Instance().ShowTip("Wait...", parent);
    EXPECT_TRUE(TipManager::Instance().IsShowing("Wait..."));
}

// The second confirm replaces the unanswered first one. Cancel leaves both counters at 0;
// confirming the third raises second to 1 while first stays 0, so a replaced callback is not kept.
TEST_F(TipTest, ConfirmRunsOnlyTheLatestCallbackAndCancelRunsNone) {
    int first = 0, second = 0;
    TipManager& tips = TipManager::Instance();
    tips.ShowSecondaryConfirm("Sure?", parent, nullptr, [&] { ++first; });
    eng.Step();
    tips.ShowSecondaryConfirm("Really?", parent, nullptr, [&] { ++second; });
    eng.Step();
    // This pointer is used again after the third call, so the panel must be hidden and reused, not
    // rebuilt for each question.
    auto* panel = tips.tipPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShown());
    panel->cancelBtn->Click();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(first + second, 0);
    tips.ShowSecondaryConfirm("Again?", parent, nullptr, [&] { ++second; });
    eng.Step();
    panel->confirmBtn->Click();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The scene switches: what is reset, in which order, and when an interstitial is asked for.
class SwitchTest : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        ads.emplace(fakeAds);
        // Level 5 is the first at which leaving a battle may ask for an interstitial; the table
        // has rows at 5 and at 4.
        fakeAds.adStartLevel = 5;
        taskCache.onClear = [this] {
            // Observe what the earlier steps already cleared.
            listenersAtTaskClear = Common::EventCenter::ListenerCount(Common::EventType::PlayEnd);
            queueAtTaskClear = Common::PanelManager::Instance().QueuedCount();
        };
        tasks.emplace(taskCache);
        Common::EventCenter::AddEventListener(Common::EventType::PlayEnd, [] {});
        auto& go = engine::GameObject::Create("Waiting");
        // Made inactive before the component is added, so the panel does not wake here. It is then
        // written straight into sortedList to give the queue one entry to lose.
        go.SetActive(false);
        auto& panel = go.AddComponent<Common::Panel>();
        Common::PanelManager::Instance().sortedList[2] = &panel;
        // These differ from the values TearDown puts back, so a reset by the switch can be seen.
        Common::Global::BattleData::GameMode = Common::GameMode::CollectCoins;
        Common::Global::BattleData::freeBomb = true;
        Common::Global::BattleData::addBall = true;
    }
    // The queue and BattleData are static state that outlives the fixture. The fakes are withdrawn
    // first, and the queue is emptied before the base fixture goes, as it refers to a panel of
    // this test.
    void TearDown() override {
        tasks.reset();
        ads.reset();
        Common::PanelManager::Instance().Clear();
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        Common::Global::BattleData::freeBomb = Common::Global::BattleData::addBall = false;
        PanelsFixture::TearDown();
    }
    struct TaskCache final : Common::IDailyTaskCache {
        std::function<void()> onClear;
        // Calling an empty std::function throws, so SetUp assigns onClear before it registers the
        // cache.
        void Clear() override { onClear(); }
    };
    testing_support::FakeAdService fakeAds;
    TaskCache taskCache;
    // Optional, so that SetUp decides when the fakes are registered and TearDown when they are
    // withdrawn.
    std::optional<Common::Services::Scope<Common::IAdService>> ads;
    std::optional<Common::Services::Scope<Common::IDailyTaskCache>> tasks;
    // 99 matches no expected count, so a switch that never clears the task cache fails instead of
    // passing by chance.
    size_t listenersAtTaskClear = 99;
    size_t queueAtTaskClear = 99;
};

struct SwitchCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*run)();
    int levelId;
    const char* scene;
    int interstitials;
    size_t queueAtTaskClear;  // 0: the queue went before the task cache
    // False means that the game mode and the bomb flag must survive the switch unchanged.
    bool resetsBattleData;
};

// Leaving a battle at level 5 asks for one interstitial, at level 4 for none, and coming from the
// menu at level 9 for none. LoadBattle reaches the task cache with the panel still queued (1),
// whereas LoadMain and LoadNextLevel have emptied the queue by then (0).
const SwitchCase kSwitchCases[] = {
    {"menu from the menu", [] { Util::LoadMain(false); }, 9, "Main", 0, 0, false},
    {"menu from a battle at the start level", [] { Util::LoadMain(true); }, 5, "Main", 1, 0, true},
    {"menu from a battle one below", [] { Util::LoadMain(true); }, 4, "Main", 0, 0, true},
    {"retry from a battle", [] { Util::LoadBattle(true); }, 6, "Battle", 1, 1, false},
    {"battle from the menu", [] { Util::LoadBattle(false); }, 6, "Battle", 0, 1, false},
    {"next level (cheat)", [] { Util::LoadNextLevel(); }, 8, "Battle", 0, 0, false},
};

class SwitchCaseTest : public SwitchTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchCaseTest, ResetsInOrderAndGatesTheInterstitial) {
    const SwitchCase& c = GetParam();
    Common::Global::BattleData::levelId = c.levelId;
    // The tween lasts 5 s and no frame runs before the check, so it can be inactive only because
    // the switch killed it.
    auto tween = engine::Tween::Value(0.f, 1.f, 5.f, [](float) {});
    c.run();
    EXPECT_FALSE(tween.IsActive()) << c.name;
    EXPECT_EQ(listenersAtTaskClear, 0u) << c.name;
    EXPECT_EQ(queueAtTaskClear, c.queueAtTaskClear) << c.name;
    // Whatever the order, the queue is empty at the end, even in the rows that still had one entry
    // at the task clear.
    EXPECT_EQ(Common::PanelManager::Instance().QueuedCount(), 0u) << c.name;
    EXPECT_EQ(fakeAds.interstitials, c.interstitials) << c.name;
    EXPECT_EQ(Common::Global::BattleData::GameMode, c.resetsBattleData ? Common::GameMode::Normal : Common::GameMode::CollectCoins) << c.name;
    EXPECT_EQ(Common::Global::BattleData::freeBomb, !c.resetsBattleData) << c.name;
    eng.Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.scene) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Switches, SwitchCaseTest, ::testing::ValuesIn(kSwitchCases));

using UtilLevels = PanelsFixture;

TEST_F(UtilLevels, NextLevelAndCurrentLevelClamp) {
    struct Case { int from; int next; };
    // Levels run from 1 to 5500. One more than -7 would be -6 and comes out as 1; 5500 stays; 41
    // simply becomes 42.
    for (Case c : {Case{5500, 5500}, Case{0, 1}, Case{-7, 1}, Case{41, 42}}) {
        Common::Global::BattleData::levelId = c.from;
        Util::LoadNextLevel();
        EXPECT_EQ(Common::Global::BattleData::levelId, c.next) << c.from;
    }
    // The saved level is clamped to the same range but not advanced: 6000 gives 5500 and 17 stays
    // 17.
    for (auto [saved, expected] : {std::pair{0, 1}, std::pair{6000, 5500}, std::pair{17, 17}}) {
        Common::Global::Config::save.curLevelId = saved;
        EXPECT_EQ(Util::GetCurrentLevelId(), expected);
    }
    Common::Global::BattleData::levelId = 0;
}

TEST(UtilAngles, SignedAngleAgainstTheAxis) {
    struct Case { engine::Vec2 dir; bool horizontal; float degrees; };
    // With horizontal false the angle is taken from straight up, positive towards the left: (-1,1)
    // gives 45 and (1,1) gives -45. With true it is taken from the right, so (1,1) gives 45.
    // Straight down is -180, not 180, and the zero vector gives -90.
    const Case cases[] = {
        {{0, 1}, false, 0.f},     {{-1, 1}, false, 45.f},  {{1, 1}, false, -45.f},
        {{0, -1}, false, -180.f}, {{0, 0}, false, -90.f},  {{1, 1}, true, 45.f},
        {{1, -1}, true, -45.f},   {{0, 3}, false, 0.f},
        // A nearly parallel direction whose unit vector rounds past 1 must not give NaN.
        {{1e-7f, 1.f}, false, 0.f},
    };
    for (const Case& c : cases) {
        float a = Util::GetAngleByVector(c.dir, c.horizontal);
        // NaN fails this check, because no comparison with it holds. The true angle of the {1e-7,
        // 1} row is about 6e-6 degrees, well inside the tolerance.
        EXPECT_NEAR(a, c.degrees, 1e-3f) << c.dir.x << "," << c.dir.y;
    }
}

TEST(UtilDates, OneDayAndCountdownUseWholeIntervals) {
    auto d = [](int day, int h, int m) { return *engine::DateTime::TryCreate(2026, 5, day, h, m); };
    // Two minutes apart but on different dates; the next pair is almost 24 hours apart on one
    // date. The date counts, not the time elapsed.
    EXPECT_FALSE(Util::IsOneDay(d(3, 23, 59), d(4, 0, 1)));
    EXPECT_TRUE(Util::IsOneDay(d(3, 0, 0), d(3, 23, 59)));
    const engine::DateTime now = engine::WallClock::Now();
    // The second argument is a length in seconds from the given start: a start 10 s ago with a
    // length of 5 is over, a start still to come is not.
    EXPECT_TRUE(Util::IsCountdownOver(now - engine::TimeSpan::FromSeconds(10), 5));
    EXPECT_FALSE(Util::IsCountdownOver(now + engine::TimeSpan::FromSeconds(100), 5));
    // 300 days of seconds overflow 32-bit tick arithmetic.
    EXPECT_FALSE(Util::IsCountdownOver(now - engine::TimeSpan::FromDays(299), 300 * 86400));
    // 300 * 86400 is 25,920,000, which fits an int, but even in milliseconds it would be about
    // 2.6e10 and past 32 bits.
    EXPECT_TRUE(Util::IsCountdownOver(now - engine::TimeSpan::FromDays(301), 300 * 86400));
}

TEST(UtilLists, DistinctExclusiveAndShuffle) {
    std::vector<char> list{'a', 'b', 'a', 'c', 'b'};
    // The first occurrence of a value is kept, in its original order.
    EXPECT_EQ(Extensions::ListExtensions::Distinct(list), (std::vector<char>{'a', 'b', 'c'}));
    std::vector<char> items{'a', 'b', 'c', 'd'};
    const std::vector<char>* same = &items;
    // Exclusive edits the vector it is given and keeps the order of what remains.
    Extensions::ListExtensions::Exclusive(items, std::unordered_set<char>{'b', 'd'});
    EXPECT_EQ(items, (std::vector<char>{'a', 'c'}));
    EXPECT_EQ(same, &items);

    engine::Random::Seed(7);
    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8};
    Util::Shuffle(a);
    engine::Random::Seed(7);
    std::vector<int> b{1, 2, 3, 4, 5, 6, 7, 8};
    Util::Shuffle(b);
    EXPECT_EQ(a, b);  // one seeded generator: the same seed gives the same order
    // Sorting a copy back to 1..8 shows that the shuffle neither lost nor repeated an element.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> one{9};
    Util::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{9});
}

}  // namespace
}  // namespace panels_test
