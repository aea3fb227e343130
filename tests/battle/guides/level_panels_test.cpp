/*
 * Builds bare tip panels in code for the per-level guide classes and checks that their looping
 * animation has the expected length, starts over from the same values and can be closed part-way.
 * Each row of kLevels holds a builder; the fixture registers it as the tip template of a made-up
 * level, and the tests open it through NewbieTipsManager, which looks it up by level number. Time
 * moves in counted engine steps, 60 to the second, and the guide starts after an 18-step scale-in.
 * Two derived fixtures pick single rows for checks that fit only one panel class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/presentation/newbie_guide_level_panels.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "engine/anim/particle_system.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/test_world.h"

namespace {

using namespace Battle;
using engine::GameObject;
using engine::Vec3;

// Kept well away from the levels with built-in tips, the highest of which is 41, so this number
// cannot meet one of their templates.
constexpr int kLevel = 902;

GameObject& Img(const std::string& name, GameObject& parent, Vec3 pos) {
    GameObject& go = GameObject::Create(name, &parent);
    go.AddComponent<engine::ui::Image>().SetSprite("white");
    go.GetTransform().SetPosition(pos);
    return go;
}

// Fills the base members every level panel reads.
void FillBase(NewbieGuideBasePanel& p, GameObject& root) {
    // The panel only points at these objects. They are children of the root, so they live and die
    // with the tip, not with the panel's fields.
    p.fingerTran = &Img("Finger", root, {2.f, -5.f, 0.f});
    p.shooterGo = &Img("Shooter", root, {0.f, -4.f, 0.f});
    p.shooterDest = &Img("ShooterDest", root, {1.5f, 2.f, 0.f});
    p.fingerDest = &Img("FingerDest", root, {1.f, -1.f, 0.f});
    GameObject& line = GameObject::Create("Line", &root);
    line.AddComponent<engine::CanvasGroup>();
    p.lineTran = &line;
    // The line object is built without children; the panel itself is expected to make this many
    // aim dots under it.
    p.lineCount = 3;
    p.effectedGroup = &GameObject::Create("Effected", &root).AddComponent<engine::CanvasGroup>();
    p.startBtn = &Img("Start", root, {0.f, -6.f, 0.f}).AddComponent<engine::Button>();
    GameObject& broken = GameObject::Create("Broken", &root);
    // The inner call creates the bubble and the outer one hangs a mask under it. Positions are in
    // world space, so the mask repeats the bubble's (0, 1) to sit on its centre.
    for (int i = 0; i < 2; ++i) Img("Mask", Img("B", broken, {0.f, 1.f, 0.f}), {0.f, 1.f, 0.f});
    p.bubblesBroken = &broken.AddComponent<BubblesBroken>();
}

engine::ParticleSystem& Fx(GameObject& root) { return GameObject::Create("Fx", &root).AddComponent<engine::ParticleSystem>(); }

// Builds the level 3 panel with the broken and drop groups switched separately, because the groups
// present change the cycle: 1.9 s with neither, 2.0 s with broken alone and 2.4 s with both.
NewbieGuideBasePanel& Level3(GameObject& r, bool broken, bool drop) {
    auto& p = r.AddComponent<NewbieGuide_Level3>();
    FillBase(p, r);
    // FillBase has already set the broken group, so the case without it clears the field again.
    // The objects stay in the tree; only the panel's link to them is gone.
    if (!broken) p.bubblesBroken = {};
    // This group has no bubbles in it. Its presence alone is what takes the expected cycle from
    // 2.0 s to 2.4 s.
    if (drop) p.bubblesDrop = &GameObject::Create("Drop", &r).AddComponent<BubblesDrop>();
    p.lineSecondTrans = &GameObject::Create("Second", &r);
    p.lineSecondStartTrans = &Img("S0", r, {0.f, 0.f, 0.f});
    p.lineSecondEndTrans = &Img("S1", r, {1.f, 2.f, 0.f});
    p.lineSecondTargetTrans = &Img("ST", r, {-1.f, 0.f, 0.f});
    p.targetAngle = 30.f;
    return p;
}

NewbieGuideBasePanel& Level5(GameObject& r) {
    auto& p = r.AddComponent<NewbieGuide_Level5>();
    FillBase(p, r);
    p.powerTrans = &Img("Power", r, {0.f, -6.f, 0.f});
    p.firstBubbleTrans = &Img("First", r, {-0.5f, -4.f, 0.f});
    p.secondBubbleTrans = &Img("Second", r, {0.5f, -4.5f, 0.f});
    p.secondToFirstTrans = &Img("V1", r, {0.f, -4.8f, 0.f});
    p.powerToFirstTrans = &Img("V2", r, {0.f, -5.f, 0.f});
    p.fingerLastDest = &Img("FL", r, {0.f, 0.f, 0.f});
    p.fingerSecondDest = &Img("FS", r, {0.f, -3.f, 0.f});
    auto& water = *Img("Water", r, {0.f, -6.f, 0.f}).GetComponent<engine::ui::Image>();
    // The fill starts at one half, the value Level5Test expects to find again, as 50%, when the
    // second cycle begins.
    water.SetFillAmount(0.5f);
    p.powerWater = &water;
    // The text is left unset, so a later reading of 50% can only have been written by the guide.
    GameObject& text = GameObject::Create("Text", &r);
    p.processText = &text.AddComponent<engine::Text>();
    p.rotateFx = &Img("Rotate", r, {0.f, -6.f, 0.f});
    return p;
}

// One panel to test. The name becomes part of the test's name, so it must be unique and made of
// letters and digits; build adds the panel to the given root and fills its fields; cycle is the
// length in seconds of one pass of the loop.
struct LevelCase {
    const char* name;
    std::function<NewbieGuideBasePanel&(GameObject&)> build;
    float cycle;
};

// Row order matters: Level18Test takes row 7 and Level5Test row 9 by index. Add new rows at the
// end, or correct those two indexes.
const LevelCase kLevels[] = {
    {"level16", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level16>();
         FillBase(p, r);
         p.fx = &Fx(r);
         p.barricadeFrontImg = Img("Front", r, {}).GetComponent<engine::ui::Image>();
         p.barricadeImg = Img("Back", r, {}).GetComponent<engine::ui::Image>();
         p.secondShooterGo = &Img("Second", r, {0.f, -4.f, 0.f});
         GameObject& l = GameObject::Create("Line2", &r);
         l.AddComponent<engine::CanvasGroup>();
         p.secondLineTrans = &l;
         return p;
     }, 4.5f},
    {"level16NoFx", [](GameObject& r) -> NewbieGuideBasePanel& {
         // Same class as the row above, but with the effect, both barricade images and the second
         // line left unset. The panel must still open and loop, half a second shorter: 4.0 s
         // against 4.5 s.
         auto& p = r.AddComponent<NewbieGuide_Level16>();
         FillBase(p, r);
         p.secondShooterGo = &Img("Second", r, {0.f, -4.f, 0.f});
         return p;
     }, 4.0f},
    {"level20", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level20>();
         FillBase(p, r);
         p.fx = &Fx(r);
         p.fingerDestPos2 = &Img("F2", r, {-1.f, -1.f, 0.f});
         p.shooterDestPos2 = &Img("S2", r, {-1.f, 2.f, 0.f});
         GameObject& l = GameObject::Create("Line2", &r);
         l.AddComponent<engine::CanvasGroup>();
         p.lineTrans2 = &l;
         return p;
     }, 3.7f},
    {"level23", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level23>();
         FillBase(p, r);
         p.fx = &Fx(r);
         p.electricBubble = &Img("E", r, {0.f, 1.f, 0.f});
         p.electricDest = &Img("ED", r, {1.f, 1.f, 0.f});
         p.electricBg = &Img("EB", r, {0.f, 1.f, 0.f});
         return p;
     }, 2.9f},
    {"level28", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level28>();
         FillBase(p, r);
         p.fx = &Fx(r);
         return p;
     }, 2.2f},
    {"level36", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level36>();
         FillBase(p, r);
         p.fx = &Fx(r);
         p.shooterDest2 = &Img("S2", r, {-1.f, 2.f, 0.f});
         return p;
     }, 2.7f},
    {"level41", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level41>();
         FillBase(p, r);
         p.fx = &Fx(r);
         p.stoneTrans = &Img("Stone", r, {0.f, 1.f, 0.f});
         return p;
     }, 2.7f},
    {"level18", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level18>();
         FillBase(p, r);
         p.mars = &Img("Mars", r, {0.f, 0.f, 0.f});
         p.path = {&Img("P1", r, {1.f, 1.f, 0.f}), &Img("P2", r, {2.f, 3.f, 0.f})};
         GameObject& drop = GameObject::Create("Drop", &r);
         // The bubbles sit one level down, under a row object. Level18Test relies on this: it
         // takes child 0 of the drop group and reads the heights of that child's three children.
         GameObject& row = GameObject::Create("Row", &drop);
         for (int i = 0; i < 3; ++i) Img("D", row, {static_cast<float>(i), 1.f, 0.f});
         p.bubblesDrop = &drop.AddComponent<BubblesDrop>();
         return p;
     }, 4.3f},
    {"level2", [](GameObject& r) -> NewbieGuideBasePanel& {
         auto& p = r.AddComponent<NewbieGuide_Level2>();
         FillBase(p, r);
         p.shooterRedTrans = &Img("Red", r, {-0.5f, -4.f, 0.f});
         p.shooterBlueTrans = &Img("Blue", r, {0.5f, -4.5f, 0.f});
         p.secondToFirstTrans = &Img("V1", r, {0.f, -4.8f, 0.f});
         p.firstToSecondTrans = &Img("V2", r, {0.f, -3.8f, 0.f});
         p.fingerSecondDestTrans = &Img("F2", r, {0.f, -2.f, 0.f});
         return p;
     }, 3.6f},
    {"level5", [](GameObject& r) -> NewbieGuideBasePanel& { return Level5(r); }, 4.1f},
    {"level3None", [](GameObject& r) -> NewbieGuideBasePanel& { return Level3(r, false, false); }, 1.9f},
    {"level3One", [](GameObject& r) -> NewbieGuideBasePanel& { return Level3(r, true, false); }, 2.0f},
    {"level3Both", [](GameObject& r) -> NewbieGuideBasePanel& { return Level3(r, true, true); }, 2.4f},
};

// Registers the current row's builder as a template before each test, so a test only has to ask
// the manager for kLevel.
class LevelPanelTest : public test_world::WorldTest, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override {
        canvas = &GameObject::Create("Canvas");
        manager = &NewbieTipsManager::Create(*canvas);
        // Copied out of the parameter so that the template below holds its own builder and does
        // not refer back to the test's parameter.
        auto build = GetParam().build;
        engine::Templates::Register(NewbieTipsManager::kTemplatePrefix + std::to_string(kLevel),
                                    [build](GameObject* parent) -> GameObject& {
                                        // The panel component is added to this root, not to a
                                        // child, and the manager receives the finished object.
                                        GameObject& root = GameObject::Create("Tip", parent);
                                        build(root);
                                        return root;
                                    });
    }

    engine::test::HeadlessEngine eng;
    GameObject* canvas = nullptr;
    NewbieTipsManager* manager = nullptr;
};

// Runs every row through the same life: open, loop past the first cycle, then close in the middle
// of a later one.
TEST_P(LevelPanelTest, LoopsItsCycleAndClosesCleanlyMidCycle) {
    // Held as a Ref because the panel is destroyed during the test; Live() can still be asked
    // afterwards, where a plain pointer would dangle.
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    ASSERT_TRUE(panel.Live());
    eng.Step(20);  // past the scale-in
    ASSERT_TRUE(panel->newbieSeq.IsActive());
    EXPECT_NEAR(panel->newbieSeq.Duration(false), GetParam().cycle, 1e-4f);
    // One and a half cycles, so the guide is stopped mid-animation. For level16 this is 4.5 * 60 *
    // 1.5 = 405 steps, and a cycle there is 270.
    eng.Step(static_cast<int>(GetParam().cycle * 60.f * 1.5f));  // into the second cycle
    EXPECT_TRUE(panel->newbieSeq.IsActive());
    panel->Close();
    // A few steps let the destruction finish before the panel and the mask are looked at.
    eng.Step(3);
    EXPECT_FALSE(panel.Live());
    EXPECT_FALSE(manager->mask->IsActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPanelTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// A fixture of its own, so that the test below runs with the level 18 row alone and not with the
// whole table.
class Level18Test : public LevelPanelTest {};

TEST_P(Level18Test, BubblesFallToTheSameHeightsEveryCycle) {
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    auto* drop = panel->bubblesDrop.Get();
    ASSERT_NE(drop, nullptr);
    engine::Transform& row = drop->GetTransform().GetChild(0);
    // Reads the bubbles' current world heights in child order, so two readings can be compared
    // index by index.
    const auto heights = [&] {
        std::vector<float> h;
        for (int i = 0; i < row.ChildCount(); ++i) h.push_back(row.GetChild(i).Position().y);
        return h;
    };
    // 18 steps of scale-in and 204 steps of guide.
    eng.Step(18 + static_cast<int>(3.4f * 60.f));  // the first fall has ended
    const std::vector<float> first = heights();
    // The bubbles start at height 1 and may each stop at a different height, so the first reading
    // is held to a band and only the second to exact values.
    for (float y : first) {
        EXPECT_GE(y, -2.41f);
        EXPECT_LE(y, -2.09f);
    }
    // 4.3 s is 258 steps, exactly one cycle of this row. Any drift carried over from the first
    // fall would show as a difference.
    eng.Step(static_cast<int>(4.3f * 60.f));  // the same moment of the next cycle
    const std::vector<float> second = heights();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i], second[i], 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Mascot, Level18Test, ::testing::Values(kLevels[7]),
                         [](const auto& info) { return std::string(info.param.name); });

class Level5Test : public LevelPanelTest {};

TEST_P(Level5Test, BarTextAndFillStartOverEveryCycle) {
    engine::Ref<NewbieGuideBasePanel> panel = manager->ShowNewbiePanel(kLevel);
    // The text and the fill image are fields of the level 5 class, while the manager hands back
    // the base type.
    auto* p = dynamic_cast<NewbieGuide_Level5*>(panel.Get());
    ASSERT_NE(p, nullptr);
    eng.Step(18);  // the scale-in; the first cycle begins
    eng.Step(1);
    EXPECT_EQ(p->processText->GetText(), "50%");
    eng.Step(66);  // about 1.1 s
    EXPECT_EQ(p->processText->GetText(), "82%");
    EXPECT_NEAR(p->powerWater->FillAmount(), 0.82f, 0.02f);
    // 67 steps have passed since the scale-in, and 186 more make 253. A cycle is 4.1 s or 246
    // steps, so this is step 7 of the second one.
    eng.Step(static_cast<int>(3.0f * 60.f) + 6);  // just into the second cycle
    EXPECT_EQ(p->processText->GetText(), "50%");
    EXPECT_NEAR(p->powerWater->FillAmount(), 0.5f, 0.02f);
    // Step 7 plus 60 is step 67 again, the same point at which the first cycle read 82%.
    eng.Step(60);  // about 1.1 s into the second cycle
    EXPECT_EQ(p->processText->GetText(), "82%");
}

INSTANTIATE_TEST_SUITE_P(Power, Level5Test, ::testing::Values(kLevels[9]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
