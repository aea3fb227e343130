// Every level with a start tip or early guide gets it from its look file: the template
// exists, its panel class binds every node it needs, the guide plays and the start button
// closes it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "battle/presentation/newbie_guide_base_panel.h"
#include "battle/presentation/newbie_guide_level_panels.h"
#include "battle/presentation/newbie_tip_templates.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "core/event_center.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_look.h"
#include "tests/support/test_world.h"

namespace {

using Battle::NewbieGuideBasePanel;
using Battle::NewbieTipsManager;
using engine::GameObject;

// The panel class each level's look is bound by.
bool HasItsClass(int level, NewbieGuideBasePanel* p) {
    // A level without a case falls to the default and fails its test, so adding a tip level means
    // adding its class here too.
    switch (level) {
        case 1: return dynamic_cast<Battle::NewbieGuide_Leve1*>(p) != nullptr;
        case 2: return dynamic_cast<Battle::NewbieGuide_Level2*>(p) != nullptr;
        case 3: return dynamic_cast<Battle::NewbieGuide_Level3*>(p) != nullptr;
        case 5: return dynamic_cast<Battle::NewbieGuide_Level5*>(p) != nullptr;
        case 16: return dynamic_cast<Battle::NewbieGuide_Level16*>(p) != nullptr;
        case 18: return dynamic_cast<Battle::NewbieGuide_Level18*>(p) != nullptr;
        case 20: return dynamic_cast<Battle::NewbieGuide_Level20*>(p) != nullptr;
        case 23: return dynamic_cast<Battle::NewbieGuide_Level23*>(p) != nullptr;
        case 28: return dynamic_cast<Battle::NewbieGuide_Level28*>(p) != nullptr;
        case 36: return dynamic_cast<Battle::NewbieGuide_Level36*>(p) != nullptr;
        case 41: return dynamic_cast<Battle::NewbieGuide_Level41*>(p) != nullptr;
        default: return false;
    }
}

// Runs once for each level that has a tip. Unlike the code-built panels of the other guide tests,
// the templates registered here are the game's own.
class TipLooksTest : public test_world::WorldTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        canvas = &GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        manager = &NewbieTipsManager::Create(*canvas);
        // The token is kept because the listener captures the fixture and has to be removed before
        // it is destroyed.
        closeToken = Common::EventCenter::AddEventListener(Common::EventType::NewbieGuideClose, [this] { ++closes; });
        Battle::RegisterLevelStartTipTemplates();
    }
    void TearDown() override {
        Common::EventCenter::RemoveListener(Common::EventType::NewbieGuideClose, closeToken);
    }

    engine::test::HeadlessEngine eng;
    GameObject* canvas = nullptr;
    NewbieTipsManager* manager = nullptr;
    engine::ListenerId closeToken = engine::kNoListener;
    int closes = 0;
};

TEST_P(TipLooksTest, TheLevelsTipComesFromItsLookAndPlays) {
    const int level = GetParam();
    // Checked first, so that a level listed without a template fails here and not as an
    // unexplained null panel.
    ASSERT_TRUE(engine::Templates::Has(NewbieTipsManager::kTemplatePrefix + std::to_string(level)));
    // The counter is shared and may already hold misses from elsewhere, so only the change made by
    // opening this tip is judged.
    const int missesBefore = engine::ui::BindFailureCount();
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(level);
    ASSERT_TRUE(panel.Live());
    EXPECT_EQ(engine::ui::BindFailureCount(), missesBefore) << "every bound node is in the look";
    EXPECT_TRUE(HasItsClass(level, panel.Get()));
    // The parts that every level's guide needs. The finger's target is not among them, since a
    // panel can work without one.
    EXPECT_TRUE(panel->startBtn.Live());
    EXPECT_TRUE(panel->fingerTran.Live());
    EXPECT_TRUE(panel->shooterGo.Live());
    EXPECT_TRUE(panel->shooterDest.Live());
    EXPECT_TRUE(panel->effectedGroup.Live());
    ASSERT_TRUE(panel->lineTran.Live());
    EXPECT_GT(panel->lineTran->GetTransform().ChildCount(), 0) << "the aim dots are made";

    // 300 steps, of which 18 are the scale-in. The tip must stay open all that time, as nothing
    // but the button is meant to close it.
    eng.Step(60 * 5);  // the scale-in, then a few cycles of the guide
    ASSERT_TRUE(panel.Live());
    EXPECT_TRUE(manager->mask->IsActiveSelf());
    panel->startBtn->onClick.Invoke();
    // Gives the destruction time to finish before the panel is checked for being gone.
    eng.Step(2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE((panel.Get() != nullptr));
}

// The values come from the game's own list, so a newly added level is tested without a change
// here, under a name such as Level16.
INSTANTIATE_TEST_SUITE_P(Levels, TipLooksTest, ::testing::ValuesIn(Battle::LevelStartTipLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Pins the list itself, because the suite above follows it and would not notice a level dropped by
// mistake. The comparison covers order as well as content.
TEST(TipLooks, TheTipLevelsAreThoseWithAGuide) {
    EXPECT_EQ(Battle::LevelStartTipLevels(), (std::vector<int>{1, 2, 3, 5, 16, 18, 20, 23, 28, 36, 41}));
}

}  // namespace
