/*
 * Runs the small UI widgets on a headless engine: a countdown, a press zoom, a coin label, a
 * progress bar, a spinner, a breathing image, a particle trigger and the scroll helpers. Most
 * tests follow one pattern: build an object with the widget, step a known stretch of time, and
 * compare the visible value with the one that time should give. Several then disable or destroy
 * the widget and step further, to show that nothing keeps running. The event centre is shared
 * between tests, so the common fixture clears it at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/auto_rotate.h"
#include "ui/breathing_effect.h"
#include "ui/particle_system_answer.h"
#include "ui/coins_view.h"
#include "core/event_center.h"
#include "core/global.h"
#include "ui/progress_bar.h"
#include "ui/scroll_rect_extensions.h"
#include "ui/ui_btn_zoom.h"
#include "ui/ui_countdown.h"
#include "engine/anim/particle_system.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace {

using engine::GameObject;

class WidgetTest : public ::testing::Test {
protected:
    // The centre is reached through static calls and would carry listeners into the next test. The
    // body runs before eng is destroyed, so the listeners go first.
    ~WidgetTest() override { Common::EventCenter::Clear(); }
    engine::test::HeadlessEngine eng;
};

// ---- countdown ----

class CountdownTest : public WidgetTest {
protected:
    // The countdown is not handed a label. It writes to the Text on its own object, so both
    // components belong together.
    CountdownTest() {
        GameObject& go = GameObject::Create("Timer");
        label = &go.AddComponent<engine::Text>();
        countdown = &go.AddComponent<UI::UICountdown>();
    }
    // Records each value it is asked to format, which lets a test check the values in order as
    // well as the last text.
    std::function<std::string(int)> Show() {
        return [this](int s) {
            shown.push_back(s);
            return "t" + std::to_string(s);
        };
    }
    // The name tells which of several countdowns completed, and the number is the value it
    // completed with, as in "a:0".
    std::function<void(int)> Done(const std::string& who) {
        return [this, who](int s) { completions.push_back(who + ":" + std::to_string(s)); };
    }
    engine::Text* label = nullptr;
    UI::UICountdown* countdown = nullptr;
    std::vector<int> shown;
    std::vector<std::string> completions;
};

TEST_F(CountdownTest, ShowsOneValuePerSecondThenCompletesWithZero) {
    countdown->StartCountdown(3, Show(), Done("a"));
    EXPECT_EQ(label->GetText(), "t3");
    eng.StepMs(1000);
    EXPECT_EQ(label->GetText(), "t2");
    eng.StepMs(1000);
    EXPECT_EQ(label->GetText(), "t1");
    EXPECT_TRUE(completions.empty());
    eng.StepMs(1000);
    // The formatter is not asked for 0. That value goes to the completion alone, so the label's
    // last text is "t1".
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(completions, (std::vector<std::string>{"a:0"}));
}

TEST_F(CountdownTest, NonPositiveCompletesAtOnceWithoutTouchingTheLabel) {
    label->SetText("keep");
    for (int s : {0, -4}) {
        completions.clear();
        countdown->StartCountdown(s, Show(), Done("z"));
        // No frame has been stepped, so the completion ran inside StartCountdown. It receives the
        // value as given, -4 included, and not a value raised to 0.
        EXPECT_EQ(completions, (std::vector<std::string>{"z:" + std::to_string(s)}));
    }
    EXPECT_EQ(label->GetText(), "keep");
}

TEST_F(CountdownTest, DateRangeCutsFractions) {
    const engine::DateTime start(2025, 5, 7, 10, 0, 0);
    // 2900 ms is 2.9 s and is cut to 2, not rounded to 3.
    countdown->StartCountdown(start, start.AddMilliseconds(2900), Show(), Done("d"));
    EXPECT_EQ(label->GetText(), "t2");
}

// A newer countdown supersedes an older one, whatever the older one was showing; only the
// newer one ever completes, once, when it runs out.
TEST_F(CountdownTest, NewerCountdownSupersedesTheOlderOne) {
    // Showing 1, the older countdown would run out 0.7 s after the newer one starts, inside the
    // first full second stepped. Showing 5, it would run out at 5 s, which the last step passes at
    // 5.3 s.
    for (int olderShowing : {5, 1}) {
        SCOPED_TRACE(olderShowing);
        completions.clear();
        countdown->StartCountdown(olderShowing, Show(), Done("old"));
        eng.StepMs(300);
        countdown->StartCountdown(3, Show(), Done("new"));
        EXPECT_EQ(label->GetText(), "t3");
        eng.StepMs(1000);
        EXPECT_TRUE(completions.empty());
        EXPECT_EQ(label->GetText(), "t2");
        eng.StepMs(2000);
        EXPECT_EQ(completions, (std::vector<std::string>{"new:0"}));
        eng.StepMs(2000);
        EXPECT_EQ(completions.size(), 1u);
    }
}

TEST_F(CountdownTest, DestroyingTheLabelEndsTheCountdown) {
    countdown->StartCountdown(2, Show(), Done("a"));
    // Removes the label and the countdown together. The three seconds that follow go past the two
    // it had to run.
    engine::Destroy(countdown->GetGameObject());
    eng.StepMs(3000);
    EXPECT_TRUE(completions.empty());
}

// ---- press zoom ----

class BtnZoomTest : public WidgetTest {
protected:
    // The zoom shares its object with the button, whose interactable state decides whether a press
    // counts.
    BtnZoomTest() {
        GameObject& go = GameObject::Create("Btn");
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::ui::Image>();
        btn = &go.AddComponent<engine::Button>();
        zoom = &go.AddComponent<Common::UIBtnZoom>();
    }
    float ScaleX() const { return zoom->GetTransform().LocalScale().x; }
    engine::Button* btn = nullptr;
    Common::UIBtnZoom* zoom = nullptr;
    engine::PointerEventData data;
};

TEST_F(BtnZoomTest, PressShrinksToDownScaleAndReleaseRestores) {
    zoom->OnPointerDown(data);
    // The press alone changes nothing; the scale moves with the frames. After 3 it lies between 1
    // and 0.9, and after 13 it has arrived.
    EXPECT_FLOAT_EQ(ScaleX(), 1.f);
    eng.Step(3);
    EXPECT_LT(ScaleX(), 1.f);
    EXPECT_GT(ScaleX(), 0.9f);
    eng.Step(10);
    EXPECT_FLOAT_EQ(ScaleX(), 0.9f);
    zoom->OnPointerUp(data);
    eng.Step(10);
    EXPECT_FLOAT_EQ(ScaleX(), 1.f);
}

TEST_F(BtnZoomTest, NonInteractableButtonIgnoresPresses) {
    btn->SetInteractable(false);
    zoom->OnPointerDown(data);
    eng.Step(10);
    EXPECT_FLOAT_EQ(ScaleX(), 1.f);
}

TEST_F(BtnZoomTest, DisablingAPressedButtonRestoresAtOnceAndStaysRestored) {
    zoom->OnPointerDown(data);
    eng.Step(3);
    zoom->SetEnabled(false);
    // Checked before a frame runs, so the scale is put back directly and not by an animation. The
    // ten frames after it show that the shrink under way was stopped too and does not pull the
    // scale down again.
    EXPECT_FLOAT_EQ(ScaleX(), 1.f);
    eng.Step(10);
    EXPECT_FLOAT_EQ(ScaleX(), 1.f);
}

TEST_F(BtnZoomTest, DownScaleIsAbsolute) {
    GameObject& go = GameObject::Create("Big");
    go.GetTransform().SetLocalScale({2.f, 2.f, 2.f});
    go.AddComponent<engine::RectTransform>();
    go.AddComponent<engine::Button>();
    auto& big = go.AddComponent<Common::UIBtnZoom>();
    big.OnPointerDown(data);
    eng.Step(12);
    // The pressed size is 0.9 itself, not 0.9 x 2 = 1.8. The release goes back to the scale the
    // object had before the press, which is 2 and not 1.
    EXPECT_FLOAT_EQ(go.GetTransform().LocalScale().x, 0.9f);
    big.OnPointerUp(data);
    eng.Step(12);
    EXPECT_FLOAT_EQ(go.GetTransform().LocalScale().x, 2.f);
}

// ---- coin label, progress bar, spinner, breathing ----

TEST_F(WidgetTest, CoinsViewFollowsCoinChangesOnlyWhileEnabled) {
    Common::Global::Config::save.coin = 1234;
    GameObject& go = GameObject::Create("Coins");
    auto& text = go.AddComponent<engine::Text>();
    auto& view = go.AddComponent<UI::CoinsView>();
    view.coinsText = &text;
    // The label was assigned after the component had been added, so switching it off and on makes
    // it read the save again with the label in place.
    view.SetEnabled(false);
    view.SetEnabled(true);
    EXPECT_EQ(text.GetText(), "1234");
    // The save still holds 1234 here, so the 1700 on the label comes from the event's own value.
    Common::EventCenter::Broadcast(Common::EventType::UpdateCoin, 1700);
    EXPECT_EQ(text.GetText(), "1700");
    view.SetEnabled(false);
    Common::EventCenter::Broadcast(Common::EventType::UpdateCoin, 99);
    EXPECT_EQ(text.GetText(), "1700");
    EXPECT_EQ(Common::EventCenter::ListenerCount(Common::EventType::UpdateCoin), 0u);
    // Changed without an event while the view is enabled or not, the save is read on enabling,
    // which is how a view catches up on what it missed.
    Common::Global::Config::save.coin = 50;
    view.SetEnabled(true);
    EXPECT_EQ(text.GetText(), "50");
}

TEST_F(WidgetTest, ProgressBarFillsForFiveSecondsAndNeverPasses) {
    GameObject& go = GameObject::Create("Bar");
    go.AddComponent<engine::RectTransform>();
    auto& slider = go.AddComponent<engine::Slider>();
    slider.SetRange(0.f, 10.f);
    auto& bar = go.AddComponent<ProgressBar>();
    bar.slider = &slider;
    // The slider gains about 1 per second, so it stands near 2 here. After 6 s it has stopped at
    // 5, although the range reaches 10.
    eng.StepMs(2000);
    EXPECT_NEAR(slider.Value(), 2.f, 0.05f);
    eng.StepMs(4000);
    const float stopped = slider.Value();
    EXPECT_LE(stopped, 5.f);
    EXPECT_GT(stopped, 4.9f);
    eng.StepMs(1000);
    EXPECT_FLOAT_EQ(slider.Value(), stopped);
}

TEST_F(WidgetTest, AutoRotateSpinsWhileEnabled) {
    GameObject& go = GameObject::Create("Spinner");
    auto& rot = go.AddComponent<Common::AutoRotate>();
    eng.StepMs(1000);
    EXPECT_NEAR(go.GetTransform().LocalEulerZ(), 180.f, 5.f);
    // 2.5 s at 180 degrees per second is 450 degrees, which reads as 90 once the full turn is
    // taken off.
    eng.StepMs(1500);  // into the second turn
    EXPECT_NEAR(go.GetTransform().LocalEulerZ(), 90.f, 5.f);
    rot.SetEnabled(false);
    const float z = go.GetTransform().LocalEulerZ();
    eng.StepMs(500);
    EXPECT_FLOAT_EQ(go.GetTransform().LocalEulerZ(), z);
}

TEST_F(WidgetTest, ParticleAnswerStartsOnlyAStoppedEffect) {
    GameObject& go = GameObject::Create("Burst");
    auto& ps = go.AddComponent<engine::ParticleSystem>();
    ps.playOnAwake = false;
    ps.duration = 2.f;
    ps.Stop();
    auto& answer = go.AddComponent<ParticleSystemAnswer>();
    answer.particleSystem = &ps;
    ASSERT_TRUE(ps.IsStopped());
    answer.PlayParticleSystem();
    EXPECT_TRUE(ps.IsPlaying());
    eng.StepMs(500);
    // Stopped emitting with particles still in the air: the burst is not started over.
    ps.Stop();
    // Without living particles the effect would count as stopped, and the call below would be
    // allowed to start it.
    ASSERT_GT(ps.ParticleCount(), 0);
    answer.PlayParticleSystem();
    EXPECT_FALSE(ps.IsPlaying());
    answer.particleSystem = {};
    answer.PlayParticleSystem();  // no effect set: nothing
}

TEST_F(WidgetTest, BreathingPausesWhileDisabled) {
    GameObject& go = GameObject::Create("Glow");
    go.AddComponent<engine::RectTransform>();
    auto& img = go.AddComponent<engine::ui::Image>();
    auto& breath = go.AddComponent<UI::BreathingEffect>();
    breath.image = &img;
    // The alpha goes from 1 to 0.5 in one second and back in the next.
    eng.StepMs(1000);
    EXPECT_NEAR(img.GetColor().a, 0.5f, 0.03f);
    eng.StepMs(500);
    EXPECT_GT(img.GetColor().a, 0.6f);
    EXPECT_LT(img.GetColor().a, 0.95f);
    breath.SetEnabled(false);
    const float a = img.GetColor().a;
    eng.StepMs(500);
    EXPECT_FLOAT_EQ(img.GetColor().a, a);
    // The half second spent disabled does not count. With 1.5 s before it and 0.5 s after, the
    // cycle stands at 2 s, where the alpha is back at 1.
    breath.SetEnabled(true);
    eng.StepMs(500);
    EXPECT_NEAR(img.GetColor().a, 1.f, 0.05f);
    eng.StepMs(1000);  // back and forth
    EXPECT_NEAR(img.GetColor().a, 0.5f, 0.05f);
}

// ---- scroll to item ----

struct ScrollCase {
    // expected is item / (children - 1), with items counted from 0: item 2 of 5 gives 2 / 4 = 0.5.
    // A single child would make the divisor 0, and its expected position is 0.
    int children;
    int item;
    float expected;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// beside the one WidgetTest already has.
class ScrollToItemTest : public WidgetTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollToItemTest, EndsAtTheItemsShareOfTheScrollAxis) {
    const ScrollCase c = GetParam();
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    GameObject& viewGo = GameObject::Create("View", &canvas);
    auto& viewRt = viewGo.AddComponent<engine::RectTransform>();
    viewRt.SetSizeDelta({400, 400});
    auto& scroll = viewGo.AddComponent<engine::ScrollRect>();
    GameObject& contentGo = GameObject::Create("Content", &viewGo);
    auto& content = contentGo.AddComponent<engine::RectTransform>();
    content.SetAnchors({0, 1}, {0, 1});
    content.SetPivot({0, 1});
    // The content is 2000 wide in a view of 400, which leaves 1600 to scroll. Without that
    // overflow the normalized position would say nothing.
    content.SetSizeDelta({2000, 400});
    auto& group = contentGo.AddComponent<engine::HorizontalLayoutGroup>();
    group.spacing = 12.f;
    group.padding.left = 7.f;
    for (int i = 0; i < c.children; ++i) GameObject::Create("Item", &contentGo).AddComponent<engine::RectTransform>();
    scroll.SetContent(&content);
    scroll.SetVertical(false);
    scroll.SetHorizontal(true);
    // Gives the layout a frame to place the items before the scroll target is worked out from
    // them.
    eng.Step();
    EXPECT_FLOAT_EQ(Extensions::ScrollRectExtensions::spacing(scroll), 12.f);
    EXPECT_FLOAT_EQ(Extensions::ScrollRectExtensions::padding(scroll).left, 7.f);

    bool done = false;
    engine::Task<> task = Extensions::ScrollRectExtensions::ScrollToItem(scroll, c.item, 0.3f);
    // The limit makes a scroll that does not finish fail the test instead of stepping on without
    // end.
    EXPECT_TRUE(eng.StepUntil([&] { return task.IsDone(); }, 120));
    done = task.IsDone();
    ASSERT_TRUE(done);
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), c.expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Items, ScrollToItemTest,
                         ::testing::Values(ScrollCase{5, 0, 0.f}, ScrollCase{5, 4, 1.f}, ScrollCase{5, 2, 0.5f},
                                           ScrollCase{1, 0, 0.f}));

TEST_F(WidgetTest, ScrollHelpersWithoutAGroupAnswerZero) {
    GameObject& viewGo = GameObject::Create("View");
    viewGo.AddComponent<engine::RectTransform>();
    auto& scroll = viewGo.AddComponent<engine::ScrollRect>();
    // With both axes off, no content and no layout group, the helpers have nothing to read and
    // must answer with zeros.
    scroll.SetHorizontal(false);
    scroll.SetVertical(false);
    EXPECT_FLOAT_EQ(Extensions::ScrollRectExtensions::spacing(scroll), 0.f);
    EXPECT_FLOAT_EQ(Extensions::ScrollRectExtensions::padding(scroll).Horizontal(), 0.f);
}

}  // namespace
