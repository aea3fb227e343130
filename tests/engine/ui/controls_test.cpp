/*
 * Drives toggles and sliders with simulated pointer presses and checks both their state and the
 * change events they send. The toggle cases share a fixture with three toggles in one group and a
 * log of events, while the slider cases run one test body over a table of directions, rounding and
 * clamping. Both lay out their canvas first and call Step before the first press.
 */
#include <gtest/gtest.h>

#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

class ToggleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject& canvas = MakeCanvas("Canvas");
        group = &canvas.AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            ui::Image& bg = MakeImage("Toggle" + std::to_string(i), canvas, {100.f + 200.f * i, 100, 100, 100});
            ui::Image& check = MakeImage("Check", bg.GetGameObject(), {25, 25, 50, 50});
            // The check covers the middle of its toggle, where Tap presses, so it must not take
            // the press in place of the background that holds the Toggle.
            check.SetRaycastTarget(false);
            Toggle& t = bg.GetGameObject().AddComponent<Toggle>();
            t.SetCheckGraphic(&check);
            t.SetGroup(group);
            t.onValueChanged.AddListener([this, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
            toggles[i] = &t;
        }
        // Toggle 0 starts on; the log is cleared afterwards so that a test sees only the events it
        // causes.
        toggles[0]->SetIsOn(true);
        events.clear();
        Step();
    }
    void Tap(int i) {
        // The centre of toggle i: its box starts at 100 + 200 * i and is 100 wide, so toggle 2 is
        // pressed at x = 550.
        Vec2 p{150.f + 200.f * i, 150.f};
        Down(p);
        Up(p);
    }
    ToggleGroup* group = nullptr;
    Toggle* toggles[3] = {};
    std::vector<std::string> events;
};

TEST_F(ToggleTest, AGroupKeepsOneOn) {
    Tap(2);
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(toggles[2]->CheckGraphic()->IsEnabled());
    EXPECT_FALSE(toggles[0]->CheckGraphic()->IsEnabled());
    // The order matters: the toggle that goes off reports before the one that replaces it.
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
    Tap(2);
    EXPECT_TRUE(toggles[2]->IsOn()) << "the last one on stays on";
    group->SetAllowSwitchOff(true);
    Tap(2);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleTest, SettingWithoutNotifyIsSilent) {
    // The group rule still applies without events: toggle 0 goes off, and it stays silent too.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(toggles[0]->IsOn());
    ASSERT_EQ(group->ActiveToggles().size(), 1u);
    EXPECT_EQ(group->ActiveToggles()[0], toggles[1]);
}

struct SliderCase {
    const char* name;
    Slider::Direction direction;
    bool wholeNumbers;
    float pressX;  // along a 400-unit track starting at x = 100
    float expect;  // value in 0..10
    float dragX;
    float expectDrag;
};

// A press at 200 is (200 - 100) / 400 = 0.25 of the track, so 2.5, or 7.5 from the right. With
// whole numbers, 218 gives 2.95 and 236 gives 3.4, and both round to 3. A drag to 900 would give
// 20 and is held at 10.
const SliderCase kSliderCases[] = {
    {"left to right", Slider::Direction::LeftToRight, false, 200, 2.5f, 204, 2.6f},
    {"right to left", Slider::Direction::RightToLeft, false, 200, 7.5f, 204, 7.4f},
    {"whole numbers round", Slider::Direction::LeftToRight, true, 218, 3.f, 236, 3.f},
    {"clamped past the end", Slider::Direction::LeftToRight, false, 480, 9.5f, 900, 10.f},
};

class SliderTest : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, PressSetsTheValueAndMovesTheFill) {
    const SliderCase& c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& track = MakeImage("Slider", canvas, {100, 100, 400, 40});
    Slider& slider = track.GetGameObject().AddComponent<Slider>();
    RectTransform& fill = GameObject::Create("Fill", &track.GetGameObject()).AddComponent<RectTransform>();
    // With no size of its own, the fill spans exactly the distance between its anchors, which are
    // what the slider moves.
    fill.SetSizeDelta({0, 0});
    slider.SetFillRect(&fill);
    slider.SetDirection(c.direction);
    slider.SetWholeNumbers(c.wholeNumbers);
    slider.SetRange(0, 10);
    // Outside the range 0 to 10, so a listener that is never called fails the check.
    float heard = -1.f;
    slider.onValueChanged.AddListener([&](float v) { heard = v; });
    Step();
    Down({c.pressX, 120});
    EXPECT_NEAR(slider.Value(), c.expect, 1e-4f);
    EXPECT_NEAR(heard, c.expect, 1e-4f);
    float n = c.expect / 10.f;
    // Reversed, the fill grows from the right edge: a value of 7.5 puts its anchors at 0.25 and 1.
    bool reversed = c.direction == Slider::Direction::RightToLeft;
    EXPECT_NEAR(fill.AnchorMin().x, reversed ? 1.f - n : 0.f, 1e-4f);
    EXPECT_NEAR(fill.AnchorMax().x, reversed ? 1.f : n, 1e-4f);
    // Dragging moves it at once, with no threshold.
    Move({c.dragX, 120});
    EXPECT_NEAR(slider.Value(), c.expectDrag, 1e-4f);
    Up({c.dragX, 120});
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderTest, ::testing::ValuesIn(kSliderCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
}  // namespace engine::test
