/*
 * Checks where a RectTransform places its rectangle and whether its size stays right when things
 * around it change. One table feeds anchors, pivot, size delta and offset to the child of a fixed
 * parent and compares world corners. A second table builds a chain of canvas, parent, mid and
 * leaf, reads the leaf's size so that it is kept, applies one change and reads again. Single tests
 * around them cover canvas scaling, reparenting and the mapping of screen points to canvas units.
 * Canvas units run y up, window pixels y down.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace engine::test {
namespace {

struct CornerCase {
    const char* name;
    // On an axis where both anchors are equal, sizeDelta is the size itself. On a stretched axis
    // it is added to the span between the anchors, so a negative value insets: 400 - 20 = 380
    // wide, centred at x 300, runs from 110 to 490.
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vec2 expectMin, expectMax;  // world corners of the child, in canvas units
};

// Parent: 400 x 200 with its lower-left corner at (100, 300).
const CornerCase kCornerCases[] = {
    {"centred point anchor", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {250, 375}, {350, 425}},
    {"lower-left pivot", {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {0, 0}, {300, 400}, {400, 450}},
    {"top-right anchor, offset", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {390, 430}, {490, 480}},
    {"stretched with insets", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -40}, {0, 0}, {110, 320}, {490, 480}},
    {"stretched width, bottom edge", {0, 0}, {1, 0}, {.5f, 0}, {0, 60}, {0, 10}, {100, 310}, {500, 370}},
    {"anchor box with pivot off centre", {.25f, .5f}, {.75f, .5f}, {0, 1}, {0, 40}, {5, 0}, {205, 360}, {405, 400}},
};

// WithParamInterface adds the parameter to a fixture that already is a gtest test; TestWithParam
// would bring in a second Test base.
class RectCornersTest : public UiTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(RectCornersTest, WorldCornersFollowAnchorsAndPivot) {
    const CornerCase& c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& parent = MakeRect("Parent", canvas, {100, 300, 400, 200});
    RectTransform& rt = GameObject::Create("Child", &parent).AddComponent<RectTransform>();
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetSizeDelta(c.sizeDelta);
    // The offset starts from the point that the pivot picks inside the anchor box. In the last
    // case the box runs from x 200 to 400 at y 400, pivot (0, 1) picks (200, 400), and the offset
    // of 5 puts the left edge at 205.
    rt.SetAnchoredPosition(c.anchoredPosition);

    auto corners = rt.WorldCorners();
    EXPECT_NEAR(corners[0].x, c.expectMin.x, 1e-3f);
    EXPECT_NEAR(corners[0].y, c.expectMin.y, 1e-3f);
    EXPECT_NEAR(corners[2].x, c.expectMax.x, 1e-3f);
    EXPECT_NEAR(corners[2].y, c.expectMax.y, 1e-3f);
    // Corner order: bottom-left, top-left, top-right, bottom-right.
    EXPECT_NEAR(corners[1].x, c.expectMin.x, 1e-3f);
    EXPECT_NEAR(corners[1].y, c.expectMax.y, 1e-3f);
    EXPECT_NEAR(corners[3].x, c.expectMax.x, 1e-3f);
    EXPECT_NEAR(corners[3].y, c.expectMin.y, 1e-3f);
}

// gtest accepts only letters, digits and underscores in these names and wants them unique, so the
// readable case names go through CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, RectCornersTest, ::testing::ValuesIn(kCornerCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(UiTest, RotationAndScaleComeFromTheTransform) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& box = MakeRect("Box", canvas, {500, 500, 100, 50});
    RectTransform& rt = *box.GetComponent<RectTransform>();
    // Rotation and scale act about the pivot, so the centre stays put and the corners can be
    // worked out from it.
    rt.SetPivot({0.5f, 0.5f});
    rt.SetAnchoredPosition({550, 525});  // centre stays at (550, 525)
    box.GetTransform().SetLocalEulerZ(90.f);
    box.GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    auto corners = rt.WorldCorners();
    // Local bottom-left (-50, -25), scaled (-100, -50), turned 90 degrees: (50, -100).
    EXPECT_NEAR(corners[0].x, 600.f, 1e-3f);
    EXPECT_NEAR(corners[0].y, 425.f, 1e-3f);
    // Turned and doubled, the box covers x 500 to 600 and y 425 to 625. Doubled but unturned, it
    // would cover x 450 to 650 and y 475 to 575.
    EXPECT_TRUE(rt.ContainsWorldPoint({550.f, 620.f}));   // inside the turned, doubled box
    EXPECT_FALSE(rt.ContainsWorldPoint({640.f, 525.f}));  // inside the unturned one only
}

TEST_F(UiTest, CanvasSizeFollowsTheScaler) {
    GameObject& canvasObject = MakeCanvas("Canvas");
    Canvas& canvas = *canvasObject.GetComponent<Canvas>();
    Canvas::SetScreenSize({540.f, 960.f});
    // 540 / 1080 = 0.5 pixels per unit, so the canvas keeps 1080 x 1920 units on a screen half
    // that size.
    EXPECT_NEAR(canvas.ScaleFactor(), 0.5f, 1e-5f);
    EXPECT_NEAR(canvas.Size().x, 1080.f, 1e-3f);
    EXPECT_NEAR(canvas.Size().y, 1920.f, 1e-3f);
    // A wider screen matched on width keeps 1080 units across and shows more height.
    Canvas::SetScreenSize({1080.f, 2400.f});
    EXPECT_NEAR(canvas.Size().x, 1080.f, 1e-3f);
    EXPECT_NEAR(canvas.Size().y, 2400.f, 1e-3f);
    // Matched on height, the factor becomes 2400 / 1920 = 1.25, which brings the height back to
    // 1920 units.
    canvasObject.GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(1.f);
    EXPECT_NEAR(canvas.Size().y, 1920.f, 1e-3f);
    // Window pixel (0, 0) is the top-left corner: canvas (0, height).
    Canvas::SetScreenSize({540.f, 960.f});
    EXPECT_NEAR(canvas.ScreenToCanvas({0.f, 0.f}).y, 1920.f, 1e-3f);
    // Only y is flipped; x is just divided by the factor: 270 / 0.5 = 540.
    EXPECT_NEAR(canvas.ScreenToCanvas({270.f, 960.f}).x, 540.f, 1e-3f);
}

TEST_F(UiTest, StretchedChildFollowsAResizedParentButAnchoredOneKeepsItsOffset) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& parent = MakeRect("Parent", canvas, {0, 0, 400, 400});
    RectTransform& corner = GameObject::Create("Corner", &parent).AddComponent<RectTransform>();
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetSizeDelta({20, 20});
    corner.SetAnchoredPosition({-10, -10});
    // The anchor point moves from (400, 400) to (800, 600). The 20 x 20 child is centred 10 units
    // in from it on both axes, so its top-right corner lands exactly on the parent's new corner.
    parent.GetComponent<RectTransform>()->SetSizeDelta({800, 600});
    auto c = corner.WorldCorners();
    EXPECT_NEAR(c[2].x, 800.f, 1e-3f);
    EXPECT_NEAR(c[2].y, 600.f, 1e-3f);
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(-10, -10));
}

TEST_F(UiTest, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& box = MakeRect("Box", canvas, {100, 100, 50, 50});
    RectTransform& rt = *box.GetComponent<RectTransform>();
    // This goes round the RectTransform, so the anchored position must follow the transform, and
    // the setter further down must write back to it. The numbers agree one to one because the box
    // hangs from the canvas's lower-left corner at the origin.
    box.GetTransform().SetPosition({300.f, 200.f, 0.f});
    EXPECT_EQ(rt.AnchoredPosition(), Vec2(300.f, 200.f));
    rt.SetAnchoredPosition({10.f, 20.f});
    EXPECT_EQ(box.GetTransform().Position().XY(), Vec2(10.f, 20.f));
}

TEST_F(UiTest, ReparentingKeepsTheWorldPosition) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& a = MakeRect("A", canvas, {100, 100, 200, 200});
    GameObject& b = MakeRect("B", canvas, {600, 900, 200, 200});
    GameObject& item = MakeRect("Item", a, {10, 10, 20, 20});
    Vec3 before = item.GetComponent<RectTransform>()->WorldCorners()[0];
    // Passing true asks to keep the world position. The corner is at (110, 110) before the move;
    // if the offset of 10 were kept instead, it would land at (610, 910) inside B.
    item.GetTransform().SetParent(&b.GetTransform(), true);
    Vec3 after = item.GetComponent<RectTransform>()->WorldCorners()[0];
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(UiTest, ScreenPointsMapIntoRectanglesOnAScaledScreen) {
    Canvas::SetScreenSize({540.f, 960.f});
    GameObject& canvas = MakeCanvas("Canvas");
    RectTransform& rt = *MakeRect("Box", canvas, {100, 200, 300, 400}).GetComponent<RectTransform>();
    // Canvas point (200, 400) is window pixel (100, 760) at half scale.
    Vec2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {100.f, 760.f}, local));
    // Local coordinates count from the pivot, here the box's lower-left corner: 200 - 100 = 100
    // and 400 - 200 = 200.
    EXPECT_NEAR(local.x, 100.f, 1e-3f);
    EXPECT_NEAR(local.y, 200.f, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {100.f, 760.f}));
    // Pixel (10, 10) is canvas point (20, 1900), far above the box, whose top edge is at y 600.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {10.f, 10.f}));
    Vec2 back = RectTransformUtility::WorldToScreenPoint(rt, {200.f, 400.f, 0.f});
    EXPECT_NEAR(back.x, 100.f, 1e-3f);
    EXPECT_NEAR(back.y, 760.f, 1e-3f);
    // A rect on no canvas has no screen mapping.
    RectTransform& loose = GameObject::Create("Loose").AddComponent<RectTransform>();
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(loose, {1.f, 1.f}, local));
}

// Sizes are kept between queries; every change that can move one must show in the next
// query, also three levels down and after the old answer was read.
struct ResizeChain {
    GameObject* canvas;
    GameObject* parent;  // 400 x 200 on the canvas
    GameObject* mid;     // fills the parent
    RectTransform* leaf; // fills mid, 20 x 40 smaller
    GameObject* other;   // 600 x 500 on the canvas

    // Dereferences the component unchecked, so it must not be called for an object whose
    // RectTransform has been destroyed, as the parent's is in two of the cases.
    RectTransform& Rt(GameObject* o) const { return *o->GetComponent<RectTransform>(); }
    CanvasScaler& Scaler() const { return *canvas->GetComponent<CanvasScaler>(); }
    // A parent of fixed size would hide canvas changes from the leaf, so the canvas cases stretch
    // it first. The read at the end makes the canvas-wide size the kept answer that the next
    // change has to replace.
    void ParentFillsTheCanvas() const {
        Rt(parent).Stretch();
        leaf->Size();
    }
};

struct ResizeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and must reach
    // everything through the chain.
    void (*change)(ResizeChain&);
    // The leaf ends 20 x 40 smaller than whatever mid fills: 800 x 600 gives 780 x 560. With no
    // rect above mid there is nothing to fill, and the leaf's size is (-20, -40), since sizes are
    // not clamped at zero.
    Vec2 leafSize;
};

const ResizeCase kResizeCases[] = {
    {"parent size delta", [](ResizeChain& c) { c.Rt(c.parent).SetSizeDelta({800, 600}); }, {780, 560}},
    {"parent inset from an edge",
     [](ResizeChain& c) { c.Rt(c.parent).SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 0, 500); },
     {480, 160}},
    {"parent size with current anchors",
     [](ResizeChain& c) { c.Rt(c.parent).SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 300); },
     {380, 260}},
    {"parent upper corner moved",
     [](ResizeChain& c) { c.Rt(c.parent).SetOffsetMax(c.Rt(c.parent).OffsetMax() + Vec2{100, 0}); }, {480, 160}},
    {"parent lower corner moved, pivot there",
     [](ResizeChain& c) {
         RectTransform& p = c.Rt(c.parent);
         // With the pivot at the upper corner, moving the lower one changes the size but not the
         // pivot's place, so the size must be noticed on its own. The height becomes 200 + 100 =
         // 300, less 40 for the leaf.
         p.SetPivot({1, 1});
         // Read between the two changes, so that the pivot change cannot be what refreshes the
         // size.
         c.leaf->Size();
         p.SetOffsetMin(p.OffsetMin() - Vec2{0, 100});
     },
     {380, 260}},
    {"mid moved to another parent", [](ResizeChain& c) { c.mid->GetTransform().SetParent(&c.other->GetTransform(), false); },
     {580, 460}},
    {"parent rect removed", [](ResizeChain& c) { DestroyImmediate(c.Rt(c.parent)); }, {-20, -40}},
    {"parent rect made anew",
     [](ResizeChain& c) {
         DestroyImmediate(c.Rt(c.parent));
         // Keeps the answer for a parent without a rect, so adding the new component has to make
         // the chain measure again.
         c.leaf->Size();
         RectTransform& fresh = c.parent->AddComponent<RectTransform>();
         fresh.SetAnchors({0, 0}, {0, 0});
         fresh.SetSizeDelta({50, 50});
     },
     {30, 10}},
    {"screen resized",
     [](ResizeChain& c) {
         c.ParentFillsTheCanvas();
         // Matched on width, the factor stays 1 and the canvas becomes 1080 x 2400 units.
         Canvas::SetScreenSize({1080, 2400});
     },
     {1060, 2360}},
    {"scaler switched off",
     [](ResizeChain& c) {
         c.ParentFillsTheCanvas();
         Canvas::SetScreenSize({540, 960});
         c.leaf->Size();
         // With the scaler on, this screen still gives 1080 x 1920 units. Without it a unit is a
         // pixel and the canvas shrinks to 540 x 960, although the screen itself has not changed
         // since the last read.
         c.Scaler().SetEnabled(false);
     },
     {520, 920}},
    {"scaler reference changed",
     [](ResizeChain& c) {
         c.ParentFillsTheCanvas();
         // Half the reference on an unchanged screen doubles the factor to 2, so the canvas is
         // only 540 x 960 units.
         c.Scaler().SetReferenceResolution({540, 960});
     },
     {520, 920}},
    {"canvas nested in a rect",
     [](ResizeChain& c) {
         c.ParentFillsTheCanvas();
         // Under another canvas it is an ordinary rect: 100 x 100 by its own size delta.
         GameObject& outer = UiTest::MakeCanvas("Outer");
         c.canvas->GetTransform().SetParent(&UiTest::MakeRect("Holder", outer, {0, 0, 300, 300}).GetTransform(), false);
     },
     {80, 60}},
};

class RectResizeTest : public UiTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(RectResizeTest, ACachedSizeFollowsTheChange) {
    ResizeChain c;
    c.canvas = &MakeCanvas("Canvas");
    c.parent = &MakeRect("Parent", *c.canvas, {100, 300, 400, 200});
    c.mid = &GameObject::Create("Mid", c.parent);
    c.mid->AddComponent<RectTransform>().Stretch();
    c.leaf = &GameObject::Create("Leaf", c.mid).AddComponent<RectTransform>();
    c.leaf->Stretch();
    c.leaf->SetSizeDelta({-20, -40});
    c.other = &MakeRect("Other", *c.canvas, {0, 0, 600, 500});
    // More than a check: this read stores 400 - 20 by 200 - 40 before the change, so a stale size
    // would show up afterwards.
    ASSERT_EQ(c.leaf->Size(), Vec2(380, 160));

    GetParam().change(c);
    EXPECT_NEAR(c.leaf->Size().x, GetParam().leafSize.x, 1e-3f);
    EXPECT_NEAR(c.leaf->Size().y, GetParam().leafSize.y, 1e-3f);
    // The corners read the same size.
    auto corners = c.leaf->WorldCorners();
    EXPECT_NEAR(corners[2].x - corners[0].x, GetParam().leafSize.x, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectResizeTest, ::testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(UiTest, ACanvasMakesSureAnEventSystemExists) {
    // Empties the world, so that the canvas made below has to bring the event system itself.
    World::Clear();
    ASSERT_EQ(EventSystem::Current(), nullptr);
    MakeCanvas("Canvas");
    EXPECT_NE(EventSystem::Current(), nullptr);
    // The second canvas must find the existing event system and not add another.
    MakeCanvas("Second");
    EXPECT_EQ(FindObjectsOfType<EventSystem>().size(), 1u);
}

}  // namespace
}  // namespace engine::test
