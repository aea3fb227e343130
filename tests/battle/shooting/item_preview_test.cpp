// What a player sees while holding an aim: each shot draws its line with a known sprite and
// shows its own preview (the null renderer records the frame); a release with nothing to
// act on puts the item away with a word to the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_art.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sprite_atlas.h"
#include "tests/battle/shooting/shooting_fixture.h"
#include "ui/tip_manager.h"

namespace shooting_test {
namespace {

using Battle::ItemType;

const std::vector<std::string> kGrid{"BGRYBGRYBGR", "GRYBGRYBGR", "RYBGRYBGRYB", "YBGRYBGRYB",
                                     "BGRYBGRYBGR", "GRYBGRYBGR", "RYBGRYBGRYB", "YBGRYBGRYB"};

struct PreviewCase {
    const char* name;
    ItemType item;
    BubbleType kind;
    const char* lineSprite;
    const char* markSprite;  // drawn only by this shot's preview; empty for none
    int minHighlights;       // bubbles lit by the preview
};

class ItemPreview : public ShootingTest, public ::testing::WithParamInterface<PreviewCase> {
protected:
    std::vector<engine::NullRenderer::Call> HeldFrame(engine::Vec3 pointer) {
        Inject(engine::PointerPhase::Down, pointer);
        eng.Step(1);
        Inject(engine::PointerPhase::Move, pointer);
        eng.Step(1);
        engine::NullRenderer r;
        r.BeginFrame();
        engine::RenderPipeline::RenderWorld(r);
        r.EndFrame();
        return r.Calls();
    }

    static int Count(const std::vector<engine::NullRenderer::Call>& calls, const std::string& sprite) {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.name == sprite; }));
    }

    static int Highlights() {
        int lit = 0;
        for (BubbleT* b : Battle::BubbleMatrix::Instance().Bubbles()) {
            const auto* s = b->selectedStaticFx.Get();
            const auto* d = b->selectedDynamicFx.Get();
            lit += (s && s->IsActiveSelf()) || (d && d->IsActiveSelf()) ? 1 : 0;
        }
        return lit;
    }
};

TEST_P(ItemPreview, HeldAimDrawsItsLineAndPreview) {
    const PreviewCase& c = GetParam();
    BuildWalls();
    BuildGrid(kGrid);
    shooter->laserRange = 12.f;
    Battle::ProvideItemMarks(*shooter);
    StartBattle(10);
    shooter->UseItem(c.item, c.kind);
    eng.StepMs(300);
    const auto calls = HeldFrame({0.f, -0.2f, 0.f});

    const engine::Sprite* line = engine::SpriteAtlas::Shared().Find(c.lineSprite);
    ASSERT_NE(line, nullptr) << c.lineSprite;
    EXPECT_GT(line->designSize.x, 0.f) << c.lineSprite << " is drawn art";
    EXPECT_GT(Count(calls, c.lineSprite), 3) << "the line is drawn with stamps along its length";
    for (const char* mark : {Battle::kRocketTargetSprite}) {
        EXPECT_EQ(Count(calls, mark) > 0, std::string(c.markSprite) == mark) << mark;
    }
    EXPECT_GE(Highlights(), c.minHighlights);
    EXPECT_TRUE(shooter->isAiming);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemPreview,
    ::testing::Values(
        // The rocket's marker, and the struck cell with its neighbours lit.
        PreviewCase{"rocket", ItemType::Rocket, BubbleType::RocketProp, Battle::kAimLineRainbowSprite,
                    Battle::kRocketTargetSprite, 3},
        // The whole row of the struck bubble (a row of the grid is 10 or 11 bubbles).
        PreviewCase{"lightning", ItemType::Lightning, BubbleType::LightningProp, Battle::kAimLineRainbowSprite, "",
                    10},
        PreviewCase{"laser", ItemType::Laser, BubbleType::LaserProp, Battle::kAimLineRainbowSprite, "", 2},
        PreviewCase{"universal", ItemType::UniversalColor, BubbleType::UniversalColorProp,
                    Battle::kAimLineRainbowSprite, "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShootingTest, AnItemReleasedBelowTheBoardIsPutAwayWithAWord) {
    Common::TipManager::RegisterDefaultTemplates();
    BuildWalls();
    BuildGrid(kGrid);
    Battle::ProvideItemMarks(*shooter);
    auto& hud = engine::GameObject::Create("Hud");
    shooter->tipParent = hud;
    StartBattle(10);
    shooter->UseItem(ItemType::Rocket, BubbleType::RocketProp);
    eng.StepMs(300);
    Drag({0.3f, -3.f, 0.f}, {0.3f, -3.f, 0.f});
    EXPECT_EQ(shooter->CurrentItemType(), ItemType::None);
    EXPECT_TRUE(usedItems.empty());
    EXPECT_TRUE(Common::TipManager::Instance().IsShowing(Battle::Shooter::kItemNotFiredTip));
    EXPECT_FALSE(shooter->rocketFx->IsActiveSelf());
}

}  // namespace
}  // namespace shooting_test
