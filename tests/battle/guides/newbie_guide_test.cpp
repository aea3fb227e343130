/*
 * Tests the start-of-level tip from opening to closing, using a tip tree built in code instead of
 * a real look. A test describes the tree with a TemplateShape, registers it for a level and asks
 * NewbieTipsManager to show it; the panel scales in for 0.3 s, then the mask appears and the guide
 * sequence loops until the start button or Close ends it. The fixture counts the close events, so
 * tests can tell one closing from none or two. The last tests use the built-in level 1 tip and a
 * scene that has no manager yet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/battle_services.h"
#include "battle/presentation/newbie_guide_base_panel.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "core/event_center.h"
#include "engine/base/object.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "tests/support/test_world.h"

namespace {

using Battle::NewbieGuideBasePanel;
using Battle::NewbieTipsManager;
using engine::GameObject;
using engine::Vec3;

// The level the tests show. A template exists for it only when a test registers one, which lets a
// test leave it out on purpose.
constexpr int kLevel = 901;

// Which parts the built tip has. The defaults give the generic panel with four aim dots, a finger
// target and no bubble groups. Tests name just the fields they change, and designated initializers
// must keep the order of declaration.
struct TemplateShape {
    int lineCount = 4;
    bool withFingerDest = true;
    bool withBroken = false;
    bool withDrop = false;
    bool levelOne = false;
};

// Alpha is a parameter because the finger is built invisible, while the other images start opaque.
GameObject& ImageObject(const std::string& name, GameObject& parent, Vec3 pos, float alpha = 1.f) {
    GameObject& go = GameObject::Create(name, &parent);
    auto& img = go.AddComponent<engine::ui::Image>();
    img.SetSprite("white");
    img.SetColor({1.f, 1.f, 1.f, alpha});
    go.GetTransform().SetPosition(pos);
    return go;
}

// A tip template built in code: launcher bubble at (0, -4), its target at (1.5, 2), the
// finger at (2, -5) going to (1, -1).
GameObject& BuildTip(GameObject* parent, const TemplateShape& shape) {
    GameObject& root = GameObject::Create("Tip", parent);
    NewbieGuideBasePanel* panel = nullptr;
    // Both classes are filled through the base pointer, as the fields set below belong to the base
    // panel.
    if (shape.levelOne) panel = &root.AddComponent<Battle::NewbieGuide_Leve1>();
    else panel = &root.AddComponent<Battle::NewbieGuideClickPanel>();
    panel->fingerTran = &ImageObject("Finger", root, {2.f, -5.f, 0.f}, 0.f);
    panel->shooterGo = &ImageObject("Shooter", root, {0.f, -4.f, 0.f});
    panel->shooterDest = &ImageObject("ShooterDest", root, {1.5f, 2.f, 0.f});
    // When left out, the field stays empty, which is the case FingerWithoutDestGoesToTheOrigin
    // checks.
    if (shape.withFingerDest) panel->fingerDest = &ImageObject("FingerDest", root, {1.f, -1.f, 0.f});
    GameObject& line = GameObject::Create("Line", &root);
    line.AddComponent<engine::CanvasGroup>();
    panel->lineTran = &line;
    panel->lineCount = shape.lineCount;
    GameObject& effected = GameObject::Create("Effected", &root);
    panel->effectedGroup = &effected.AddComponent<engine::CanvasGroup>();
    GameObject& button = ImageObject("Start", root, {0.f, -6.f, 0.f});
    panel->startBtn = &button.AddComponent<engine::Button>();
    if (shape.withBroken) {
        GameObject& broken = GameObject::Create("Broken", &root);
        for (int i = 0; i < 3; ++i) {
            GameObject& b = ImageObject("B" + std::to_string(i), broken, {static_cast<float>(i), 1.f, 0.f});
            // Each bubble carries one mask child, the same nesting as in the level panel tests.
            ImageObject("Mask", b, {0.f, 0.f, 0.f});
        }
        panel->bubblesBroken = &broken.AddComponent<Battle::BubblesBroken>();
    }
    if (shape.withDrop) {
        GameObject& drop = GameObject::Create("Drop", &root);
        for (int i = 0; i < 5; ++i) ImageObject("D" + std::to_string(i), drop, {static_cast<float>(i), 3.f, 0.f});
        auto& d = drop.AddComponent<Battle::BubblesDrop>();
        // Splits the five children into rows of 3 and 2, so the numbers must add up to the count
        // of bubbles made above. They are set after the component is added, so the drop has to
        // read them later than that.
        d.countInRow = {3, 2};
        panel->bubblesDrop = &d;
    }
    return root;
}

// Gives each test an engine, a canvas and a manager but no template; a test calls Register before
// it shows a tip.
class NewbieGuideTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        canvas = &GameObject::Create("Canvas");
        manager = &NewbieTipsManager::Create(*canvas);
        // The listener captures the fixture, so the token is kept for TearDown to remove it before
        // the fixture goes away.
        closeToken = Common::EventCenter::AddEventListener(Common::EventType::NewbieGuideClose, [this] { ++closes; });
    }
    void TearDown() override {
        Common::EventCenter::RemoveListener(Common::EventType::NewbieGuideClose, closeToken);
    }
    // The shape is taken and captured by value, since the template is called later, when the tip
    // is shown.
    void Register(TemplateShape shape, int level = kLevel) {
        engine::Templates::Register(NewbieTipsManager::kTemplatePrefix + std::to_string(level),
                                    [shape](GameObject* parent) -> GameObject& { return BuildTip(parent, shape); });
    }
    // False both when there is no mask object and when it is there but inactive.
    bool MaskShown() const { return manager->mask.Get() && manager->mask->IsActiveSelf(); }
    // Rounds to the nearest step, because truncating a product a hair below a whole number would
    // lose a frame. 0.4 s gives 24 steps.
    void StepSeconds(double s) { eng.Step(static_cast<int>(std::lround(s * 60.0))); }

    engine::test::HeadlessEngine eng;
    GameObject* canvas = nullptr;
    NewbieTipsManager* manager = nullptr;
    engine::ListenerId closeToken = engine::kNoListener;
    int closes = 0;
};

TEST_F(NewbieGuideTest, LevelWithoutTemplateShowsNothingAndRaisesNothing) {
    // Another level does have a template, so the null result shows that the lookup goes by level
    // and does not take whatever is registered.
    Register({}, kLevel + 1);
    EXPECT_EQ(manager->ShowNewbiePanel(kLevel), nullptr);
    eng.Step(30);
    EXPECT_EQ(manager->GetTransform().ChildCount(), 1);  // the mask only
    EXPECT_FALSE(MaskShown());
    EXPECT_EQ(closes, 0);
}

TEST_F(NewbieGuideTest, TipScalesInLoopsAndClosesOnStartButton) {
    Register({});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    ASSERT_TRUE(panel.Live());
    // Right after opening the tip has no size and the mask is still hidden; both change only once
    // the scale-in has run.
    EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 0.f);
    EXPECT_FALSE(MaskShown());
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 1.f);
    EXPECT_TRUE(MaskShown());
    EXPECT_TRUE(panel->newbieSeq.IsActive());
    // 6.4 s in all, less 0.3 s of scale-in, is 6.1 s of guide. With a cycle of 2.7 s that is
    // inside the third pass.
    StepSeconds(6.0);  // still looping after two cycles
    EXPECT_TRUE(panel->newbieSeq.IsActive());

    panel->startBtn->onClick.Invoke();
    panel->startBtn->onClick.Invoke();  // a second press in the same frame closes nothing more
    eng.Step(2);
    EXPECT_FALSE(panel.Live());
    EXPECT_FALSE(MaskShown());
    EXPECT_EQ(closes, 1);
}

// Closing before the guide exists is a separate path: the sequence has not started, yet the close
// event must still be raised once.
TEST_F(NewbieGuideTest, PressDuringScaleInClosesAtOnceWithoutGuideOrMask) {
    Register({.withBroken = true, .withDrop = true});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    ASSERT_TRUE(panel.Live());
    // 6 of the 18 scale-in steps.
    StepSeconds(0.1);
    panel->startBtn->onClick.Invoke();
    EXPECT_FALSE(panel->newbieSeq.IsActive());
    // Runs well past the moment the scale-in would have ended, so a leftover completion callback
    // would show the mask or start the guide here.
    StepSeconds(1.0);
    EXPECT_FALSE(panel.Live());
    EXPECT_FALSE(MaskShown());
    EXPECT_EQ(closes, 1);
}

// A tip is not remembered as seen: the same level opens it again each time, and each closing
// raises its own event.
TEST_F(NewbieGuideTest, TipShowsAgainAtEveryStart) {
    Register({});
    for (int start = 0; start < 3; ++start) {
        engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
        ASSERT_TRUE(panel.Live()) << start;
        StepSeconds(0.5);
        panel->Close();
        eng.Step(2);
        EXPECT_FALSE(panel.Live());
    }
    EXPECT_EQ(closes, 3);
}

TEST_F(NewbieGuideTest, LevelStartTipOpensTheSceneManagersTip) {
    Register({});
    Battle::InstallLevelStartTips();
    Battle::ShowLevelStartTip(kLevel);
    // The mask and the tip.
    EXPECT_EQ(manager->GetTransform().ChildCount(), 2);
    Battle::ShowLevelStartTip(kLevel + 7);  // no template: nothing more
    EXPECT_EQ(manager->GetTransform().ChildCount(), 2);
}

TEST_F(NewbieGuideTest, InstanceFindsTheNewManagerAfterTheOldOneIsDestroyed) {
    EXPECT_EQ(NewbieTipsManager::Instance(), manager);
    // From here manager points to a destroyed object; the rest of the test uses next.
    engine::Destroy(manager->GetGameObject());
    // The step lets the destruction finish before Instance is asked, which must then give null and
    // not the old address.
    eng.Step();
    EXPECT_EQ(NewbieTipsManager::Instance(), nullptr);
    NewbieTipsManager& next = NewbieTipsManager::Create(*canvas);
    EXPECT_EQ(NewbieTipsManager::Instance(), &next);
}

// An expected dot layout. The size of shares is also the number of dots that must exist.
struct DotCase {
    const char* name;
    bool levelOne;
    int lineCount;
    std::vector<float> shares;  // of the way from the launcher bubble to its target
};

class AimDotsTest : public NewbieGuideTest, public ::testing::WithParamInterface<DotCase> {};

TEST_P(AimDotsTest, DotsSitAlongTheWay) {
    const DotCase& c = GetParam();
    Register({.lineCount = c.lineCount, .levelOne = c.levelOne});
    NewbieGuideBasePanel* panel = manager->ShowNewbiePanel(kLevel);
    ASSERT_NE(panel, nullptr);
    // 21 steps, three more than the scale-in. Earlier the parent's smaller scale would pull the
    // dots' world positions together.
    StepSeconds(0.35);  // full size again, the line not yet touched by the guide
    engine::Transform& line = panel->lineTran->GetTransform();
    ASSERT_EQ(line.ChildCount(), static_cast<int>(c.shares.size()));
    // The same launcher and target positions as in BuildTip; change them together.
    const Vec3 from{0.f, -4.f, 0.f}, to{1.5f, 2.f, 0.f};
    for (int i = 0; i < line.ChildCount(); ++i) {
        // A share of 0.26 on the way from (0, -4) to (1.5, 2) gives (0.39, -2.44).
        const Vec3 want = from + (to - from) * c.shares[static_cast<size_t>(i)];
        const Vec3 got = line.GetChild(i).Position();
        EXPECT_NEAR(got.x, want.x, 1e-4f) << i;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << i;
        EXPECT_NEAR(line.GetChild(i).LocalScale().x, 0.3f, 1e-6f);
    }
}

// The generic panel spaces its four dots 0.16 apart from 0.26, the level one panel 0.2 apart from
// 0.3. A count of zero must make no dots.
INSTANTIATE_TEST_SUITE_P(Layouts, AimDotsTest,
                         ::testing::Values(DotCase{"none", false, 0, {}},
                                           DotCase{"base4", false, 4, {0.26f, 0.42f, 0.58f, 0.74f}},
                                           DotCase{"levelOne4", true, 4, {0.3f, 0.5f, 0.7f, 0.9f}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CycleCase {
    const char* name;
    bool broken, drop;
    float cycle;
};

// Checks how the optional bubble groups change the length of one pass.
class CycleTest : public NewbieGuideTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CycleTest, BubbleGroupsSetTheCycle) {
    const CycleCase& c = GetParam();
    Register({.withBroken = c.broken, .withDrop = c.drop});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    StepSeconds(0.4);
    ASSERT_TRUE(panel->newbieSeq.IsActive());
    EXPECT_NEAR(panel->newbieSeq.Duration(false), c.cycle, 1e-4f);
}

// Either group alone fits into the usual 2.7 s; only both together stretch the cycle to 2.9 s.
INSTANTIATE_TEST_SUITE_P(Groups, CycleTest,
                         ::testing::Values(CycleCase{"neither", false, false, 2.7f},
                                           CycleCase{"broken", true, false, 2.7f},
                                           CycleCase{"drop", false, true, 2.7f},
                                           CycleCase{"both", true, true, 2.9f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples the shooter and a bubble's alpha in the first cycle and again in the second, to show
// that the loop puts back what it changed.
TEST_F(NewbieGuideTest, GenericCycleRestartsFromTheSameValues) {
    Register({.withBroken = true, .withDrop = true});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    StepSeconds(0.3);
    engine::Transform& shooter = panel->shooterGo->GetTransform();
    StepSeconds(1.4);  // 1.2 s into the first cycle: the shot has landed
    EXPECT_NEAR(shooter.Position().y, 2.f, 0.05f);
    auto* broken = panel->bubblesBroken.Get();
    StepSeconds(0.5);  // 1.7 s: the first bubble has broken
    EXPECT_LT(broken->GetTransform().GetChild(0).GetGameObject().GetComponent<engine::ui::Image>()->GetColor().a, 0.5f);
    StepSeconds(1.3);  // 3.0 s: a new cycle has begun
    EXPECT_NEAR(shooter.Position().y, -4.f, 0.05f);
    EXPECT_FLOAT_EQ(broken->GetTransform().GetChild(0).GetGameObject().GetComponent<engine::ui::Image>()->GetColor().a, 1.f);
    auto& drop = *panel->bubblesDrop.Get();
    // Running totals of the row sizes {3, 2}: 3, then 3 + 2 = 5. A second cycle that appended to
    // the list instead of starting over would make it longer.
    EXPECT_EQ(drop.countNode, (std::vector<int>{3, 5}));
    for (int i = 0; i < drop.GetTransform().ChildCount(); ++i)
        EXPECT_NEAR(drop.GetTransform().GetChild(i).LocalPosition().y, drop.bubbleOriginLocalPosList[static_cast<size_t>(i)].y, 1e-4f);
}

// The finger starts at (2, -5), so reaching (0, 0) shows that it did move and that a missing
// target counts as the origin.
TEST_F(NewbieGuideTest, FingerWithoutDestGoesToTheOrigin) {
    Register({.withFingerDest = false});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    StepSeconds(0.3 + 0.7);
    const Vec3 p = panel->fingerTran->GetTransform().Position();
    EXPECT_NEAR(p.x, 0.f, 0.05f);
    EXPECT_NEAR(p.y, 0.f, 0.05f);
}

TEST_F(NewbieGuideTest, LevelOneShotLandsAtTheMirroredTarget) {
    Register({.levelOne = true});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    StepSeconds(0.3 + 1.75);
    const Vec3 p = panel->shooterGo->GetTransform().Position();
    // The target object is at x 1.5, and this panel's shot ends at -1.5 with the same height. Its
    // cycle is also longer, 3.1 s against the generic 2.7 s.
    EXPECT_NEAR(p.x, -1.5f, 0.05f);
    EXPECT_NEAR(p.y, 2.f, 0.05f);
    EXPECT_NEAR(panel->newbieSeq.Duration(false), 3.1f, 1e-4f);
}

TEST_F(NewbieGuideTest, ClosingMidBreakStopsEveryAnimation) {
    Register({.withBroken = true, .withDrop = true});
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    StepSeconds(0.3 + 2.0);  // both groups are animating
    // The handles are copied before closing, because the groups that hold them are destroyed with
    // the panel. The copies can still be asked whether their animation runs.
    engine::Sequence brokenSeq = panel->bubblesBroken->seq;
    engine::Sequence dropSeq = panel->bubblesDrop->seq;
    ASSERT_TRUE(dropSeq.IsActive());
    panel->Close();
    eng.Step(3);
    EXPECT_FALSE(panel.Live());
    EXPECT_FALSE(brokenSeq.IsActive());
    EXPECT_FALSE(dropSeq.IsActive());
    EXPECT_EQ(closes, 1);
}

// The template here returns an object without a panel component. The manager must give back null
// and also remove the object, leaving the mask as its only child.
TEST_F(NewbieGuideTest, TemplateWithoutPanelIsRejected) {
    engine::Templates::Register(NewbieTipsManager::kTemplatePrefix + std::to_string(kLevel),
                                [](GameObject* parent) -> GameObject& { return GameObject::Create("Bare", parent); });
    EXPECT_EQ(manager->ShowNewbiePanel(kLevel), nullptr);
    eng.Step(2);
    EXPECT_EQ(manager->GetTransform().ChildCount(), 1);
}

}  // namespace

#include "battle/presentation/newbie_tip_templates.h"

namespace {

// Uses the registered level 1 template instead of BuildTip, and expects the same class and 3.1 s
// cycle as the code-built one, but with five dots.
TEST_F(NewbieGuideTest, BuiltInLevelOneTipOpensAndLoops) {
    Battle::RegisterLevelStartTipTemplates();
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(1);
    ASSERT_TRUE(panel.Live());
    EXPECT_NE(dynamic_cast<Battle::NewbieGuide_Leve1*>(panel.Get()), nullptr);
    EXPECT_EQ(panel->lineTran->GetTransform().ChildCount(), 5);
    StepSeconds(0.4);
    EXPECT_TRUE(MaskShown());
    EXPECT_NEAR(panel->newbieSeq.Duration(false), 3.1f, 1e-4f);
    panel->startBtn->onClick.Invoke();
    eng.Step(2);
    EXPECT_FALSE(panel.Live());
    EXPECT_EQ(closes, 1);
}

}  // namespace

#include "engine/ui/canvas.h"

namespace {

// Outside the fixture on purpose, since the fixture creates a manager and this test needs a scene
// that has only a canvas. The hook has to create the manager under that canvas and open the tip in
// it.
TEST(NewbieTipsHookTest, SceneWithoutManagerGetsOneOverItsCanvas) {
    engine::test::HeadlessEngine eng;
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Battle::InstallLevelStartTips();
    Battle::ShowLevelStartTip(1);
    NewbieTipsManager* m = NewbieTipsManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetTransform().Parent(), &canvas.GetTransform());
    EXPECT_NE(m->GetComponentInChildren<Battle::NewbieGuide_Leve1>(), nullptr);
    // Templates are kept in a static registry that does not go away with this test's engine, so
    // they are cleared by hand.
    engine::Templates::Clear();
}

}  // namespace
