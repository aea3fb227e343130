/*
 * Runs the bubble fall and hit-recoil animations on a headless engine stepped by hand, and checks
 * their timing, reach and end state. The fixture routes the animation sounds into a list that the
 * tests read. A test makes a bubble, starts an animation, steps the engine and samples the
 * position as it goes.
 */
#include "battle/bubbles/bubble_anim.h"

#include <optional>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_kinds.h"
#include "engine/base/random.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "tests/battle/fake_battle_services.h"

namespace battle_test {
namespace {

using Battle::Bubble::Bubble;

class BubbleMotion : public ::testing::Test {
protected:
    void SetUp() override {
        soundScope.emplace(soundRecorder);
        soundRecorder.sounds = &sounds;
    }
    void TearDown() override { soundScope.reset(); }

    Bubble& MakeAt(engine::Vec3 world) {
        auto& go = engine::GameObject::Create("bubble");
        auto& b = go.AddComponent<Battle::Bubble::NormalBubble>();
        auto& sprite = engine::GameObject::Create("Sprite", &go).AddComponent<engine::SpriteRenderer>();
        b.bubbleSprite = sprite;
        go.GetTransform().SetPosition(world);
        return b;
    }

    engine::test::HeadlessEngine engine_{1.0 / 100.0};
    std::vector<std::string> sounds;
    battle_test::SoundRecorder soundRecorder;
    // Declared last, so it is destroyed before the recorder and the list it depends on; TearDown
    // already ends the scope while both still exist.
    std::optional<Common::Services::Scope<Battle::Bubble::BubbleAnim::ISoundEffects>> soundScope;
};

TEST_F(BubbleMotion, DropFallsBelowTheLineThenGoes) {
    // Target 0.2 + 0.5 * 0.6 below the drop line, no sideways drift.
    engine::ScopedRandomScript script({0.5, 0.5});
    Bubble& b = MakeAt({1.f, 2.f, 0.f});
    // The bubble is destroyed at the end of its fall and b then dangles, so the loop watches it
    // through a Ref that turns null.
    engine::Ref<Bubble> ref = b;
    engine::Task<> fall = b.DropAnim();
    const float target = -1.06f - 0.5f;
    // From y = 2 down to -1.56 is 3.56 units: sqrt(7.12 / 9.8) is about 0.85 s, plus 0.2 s makes
    // about 1.05 s. The check allows three steps of error.
    const double expected = 0.2 + std::sqrt(2.0 * (2.0 - target) / 9.8);
    float lowest = 2.f;
    double elapsed = 0;
    while ((ref.Get() != nullptr) && elapsed < 5.0) {
        // Sampled before the step, since the bubble may be gone after it.
        lowest = std::min(lowest, ref->GetTransform().Position().y);
        engine_.Step();
        elapsed += 0.01;
    }
    EXPECT_FALSE((ref.Get() != nullptr));
    EXPECT_NEAR(elapsed, expected, 0.03);
    EXPECT_GE(lowest, target - 1e-3f);
    EXPECT_LE(lowest, -1.06f - 0.2f);
    EXPECT_TRUE(fall.IsCompletedSuccessfully());
    EXPECT_EQ(sounds, std::vector<std::string>{"BubbleReBound"});
}

TEST_F(BubbleMotion, DropEndsQuietlyWhenTheBubbleGoesFirst) {
    Bubble& b = MakeAt({0.f, 3.f, 0.f});
    engine::Task<> fall = b.DropAnim();
    engine_.Step(10);
    engine::Destroy(b.GetGameObject());
    // These 2 s outlast a normal fall from this height, so a late sound would show up below.
    engine_.Step(200);
    EXPECT_TRUE(fall.IsDone());
    EXPECT_FALSE(fall.IsCompletedSuccessfully());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(BubbleMotion, HitRecoilReturnsToRest) {
    Bubble& b = MakeAt({0.5f, 0.5f, 0.f});
    const engine::Vec3 rest = b.GetTransform().LocalPosition();
    b.HitAnim({0.f, 1.f, 0.f}, 1.f, 7, 2.f);
    float furthest = 0.f;
    for (int i = 0; i < 60; ++i) {
        engine_.Step();
        furthest = std::max(furthest, std::fabs(b.GetTransform().LocalPosition().y - rest.y));
    }
    EXPECT_GT(furthest, 0.005f);
    EXPECT_LE(furthest, 0.04f + 1e-4f);
    // Exact equality on purpose: stopping merely near the rest position would let repeated hits
    // add up to a drift.
    EXPECT_EQ(b.GetTransform().LocalPosition(), rest);
    // A zero direction does not move it.
    b.HitAnim({0.f, 0.f, 0.f}, 1.f, 7, 2.f);
    engine_.Step(20);
    EXPECT_EQ(b.GetTransform().LocalPosition(), rest);
}

}  // namespace
}  // namespace battle_test
