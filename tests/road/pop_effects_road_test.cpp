// A level played from the menu: every pop shows its effect from the battle's pool and its
// points float over the board as text on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/bubbles/effect_pool.h"
#include "battle/presentation/effect_templates.h"
#include "battle/presentation/score_text.h"
#include "engine/anim/particle_system.h"
#include "engine/loop/engine.h"
#include "engine/object/game_object.h"
#include "tests/road/road_game.h"

namespace road {
namespace {

TEST(RoadPops, PopsPlayTheirEffectsAndFloatTheirPointsOnTheScreen) {
    DataFolder data;
    ReturningPlayer player;
    player.level = 3;
    data.WriteReturningPlayer(player);
    RoadGame game(data.Path());
    ASSERT_TRUE(game.WaitForScene("Main", 20.0));
    game.StepSeconds(2.0);
    game.CloseOpenPanels();
    ASSERT_TRUE(game.StartLevelFromMenu(3));

    // The highest number of effects active in a single frame.
    int effectsSeen = 0;
    // A sum over all frames, not a number of particles: 10 that live for 3 frames add 30. Only
    // being above zero matters.
    int particlesSeen = 0;
    std::string pointsOnScreen;
    bool dumped = false;
    // PlayBattle steps through the whole level before it returns, and effects are over by then, so
    // they are sampled as each frame is rendered.
    const int hook = engine::Engine::AddHook(engine::FramePhase::Render, [&] {
        int playing = 0;
        for (auto* d : engine::FindObjectsOfType<Battle::EffectData>()) {
            // A pooled effect can exist without playing, so only active objects count.
            if (d->GetGameObject().IsActiveInHierarchy()) ++playing;
        }
        effectsSeen = std::max(effectsSeen, playing);
        for (auto* ps : engine::FindObjectsOfType<engine::ParticleSystem>()) particlesSeen += ps->ParticleCount();
        // Once points have been read the screen is not dumped again; the two counts above go on.
        if (dumped) return;
        for (auto* t : engine::FindObjectsOfType<Battle::ScoresText>()) {
            auto* label = t->GetComponent<Battle::ScoresLabel>();
            engine::GameObject* go = label ? label->Label() : nullptr;
            if (!t->GetGameObject().IsActiveInHierarchy() || !go || !go->IsActiveInHierarchy()) continue;
            // Read back from the screen: the label is a text node over the board.
            for (const engine::ui::UiDumpNode& n : game.Screen().nodes) {
                if (n.path.find("ScoresTexts/ScoresLabel") != std::string::npos && !n.text.empty()) {
                    pointsOnScreen = n.text;
                    dumped = true;
                }
            }
            // One visible label is enough for this frame, as the dump already covers the whole
            // screen.
            break;
        }
    });
    const bool ended = game.PlayBattle();
    // Removed before the assertion, which may leave the test early: the hook refers to local
    // variables by reference.
    engine::Engine::RemoveHook(hook);
    ASSERT_TRUE(ended);
    EXPECT_GT(effectsSeen, 0) << "no pop effect played";
    EXPECT_GT(particlesSeen, 0) << "the effects drew no particles";
    ASSERT_FALSE(pointsOnScreen.empty()) << "no floating points on the screen";
    EXPECT_GT(std::stoi(pointsOnScreen), 0);
}

}  // namespace
}  // namespace road
