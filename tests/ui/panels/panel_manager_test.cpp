/*
 * Drives the panel manager over a small UI tree and checks which panels are on screen after each
 * action. The fixture builds one closed panel per tested kind under a root and lets the manager
 * index that root. Calling Show() on a panel is a request: the manager opens it now or keeps it
 * waiting. A table of scripted steps covers the waiting rules, and separate tests cover overlays,
 * lookup, typed panels built from a look, destroyed panels and button wiring.
 */
#include <map>
#include <string>
#include <vector>

#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "tests/ui/panels/panels_test_support.h"

namespace panels_test {
namespace {

using Common::Panel;
using Common::PanelManager;
using Common::PanelType;

// Prepare and Hide act on the panel of the step's kind, and Prepare may leave that panel waiting.
// The other operations change the battle state, the clock or the queue and ignore the kind.
enum class Op { Prepare, Hide, Battle, NoBattle, WonNewLevel, WaitMs, Clear };

struct Step {
    Op op;
    PanelType kind = PanelType::None;
    int ms = 0;
    // The kinds that are popped in after the step, in kind order.
    std::vector<PanelType> shown;
};

struct QueueCase {
    const char* name;
    std::vector<Step> steps;
};

// The TEST_F cases below share this set-up but carry no parameter, so they must not call
// GetParam().
class PanelQueueTest : public PanelsFixture, public ::testing::WithParamInterface<QueueCase> {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        root = &engine::GameObject::Create("UI");
        for (PanelType kind : {PanelType::None, PanelType::DailyBonus, PanelType::LuckyWheel, PanelType::RewardPanel,
                               PanelType::ShopPanel, PanelType::DailyTask}) {
            auto& go = engine::GameObject::Create(Common::PanelTypeName(kind), root);
            go.SetActive(false);
            auto& panel = go.AddComponent<Panel>();
            panel.panelType = kind;
            auto& dim = engine::GameObject::Create("Dim", &go);
            panel.dim = &dim;
            panels[kind] = &panel;
        }
        // Waiting panels and the current one are dropped before the new tree is indexed, so
        // nothing left by an earlier test can hold back the first show. Init comes last because it
        // has to find the finished panels under the root.
        PanelManager::Instance().Clear();
        PanelManager::Instance().currentPanel.Reset();
        PanelManager::Instance().Init(*root);
    }

    std::vector<PanelType> Shown() const {
        std::vector<PanelType> out;
        // The map iterates in kind order, so the expected lists must be written in that order too,
        // whatever order the panels opened in.
        for (const auto& [kind, panel] : panels) {
            if (panel->IsShown()) out.push_back(kind);
        }
        return out;
    }

    engine::GameObject* root = nullptr;
    // Raw pointers that Shown() dereferences: a test that destroys a panel must replace or erase
    // its entry before Shown() runs again.
    std::map<PanelType, Panel*> panels;
};

TEST_P(PanelQueueTest, StepsShowTheExpectedPanels) {
    int index = 0;
    for (const Step& step : GetParam().steps) {
        switch (step.op) {
            case Op::Prepare: panels.at(step.kind)->Show(); break;
            case Op::Hide: panels.at(step.kind)->Hide(); break;
            case Op::Battle: SetBattleRunning(true); break;
            case Op::NoBattle: SetBattleRunning(false); break;
            case Op::WonNewLevel: Common::Global::BattleResult::isPlayAmi = true; break;
            case Op::WaitMs: eng.StepMs(step.ms); break;
            case Op::Clear: PanelManager::Instance().Clear(); break;
        }
        // The whole list is compared, so a panel that opens unasked fails the step just like one
        // that stays closed.
        EXPECT_EQ(Shown(), step.shown) << GetParam().name << ", step " << index;
        ++index;
    }
}

using K = PanelType;
// Each step reads operation, kind, milliseconds, then the panels shown afterwards. In the second
// case ShopPanel asks before DailyTask, yet hiding DailyBonus opens DailyTask: the kind decides,
// not the order of asking. In the delay case 1400 ms is still too early, and 200 more makes 1600,
// past the 1500 ms delay. In the last case the None panel was never shown; hiding it still makes
// the manager open the waiting DailyBonus early, so the delayed opening must then leave ShopPanel
// waiting.
const QueueCase kQueueCases[] = {
    {"the first shows, the next waits for the hide",
     {{Op::Prepare, K::DailyBonus, 0, {K::DailyBonus}},
      {Op::Prepare, K::LuckyWheel, 0, {K::DailyBonus}},
      {Op::Hide, K::DailyBonus, 0, {K::LuckyWheel}}}},
    {"the highest waiting kind shows first",
     {{Op::Prepare, K::DailyBonus, 0, {K::DailyBonus}},
      {Op::Prepare, K::ShopPanel, 0, {K::DailyBonus}},
      {Op::Prepare, K::DailyTask, 0, {K::DailyBonus}},
      {Op::Hide, K::DailyBonus, 0, {K::DailyTask}},
      {Op::Hide, K::DailyTask, 0, {K::ShopPanel}},
      {Op::Hide, K::ShopPanel, 0, {}}}},
    {"a reward panel opens over the current one and the queue stays",
     {{Op::Prepare, K::LuckyWheel, 0, {K::LuckyWheel}},
      {Op::Prepare, K::DailyTask, 0, {K::LuckyWheel}},
      {Op::Prepare, K::RewardPanel, 0, {K::LuckyWheel, K::RewardPanel}},
      {Op::Hide, K::RewardPanel, 0, {K::LuckyWheel}}}},
    {"a None panel opens at once; hiding it shows the next waiting one",
     {{Op::Prepare, K::DailyBonus, 0, {K::DailyBonus}},
      {Op::Prepare, K::LuckyWheel, 0, {K::DailyBonus}},
      {Op::Prepare, K::None, 0, {K::None, K::DailyBonus}},
      {Op::Hide, K::None, 0, {K::DailyBonus, K::LuckyWheel}}}},
    {"held during a battle; the pending panel is only logged when prepared again",
     {{Op::Battle, K::None, 0, {}},
      {Op::Prepare, K::DailyBonus, 0, {}},
      {Op::Prepare, K::DailyBonus, 0, {}},
      {Op::Prepare, K::ShopPanel, 0, {}},
      {Op::Prepare, K::None, 0, {K::None}},
      {Op::Prepare, K::RewardPanel, 0, {K::None, K::RewardPanel}}}},
    {"after a new-level win the highest waiting panel opens 1.5 s later, once",
     {{Op::WonNewLevel, K::None, 0, {}},
      {Op::Prepare, K::DailyBonus, 0, {}},
      {Op::Prepare, K::DailyTask, 0, {}},
      {Op::WaitMs, K::None, 1400, {}},
      {Op::WaitMs, K::None, 200, {K::DailyTask}},
      {Op::Hide, K::DailyTask, 0, {K::DailyBonus}}}},
    {"a queue emptied during the wait shows nothing",
     {{Op::WonNewLevel, K::None, 0, {}},
      {Op::Prepare, K::DailyBonus, 0, {}},
      {Op::Clear, K::None, 0, {}},
      {Op::WaitMs, K::None, 1600, {}}}},
    {"a battle started during the wait holds the queue",
     {{Op::WonNewLevel, K::None, 0, {}},
      {Op::Prepare, K::DailyBonus, 0, {}},
      {Op::Battle, K::None, 0, {}},
      {Op::WaitMs, K::None, 1600, {}}}},
    {"a panel opened during the wait is not covered by the delayed one",
     {{Op::WonNewLevel, K::None, 0, {}},
      {Op::Prepare, K::DailyBonus, 0, {}},
      {Op::Hide, K::None, 0, {K::DailyBonus}},
      {Op::Prepare, K::ShopPanel, 0, {K::DailyBonus}},
      {Op::WaitMs, K::None, 1600, {K::DailyBonus}},
      {Op::Hide, K::DailyBonus, 0, {K::ShopPanel}}}},
};
INSTANTIATE_TEST_SUITE_P(Queue, PanelQueueTest, ::testing::ValuesIn(kQueueCases));

TEST_F(PanelQueueTest, OverlayTogglesTheCurrentPanelsDim) {
    panels[K::LuckyWheel]->Show();
    engine::GameObject* dim = panels[K::LuckyWheel]->dim.Get();
    ASSERT_TRUE(dim->IsActiveSelf());
    panels[K::RewardPanel]->Show();
    // The reward panel lies over the wheel, so the lower dim goes off while both are shown and
    // returns once the upper panel hides. The wheel stays the current panel throughout.
    EXPECT_FALSE(dim->IsActiveSelf());
    panels[K::RewardPanel]->Hide();
    EXPECT_TRUE(dim->IsActiveSelf());
    EXPECT_EQ(PanelManager::Instance().CurrentPanel(), panels[K::LuckyWheel]);
}

TEST_F(PanelQueueTest, FirstPanelOfAKindInHierarchyOrderWins) {
    auto& second = engine::GameObject::Create("SecondBonus", root);
    second.SetActive(false);
    second.AddComponent<Panel>().panelType = K::DailyBonus;
    // Indexes the tree again, now with two panels of the same kind. The new one was created later
    // under the root, so the fixture's panel must still be the one found.
    PanelManager::Instance().Init(*root);
    EXPECT_EQ(PanelManager::Instance().Find(K::DailyBonus), panels[K::DailyBonus]);
}

// Panel kinds declared by their class: kind, look and parameter in one place.
class BonusPanel final : public Common::PanelOf<int> {
public:
    static constexpr PanelType kType = PanelType::DailyBonus;
    static constexpr const char* kLook = "UI/TestBonus";
    // Keeps the parameter so the tests can tell that Init ran and with which value.
    void Init(const int& day) override { shownDay = day; }
    int shownDay = 0;
};
// Takes no parameter. The fixture has no panel of this kind and no test registers its look, so
// showing it has to fail.
class PlantTestPanel final : public Common::PanelOf<void> {
public:
    static constexpr PanelType kType = PanelType::PlantPanel;
    static constexpr const char* kLook = "UI/TestMissingLook";
};

TEST_F(PanelQueueTest, ShowWithParamInitsThenShowsAndRunsOnShow) {
    // The screen holds a typed panel of the kind in place of the plain one.
    engine::DestroyImmediate(panels[K::DailyBonus]->GetGameObject());
    auto& go = engine::GameObject::Create("BonusPanel", root);
    go.SetActive(false);
    auto& bonus = go.AddComponent<BonusPanel>();
    bonus.panelType = K::DailyBonus;
    // The plain panel is gone, so its map entry must point to the replacement before IsShown() is
    // asked.
    panels[K::DailyBonus] = &bonus;
    PanelManager::Instance().Init(*root);

    int shownCalls = 0;
    BonusPanel* shown = PanelManager::Instance().Show<BonusPanel>(5, [&] { ++shownCalls; });
    EXPECT_EQ(shown, &bonus);
    EXPECT_EQ(bonus.shownDay, 5) << "Init gets the parameter before the show";
    EXPECT_TRUE(panels[K::DailyBonus]->IsShown());
    EXPECT_EQ(shownCalls, 1);
    // A kind the screen does not hold, with no look to build it from, shows nothing.
    engine::ScopedLogCapture log;
    EXPECT_EQ(PanelManager::Instance().Show<PlantTestPanel>(), nullptr);
    EXPECT_TRUE(log.Contains("UI/TestMissingLook", engine::LogLevel::Error));
    EXPECT_EQ(Shown(), std::vector<PanelType>{K::DailyBonus});
}

TEST_F(PanelQueueTest, ShowByTypeBuildsThePanelFromItsLookOnce) {
    // The look is a bare object with a Popup child and no panel component, so the BonusPanel
    // returned below has to be added when the panel is built.
    engine::Templates::Register("UI/TestBonus", [](engine::GameObject* parent) -> engine::GameObject& {
        auto& go = engine::GameObject::Create("TestBonus", parent);
        engine::GameObject::Create("Popup", &go);
        return go;
    });
    // With the fixture's panel removed and the tree indexed again, the manager holds no DailyBonus
    // and must build one from the look.
    engine::DestroyImmediate(panels[K::DailyBonus]->GetGameObject());
    panels.erase(K::DailyBonus);
    PanelManager::Instance().Init(*root);

    BonusPanel* made = PanelManager::Instance().Show<BonusPanel>(3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject().Parent(), root) << "built under the UI root";
    EXPECT_TRUE(made->IsShown());
    EXPECT_EQ(made->shownDay, 3);
    EXPECT_TRUE(made->popup.Live()) << "the base takes the look's Popup";
    made->Hide();
    // Same pointer but a new parameter: a reused panel goes through Init again, so shownDay moves
    // from 3 to 4.
    EXPECT_EQ(PanelManager::Instance().Show<BonusPanel>(4), made) << "the second show reuses it";
    EXPECT_EQ(made->shownDay, 4);
}

TEST_F(PanelQueueTest, DestroyedCurrentPanelCountsAsNone) {
    panels[K::DailyBonus]->Show();
    engine::Destroy(panels[K::DailyBonus]->GetGameObject());
    // Destroy takes effect with the engine step, unlike DestroyImmediate, so the panel is really
    // gone before the next show.
    eng.Step();
    panels.erase(K::DailyBonus);
    // Were the destroyed panel still counted as current, the wheel would wait behind it, as in the
    // first queue case.
    panels[K::LuckyWheel]->Show();
    EXPECT_TRUE(panels[K::LuckyWheel]->IsShown());
}

}  // namespace
}  // namespace panels_test

namespace panels_test {
namespace {

TEST_F(PanelQueueTest, AWiredButtonStopsWithItsOwner) {
    auto& owner = engine::GameObject::Create("Owner", root);
    auto& ownerPanel = owner.AddComponent<Panel>();
    auto& go = engine::GameObject::Create("Button", root);
    auto& button = go.AddComponent<engine::Button>();
    int clicks = 0;
    Common::WireButton(&button, ownerPanel, [&] { ++clicks; });
    EXPECT_EQ(Common::WireButton(static_cast<engine::Button*>(nullptr), ownerPanel, [&] { ++clicks; }), 0)
        << "an empty button is ignored";
    button.Click();
    EXPECT_EQ(clicks, 1);
    // No engine step follows, so the click arrives while the owner is still waiting to be
    // destroyed. The button hangs under the root, not under the owner, and can still be clicked.
    engine::Destroy(owner);
    button.Click();
    EXPECT_EQ(clicks, 1) << "the owner is going: its listener never runs";
}

}  // namespace
}  // namespace panels_test
