/*
 * Steps the animations of Common::Ami through time at 60 frames a second: coin and item flights,
 * number count-ups, a floating marker and the two-button pop. A test starts one, steps to moments
 * before and after an expected change, and checks labels, active flags, positions and callback
 * counts. Objects in flight are children of the Ami, so its child count tells how many are still
 * on their way. The save and the reference to the Ami are global state, so set-up clears the save
 * and makes a new Ami.
 */
#include <gtest/gtest.h>

#include "ui/ami.h"
#include "core/global.h"
#include "engine/anim/particle_system.h"
#include "engine/loop/headless.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using Common::Global;

class AmiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Global::Config::save = Common::Save{};
        ami = &engine::GameObject::Create("Ami").AddComponent<Common::Ami>();
    }
    // Frames of 1/60 s until the given time from now.
    void StepSeconds(double s) { eng.Step(static_cast<int>(s * 60.0 + 0.5)); }

    engine::test::HeadlessEngine eng;
    // Belongs to its game object, not to the fixture, so it must not be used once a test has
    // destroyed that object.
    Common::Ami* ami = nullptr;
};

// SetUp calls nothing on the component after adding it, so adding it is enough to register it.
TEST_F(AmiTest, RegistersItselfAsTheScenesAmi) { EXPECT_EQ(Global::Object::ami.Get(), ami); }

TEST_F(AmiTest, CoinFlightCountsUpFromTheOldTotalThenCallsBackOnce) {
    Global::Config::save.coin = 1100;  // already credited
    auto& start = engine::GameObject::Create("Start");
    engine::GameObject::Create("Child", &start);
    auto& label = engine::GameObject::Create("Label").AddComponent<engine::Text>();
    label.SetText("1000");
    int calls = 0;
    // The save already holds 1100 while the label still shows the old total, so the animation has
    // to take the text from 1000 to 1100 without crediting anything.
    ami->ButtonCoinAmi(start, label.GetGameObject(), label, 100, [&] { ++calls; });
    // The source is hidden within the call, before a frame has run, and so is its child by its own
    // flag.
    EXPECT_FALSE(start.IsActiveSelf());
    EXPECT_FALSE(start.GetTransform().GetChild(0).GetGameObject().IsActiveSelf());
    eng.Step(1);
    EXPECT_EQ(ami->GetTransform().ChildCount(), Common::Ami::kCoinCount);
    StepSeconds(0.5);
    EXPECT_EQ(label.GetText(), "1000");  // the count-up starts at 0.6 s
    StepSeconds(0.2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ami->GetTransform().ChildCount(), 0);  // every coin has landed
    // Brings the time to about 1.02 s, by which the label must show the full total.
    StepSeconds(0.3);
    EXPECT_EQ(label.GetText(), "1100");
    // The callback had not come at about 0.7 s and must have come exactly once by about 2 s.
    StepSeconds(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AmiTest, ACountUpOfANonNumberStartsFromZero) {
    auto& label = engine::GameObject::Create("Label").AddComponent<engine::Text>();
    label.SetText("abc");
    bool done = false;
    // "abc" cannot be read as a number, so the count runs from 0 to 25. Its 0.3 s end well inside
    // the 0.5 s stepped below.
    ami->TextAmi(label, 25, 0.3f, [&] { done = true; });
    StepSeconds(0.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(label.GetText(), "25");
}

TEST_F(AmiTest, ItemFlightCallsBackOnceAfterAllArrive) {
    auto& end = engine::GameObject::Create("Bag");
    int calls = 0;
    // With an empty list no callback ever comes, so a caller must not wait for one when it has
    // nothing to fly.
    ami->ItemFlyAnim({}, end, [&] { ++calls; }, true);
    StepSeconds(3);
    EXPECT_EQ(calls, 0);

    std::vector<engine::GameObject*> objs;
    for (int i = 0; i < 3; ++i) objs.push_back(&engine::GameObject::Create("Icon"));
    ami->ItemFlyAnim(objs, end, [&] { ++calls; }, true);
    for (auto* o : objs) EXPECT_FALSE(o->IsActiveSelf());
    eng.Step(1);
    EXPECT_EQ(ami->GetTransform().ChildCount(), 3);
    // The copies are gone by about 0.72 s, but the callback comes later: not yet at 1.62 s, done
    // by 1.92 s.
    StepSeconds(0.7);
    EXPECT_EQ(ami->GetTransform().ChildCount(), 0);
    StepSeconds(0.9);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.3);
    EXPECT_EQ(calls, 1);
    // Two more seconds would show a second call, for instance one per icon instead of one per
    // flight.
    StepSeconds(2);
    EXPECT_EQ(calls, 1);
}

// A reward slot flies whole: its picture and its amount leave together from where it stood.
TEST_F(AmiTest, ItemFlightFliesACopyOfTheWholeSlot) {
    auto& end = engine::GameObject::Create("Bag");
    auto& slot = engine::GameObject::Create("Slot");
    slot.AddComponent<engine::ui::Image>().SetSprite("icon_coin");
    slot.GetTransform().SetPosition({120.f, -40.f, 0.f});
    engine::GameObject::Create("Amount", &slot).AddComponent<engine::Text>().SetText("x2");
    // No frame is stepped after this, so the copy is checked where it starts, on the slot's own
    // position.
    ami->ItemFlyAnim({&slot}, end, [] {}, false);
    ASSERT_EQ(ami->GetTransform().ChildCount(), 1);
    engine::GameObject& copy = ami->GetTransform().GetChild(0).GetGameObject();
    EXPECT_TRUE(copy.IsActiveSelf());
    // The slot hides while its copy is active, so the item is not seen twice.
    EXPECT_FALSE(slot.IsActiveSelf());
    EXPECT_FLOAT_EQ(copy.GetTransform().Position().x, 120.f);
    EXPECT_FLOAT_EQ(copy.GetTransform().Position().y, -40.f);
    ASSERT_NE(copy.GetComponent<engine::ui::Image>(), nullptr);
    EXPECT_EQ(copy.GetComponent<engine::ui::Image>()->Sprite(), "icon_coin");
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1);
    const auto* amount = copy.GetTransform().GetChild(0).GetGameObject().GetComponent<engine::Text>();
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->GetText(), "x2");
}

TEST_F(AmiTest, ItemFlightPlaysTheTargetsEffectWhenTheIconsArrive) {
    auto& end = engine::GameObject::Create("Bag");
    auto& fxGo = engine::GameObject::Create("Fx", &end);
    auto& fx = fxGo.AddComponent<engine::ParticleSystem>();
    // Stopped first, so that a playing effect later can be put down to the flight. The system sits
    // on a child of the target, not on the target itself.
    fx.Stop();
    auto& icon = engine::GameObject::Create("Icon");
    ami->ItemFlyAnim({&icon}, end, [] {}, false);
    StepSeconds(0.4);
    EXPECT_FALSE(fx.IsPlaying()) << "not before the icons arrive";
    // Reaches 0.75 s; the arrival therefore lies between 0.4 s and this point.
    StepSeconds(0.35);
    EXPECT_TRUE(fx.IsPlaying());
}

TEST_F(AmiTest, AFlightOfADestroyedAmiNeverCallsBack) {
    auto& end = engine::GameObject::Create("Bag");
    auto& icon = engine::GameObject::Create("Icon");
    int calls = 0;
    ami->ItemFlyAnim({&icon}, end, [&] { ++calls; }, false);
    // The Ami goes while the icon is in flight. The 3 s stepped next are well past the 1.9 s by
    // which the flight of three icons above had called back.
    engine::Destroy(ami->GetGameObject());
    StepSeconds(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Global::Object::ami.Get(), nullptr);
}

TEST_F(AmiTest, FloatDoesNotStack) {
    auto& marker = engine::GameObject::Create("Marker");
    ami->FloatUpAndDown(marker);
    StepSeconds(0.5);
    const float mid = marker.GetTransform().LocalPosition().y;
    EXPECT_GT(mid, 0.f);
    // Called again in mid-air, the float takes the current height as its new base. A first float
    // left running would move the same height as well and spoil the values below.
    ami->FloatUpAndDown(marker);
    StepSeconds(1.0);
    // The rise takes 1 s and the way back another, so the marker is at mid plus floatDistance here
    // and at mid again one second later.
    EXPECT_NEAR(marker.GetTransform().LocalPosition().y, mid + ami->floatDistance, 1.0f);
    StepSeconds(1.0);
    EXPECT_NEAR(marker.GetTransform().LocalPosition().y, mid, 1.0f);
}

}  // namespace

namespace {

TEST_F(AmiTest, ButtonPopOffersTheSecondButtonFirstThenSlidesBoth) {
    std::vector<engine::Button*> buttons;
    std::vector<engine::GameObject*> targets;
    for (int i = 0; i < 2; ++i) {
        auto& go = engine::GameObject::Create("Btn" + std::to_string(i));
        go.SetActive(false);
        buttons.push_back(&go.AddComponent<engine::Button>());
        auto& target = engine::GameObject::Create("Target" + std::to_string(i));
        target.GetTransform().SetPosition({i == 0 ? -2.f : 2.f, 0.f, 0.f});
        targets.push_back(&target);
    }
    // Shows the second button at once, while the first stays hidden until the second has had its
    // time alone.
    ami->ButtonAmp(buttons, targets);
    EXPECT_FALSE(buttons[0]->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(buttons[1]->GetGameObject().IsActiveSelf());
    StepSeconds(1.2);  // scale-in plus most of the second
    EXPECT_FALSE(buttons[0]->GetGameObject().IsActiveSelf());
    StepSeconds(0.3);
    EXPECT_TRUE(buttons[0]->GetGameObject().IsActiveSelf());
    // At about 1.5 s the slide is under way, and the button cannot be pressed until it has
    // arrived.
    EXPECT_FALSE(buttons[1]->Interactable());
    StepSeconds(0.5);
    EXPECT_TRUE(buttons[1]->Interactable());
    // Button i ends on target i: the second at x = 2, the first at x = -2.
    EXPECT_NEAR(buttons[1]->GetTransform().Position().x, 2.f, 1e-3f);
    EXPECT_NEAR(buttons[0]->GetTransform().Position().x, -2.f, 1e-3f);
}

TEST_F(AmiTest, ButtonPopWithTooFewButtonsDoesNothing) {
    auto& go = engine::GameObject::Create("Btn");
    go.SetActive(false);
    auto& only = go.AddComponent<engine::Button>();
    auto& target = engine::GameObject::Create("Target");
    // One button is short of the pair the pop works on, so the call must leave it hidden; a full
    // pop would have ended within these 2 s.
    ami->ButtonAmp({&only}, {&target});
    StepSeconds(2);
    EXPECT_FALSE(go.IsActiveSelf());
}

}  // namespace
