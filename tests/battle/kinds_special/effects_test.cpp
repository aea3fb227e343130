// What the special kinds' effects show: colours and turns.

#include "battle/bubbles/effect_pool.h"
#include "core/env.h"
#include "engine/object/templates.h"
#include "tests/battle/kinds_special/special_fixture.h"

namespace special_test {
namespace {

// Replaces the effect templates with small ones, so that the tests can find a playing effect and
// read its colour, parent and angle.
class EffectsTest : public SpecialTest {
protected:
    void SetUp() override {
        SpecialTest::SetUp();
        for (auto type : {Battle::EffectType::Normal, Battle::EffectType::Arrow, Battle::EffectType::Paintball}) {
            const std::string name(Battle::EffectTypeName(type));
            // type and name are captured by value, because the template is built later, when the
            // loop variables are gone.
            engine::Templates::Register("Effects/" + name, [type, name](engine::GameObject* parent) -> engine::GameObject& {
                auto& go = engine::GameObject::Create(name, parent);
                auto& data = go.AddComponent<Battle::EffectData>();
                data.effectType = type;
                // Much longer than the 300 ms the tests wait, so an effect is still active when
                // they look for it.
                data.duration = 2.f;
                auto& pic = engine::GameObject::Create("Pic", &go);
                pic.AddComponent<engine::SpriteRenderer>(std::string("soft_circle"));
                return go;
            });
        }
        auto& go = engine::GameObject::Create("EffectPool");
        pool = &go.AddComponent<Battle::EffectPool>();
    }

    // The playing effect of a kind, anywhere in the scene.
    static Battle::EffectData* Playing(Battle::EffectType type) {
        // Returns the first active match, so a test that plays the same kind twice must hide the
        // first effect before it looks for the second. Returns null when none is active.
        for (auto* d : engine::FindObjectsOfType<Battle::EffectData>()) {
            if (d->effectType == type && d->GetGameObject().IsActiveInHierarchy()) return d;
        }
        return nullptr;
    }

    // The expected colour comes from the default colour map, so the tests hold no colour values of
    // their own.
    static engine::Color Display(BubbleColor c) {
        return Common::BubbleColorMap::Default().GetBubbleColor(static_cast<int>(c));
    }

    Battle::EffectPool* pool = nullptr;
};

// For a red and blue bubble the peel must flash red, although the bubble itself is already blue by
// then. The final pop flashes blue, while MatchedColor still says red from the peel, so the effect
// cannot take its colour from the same place both times.
TEST_F(EffectsTest, APeelShowsTheColourTakenOffAndAPopTheColourLeft) {
    auto& dbl = PutDouble({0, 1}, BubbleColor::Red, BubbleColor::Blue);
    auto& red = Put(4, {0, 5});
    Ready();
    dbl.OnColorMatched(&red);
    dbl.PlayAnim();
    eng.StepMs(300);
    Battle::EffectData* peel = Playing(Battle::EffectType::Normal);
    ASSERT_NE(peel, nullptr);
    EXPECT_EQ(peel->startColor, Display(BubbleColor::Red));
    // The bubble stays on the board after a peel, so it must still have its full size once the
    // effect has started.
    EXPECT_EQ(dbl.GetTransform().LocalScale().x, 1.f);
    // Otherwise the search after the pop could return this red effect again.
    peel->GetGameObject().SetActive(false);
    auto& blue = Put(1, {0, 6});
    dbl.OnColorMatched(&blue);
    dbl.PlayAnim();
    eng.StepMs(300);
    Battle::EffectData* pop = Playing(Battle::EffectType::Normal);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->startColor, Display(BubbleColor::Blue));
}

// Needs no waiting: PlayAnim starts the effect, puts the bubble back to Idle and changes its
// sprite in the same call. As a child of the paintball the effect stays on it wherever the bubble
// goes.
TEST_F(EffectsTest, ThePaintEffectSitsOnThePaintballInItsNewColour) {
    auto& paint = static_cast<TestPaintball&>(Put(56, {0, 2}));
    auto& green = Put(2, {0, 3});
    Ready();
    paint.OnAroundMatched(&green);
    paint.PlayAnim();
    Battle::EffectData* fx = Playing(Battle::EffectType::Paintball);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetTransform().Parent(), &paint.GetTransform());
    EXPECT_EQ(fx->GetGameObject().GetComponentInChildren<engine::SpriteRenderer>()->GetColor(), Display(BubbleColor::Green));
    EXPECT_EQ(paint.GetState(), BubbleState::Idle);
    EXPECT_EQ(paint.bubbleSprite->SpriteName(), "bubble_green");
}

// The angles count from a picture that points left. Turning it by -60 degrees gives up-left, 180
// gives right and 240 gives up-right.
TEST_F(EffectsTest, TheArrowEffectPointsTheWayTheArrowPoints) {
    const struct {
        int type;
        float angle;
    } cases[] = {{61, 180.f}, {62, 0.f}, {63, -60.f}, {64, 240.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        matrix().Clear();
        auto& arrow = Put(c.type, {0, 3});
        Ready();
        arrow.OnMatched(nullptr);
        arrow.PlayAnim();
        Battle::EffectData* fx = Playing(Battle::EffectType::Arrow);
        ASSERT_NE(fx, nullptr);
        // Compares the number itself, so 240 and -120 would count as different although they look
        // the same.
        EXPECT_FLOAT_EQ(fx->GetTransform().EulerZ(), c.angle);
        // Each case plays an effect of the same kind, so this one must not be found by the next
        // search.
        fx->GetGameObject().SetActive(false);
        eng.Step(2);
    }
}

}  // namespace
}  // namespace special_test
