// The effect pool and the floating score texts.

#include <gtest/gtest.h>

#include "battle/bubbles/effect_pool.h"
#include "battle/presentation/score_text.h"
#include "battle/presentation/score_text_pool.h"
#include "core/object_pool.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"

namespace turn_test {
namespace {

// Plays effects and score texts through their pools on a headless engine and checks which copies
// are built, shown and put back. SetUp registers small templates in code, so the pools get their
// objects from here with short, known times. Each test then plays something, steps the clock past
// those times and looks at the idle count. The counter in the effect template tells a new copy
// from a reused one.
class PoolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Templates::Register("Effects/Boom", [this](engine::GameObject* parent) -> engine::GameObject& {
            ++made;
            auto& go = engine::GameObject::Create("Boom", parent);
            auto& data = go.AddComponent<Battle::EffectData>();
            data.effectType = Battle::EffectType::Boom;
            data.duration = 0.2f;
            return go;
        });
        engine::Templates::Register("Test/ScoresText", [](engine::GameObject* parent) -> engine::GameObject& {
            auto& go = engine::GameObject::Create("ScoresText", parent);
            auto& text = go.AddComponent<Battle::ScoresText>();
            text.scaleDuration = 0.2f;
            text.lifetime = 0.5f;
            text.dimDuration = 0.3f;
            return go;
        });
    }

    engine::test::HeadlessEngine eng;
    int made = 0;
};

TEST_F(PoolsTest, EffectsComeBackUpToTheCapAndAreReused) {
    auto& go = engine::GameObject::Create("EffectPool");
    auto& pool = go.AddComponent<Battle::EffectPool>();
    ASSERT_EQ(Battle::EffectPool::Instance(), &pool);
    const int firstOrder = pool.curSortingOrder;
    // No time passes between these plays, so nothing can come back and each needs its own copy:
    // 31, one more than the pool keeps.
    for (int i = 0; i < 31; ++i) pool.PlayFx(Battle::EffectType::Boom, {0.f, 0.f, 0.f});
    EXPECT_EQ(made, 31);
    EXPECT_EQ(pool.curSortingOrder, firstOrder + 31);
    // 400 ms is past the effect's 0.2 seconds. All 31 have ended, but only 30 are kept.
    eng.StepMs(400);
    EXPECT_EQ(pool.IdleCount(Battle::EffectType::Boom), 30u);
    for (int i = 0; i < 30; ++i) pool.PlayFx(Battle::EffectType::Boom, {1.f, 0.f, 0.f});
    EXPECT_EQ(made, 31);  // no new copy while idle ones wait
    EXPECT_EQ(pool.IdleCount(Battle::EffectType::Boom), 0u);
    // A kind without a template gives nothing and no error.
    EXPECT_EQ(pool.Get(Battle::EffectType::Ice), nullptr);
}

TEST_F(PoolsTest, ScoreTextsShowOnlyInScoreModesAndReturnAfterTheirShow) {
    auto& go = engine::GameObject::Create("ScoresTextPool");
    auto& objectPool = go.AddComponent<Common::ObjectPool>();
    objectPool.prefab = "Test/ScoresText";
    int mode = 3;
    auto& texts = go.AddComponent<Battle::ScoresTextPool>();
    // The pool asks for the mode through this callback, so changing the local variable is enough
    // to affect the next Play.
    texts.gameMode = [&mode] { return mode; };
    ASSERT_EQ(Battle::ScoresTextPool::Instance(), &texts);

    texts.Play("50", {0.f, 1.f, 0.f});
    EXPECT_EQ(go.GetComponentsInChildren<Battle::ScoresText>(true).size(), 0u);

    mode = 0;
    texts.Play("50", {0.f, 1.f, 0.f});
    auto shown = go.GetComponentsInChildren<Battle::ScoresText>(false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->shownText, "50");
    // The whole show is 0.1 seconds longer than the three times set in the template, 0.2 + 0.5 +
    // 0.3. The text is therefore still active after 1000 ms and gone after 1250.
    EXPECT_FLOAT_EQ(shown[0]->TotalSeconds(), 1.1f);
    eng.StepMs(1000);
    EXPECT_TRUE(shown[0]->GetGameObject().IsActiveSelf());
    EXPECT_GT(shown[0]->GetTransform().Position().y, 1.f);  // rising while it fades
    eng.StepMs(250);
    // The returned text is switched off and kept by the object pool, so the pointer from the
    // earlier lookup can still be used here.
    EXPECT_FALSE(shown[0]->GetGameObject().IsActiveSelf());
    EXPECT_EQ(objectPool.IdleCount(), 1u);
}

}  // namespace
}  // namespace turn_test
