/*
 * Drives a ScrollRect with simulated pointer and wheel input and follows the content's anchored y.
 * Down, Move, Up and Drag feed the input, Step advances frames, and listeners added in SetUp count
 * changes and the begin and end of drags. The tests cover following the pointer, gliding after the
 * release, springing back past an edge, clamping, normalized positions, and sharing presses with a
 * button inside the content.
 */
#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// A 400 x 400 vertical view at (100, 100) over a 400 x 1600 content hung from its top.
class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& view = MakeImage("View", canvas, {100, 100, 400, 400}).GetGameObject();
        view.AddComponent<RectMask2D>();
        scroll = &view.AddComponent<ScrollRect>();
        content = &GameObject::Create("Content", &view).AddComponent<RectTransform>();
        // Hung by its top-left corner, the content shows its top at y 0 and its bottom at 1600 -
        // 400 = 1200. The bounds in the tests below come from this.
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({400, 1600});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->onValueChanged.AddListener([this](Vec2) { ++changes; });
        scroll->onBeginDrag.AddListener([this](PointerEventData&) { ++begins; });
        scroll->onEndDrag.AddListener([this](PointerEventData&) { ++ends; });
        Step();
    }
    float Y() const { return content->AnchoredPosition().y; }
    // Steps until the content stops; false when it never does.
    bool StepUntilRest(int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            // Zero velocity in one frame does not prove rest, since a spring could still move the
            // content. One more step must leave y exactly as it was.
            if (scroll->Velocity() == Vec2{} && !scroll->IsDragging()) {
                float y = Y();
                Step();
                if (Y() == y) return true;
            }
        }
        return false;
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int changes = 0, begins = 0, ends = 0;
};

TEST_F(ScrollTest, DragMovesTheContentWithThePointer) {
    Down({300, 200});
    Move({300, 220});
    Move({300, 320});
    EXPECT_NEAR(Y(), 120.f, 1e-3f) << "the content follows from where the drag began";
    // Switched off before the release, since Up could otherwise start a glide.
    scroll->SetInertia(false);
    Up({300, 320});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(changes, 0);
    Steps(5);
    EXPECT_NEAR(Y(), 120.f, 1e-3f) << "without inertia it stops at once";
}

TEST_F(ScrollTest, InertiaGlidesOnThenComesToRest) {
    Down({300, 200});
    for (int i = 1; i <= 5; ++i) Move({300, 200.f + 20.f * i});
    float released = Y();
    EXPECT_NEAR(released, 100.f, 1e-3f);
    Up({300, 300});
    EXPECT_GT(scroll->Velocity().y, 0.f);
    ASSERT_TRUE(StepUntilRest());
    float rest = Y();
    EXPECT_GT(rest, released + 50.f) << "it glided on after the release";
    // Stopping short of 1200 shows that the glide died down by itself and was not halted at the
    // content's end.
    EXPECT_LT(rest, 1200.f);
    Steps(30);
    EXPECT_EQ(Y(), rest) << "at rest it stays";
}

TEST_F(ScrollTest, PulledPastTheTopItStretchesThenSpringsBack) {
    Down({300, 400});
    for (int i = 1; i <= 4; ++i) Move({300, 400.f - 50.f * i});
    float pulled = Y();
    EXPECT_LT(pulled, 0.f);
    EXPECT_GT(pulled, -200.f) << "past the edge the content follows less than the pointer";
    Up({300, 200});
    ASSERT_TRUE(StepUntilRest());
    EXPECT_NEAR(Y(), 0.f, 0.5f);
}

TEST_F(ScrollTest, ContentShorterThanTheViewSpringsBackToTheTop) {
    content->SetSizeDelta({400, 200});
    Step();
    // 200 units of content in a view of 400 hide nothing, so the only rest position is y 0, and a
    // push upwards must come back to it.
    Drag({300, 200}, {300, 300}, 4);
    EXPECT_GT(Y(), 0.f);
    ASSERT_TRUE(StepUntilRest());
    EXPECT_NEAR(Y(), 0.f, 0.5f);
}

TEST_F(ScrollTest, ClampedMovementNeverLeavesTheBounds) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    Drag({300, 400}, {300, 200}, 4);
    EXPECT_NEAR(Y(), 0.f, 1e-3f);
    Drag({300, 100}, {300, 480}, 2);
    // The result is not needed here: whether or not the glide ends, y has to lie within the
    // bounds.
    StepUntilRest();
    EXPECT_LE(Y(), 1200.f + 1e-3f);
    EXPECT_GE(Y(), 0.f);
}

TEST_F(ScrollTest, NormalizedPositionMapsTheHiddenLength) {
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.f, 1e-4f) << "top";
    scroll->SetVerticalNormalizedPosition(0.f);
    EXPECT_NEAR(Y(), 1200.f, 1e-3f);
    // 1 is the top and 0 the bottom, so y = (1 - 0.25) * 1200 = 900.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(Y(), 900.f, 1e-3f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-4f);
}

TEST_F(ScrollTest, AButtonInsideLetsTheScrollViewDrag) {
    // Measured from the content's lower-left corner, 1400 to 1600 is its top 200 units. They lie
    // at canvas y 300 to 500, so presses at y 450 land on the button.
    Button& button = MakeImage("Item", content->GetGameObject(), {0, 1400, 400, 200}).GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    scroll->SetInertia(false);
    Drag({300, 450}, {300, 350}, 4);  // starts on the item, near the view's top
    EXPECT_LT(Y(), 0.f) << "pulled down past the top";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(begins, 1);
    // A plain tap still clicks it.
    ASSERT_TRUE(StepUntilRest());
    // Sets the exact top, so the tap does not depend on the small remainder the spring may leave.
    scroll->SetVerticalNormalizedPosition(1.f);
    Step();
    Down({300, 450});
    Up({300, 450});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, TheWheelScrollsWithinTheBounds) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetVerticalNormalizedPosition(0.5f);  // y 600
    Step([] {
        // Puts the pointer over the view in the same frame as the wheel input. The second step
        // needs no Move because the pointer stays there.
        Input::InjectPointer(PointerPhase::Move, Px({300, 300}));
        Input::InjectScroll({0.f, 2.f});  // up: towards the top of the list
    });
    EXPECT_NEAR(Y(), 600.f - 2.f * scroll->ScrollSensitivity(), 1e-3f);
    Step([] { Input::InjectScroll({0.f, -1000.f}); });
    EXPECT_NEAR(Y(), 1200.f, 1e-3f);
}

TEST_F(ScrollTest, PressingStopsAGlide) {
    Drag({300, 200}, {300, 300}, 5);
    Step();
    // A glide must be under way, or the zero velocity checked below would prove nothing.
    ASSERT_GT(scroll->Velocity().y, 0.f);
    Down({300, 300});
    // There was a press but no move, so stopping must not wait for a drag to begin.
    EXPECT_EQ(scroll->Velocity(), Vec2{});
}

}  // namespace
}  // namespace engine::test
