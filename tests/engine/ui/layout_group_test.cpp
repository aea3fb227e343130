/*
 * Checks where the horizontal, vertical and grid groups put their children and how a fitter sizes
 * an object around them. Each table row names a group kind, a container size and a setup; the test
 * builds the container, applies the setup, adds equal children and lets one Step run the layout.
 * Positions are then read back as world corners relative to the container, so its own place on the
 * canvas drops out.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui_fixture.h"

namespace engine::test {
namespace {

// Lets the table stay plain data; the test body turns the value into the matching component.
enum class Kind { Horizontal, Vertical, Grid };

struct LayoutCase {
    const char* name;
    Kind kind;
    Vec2 containerSize;
    int children;
    std::function<void(LayoutGroup&)> setup;
    // Each child's top-left corner from the container's top-left (x right, y down).
    std::vector<Vec2> expect;
    // Only the first child's size is checked, which is enough to tell controlled children from
    // those keeping their own 50 by 30.
    Vec2 expectFirstSize;
};

// Shared start for rows and columns: 10 of padding left and right, 5 at top and bottom, 20 between
// children. The casts are unchecked, so a GridLayoutGroup must never be passed in.
void Row(LayoutGroup& g) {
    g.padding = {10, 10, 5, 5};
    static_cast<HorizontalOrVerticalLayoutGroup&>(g).spacing = 20;
    static_cast<HorizontalOrVerticalLayoutGroup&>(g).childForceExpandWidth = false;
    static_cast<HorizontalOrVerticalLayoutGroup&>(g).childForceExpandHeight = false;
}

// The flexible grid row fits four columns of 100 with gaps of 10 into 500, since they take 430 and
// a fifth would need 540. Its fifth child therefore opens the second line at y 110.
const LayoutCase kLayoutCases[] = {
    {"row upper left", Kind::Horizontal, {500, 100}, 3, [](LayoutGroup& g) { Row(g); },
     {{10, 5}, {80, 5}, {150, 5}}, {50, 30}},
    {"row middle center", Kind::Horizontal, {500, 100}, 3,
     [](LayoutGroup& g) {
         // Three children and two gaps take 190 of the 480 inside the padding. Half of the
         // remaining 290 plus the left 10 gives 155; vertically, half of 60 plus 5 gives 35.
         Row(g);
         g.childAlignment = TextAnchor::MiddleCenter;
     },
     {{155, 35}, {225, 35}, {295, 35}}, {50, 30}},
    {"row expanded slots", Kind::Horizontal, {500, 100}, 3,
     [](LayoutGroup& g) {
         // The 480 inside less two gaps leaves 440, so a slot is 146.67 wide and the next starts
         // 166.67 further on. The children keep their width of 50 at the slot's left edge.
         Row(g);
         static_cast<HorizontalOrVerticalLayoutGroup&>(g).childForceExpandWidth = true;
     },
     {{10, 5}, {176.6667f, 5}, {343.3333f, 5}}, {50, 30}},
    {"row controlled and expanded", Kind::Horizontal, {500, 100}, 3,
     [](LayoutGroup& g) {
         Row(g);
         auto& h = static_cast<HorizontalOrVerticalLayoutGroup&>(g);
         // The slots are the same as above, but now each child fills its own: 146.67 wide and 100
         // less 10 of padding high.
         h.childForceExpandWidth = h.childForceExpandHeight = true;
         h.childControlWidth = h.childControlHeight = true;
     },
     {{10, 5}, {176.6667f, 5}, {343.3333f, 5}}, {146.6667f, 90}},
    {"row reversed, right aligned", Kind::Horizontal, {500, 100}, 3,
     [](LayoutGroup& g) {
         Row(g);
         g.childAlignment = TextAnchor::UpperRight;
         // The block still ends at 490, 10 from the right edge, but the first child takes the last
         // place, 440, and the others follow leftwards.
         static_cast<HorizontalOrVerticalLayoutGroup&>(g).reverseArrangement = true;
     },
     {{440, 5}, {370, 5}, {300, 5}}, {50, 30}},
    {"column", Kind::Vertical, {100, 500}, 3, [](LayoutGroup& g) { Row(g); },
     {{10, 5}, {10, 55}, {10, 105}}, {50, 30}},
    {"column bottom", Kind::Vertical, {100, 500}, 2,
     [](LayoutGroup& g) {
         Row(g);
         // Two children and a gap take 80, so the block starts at 500 - 5 - 80 = 415. Each child
         // ends 10 from the right edge, at x 40.
         g.childAlignment = TextAnchor::LowerRight;
     },
     {{40, 415}, {40, 465}}, {50, 30}},
    {"grid flexible", Kind::Grid, {500, 500}, 6,
     [](LayoutGroup& g) { static_cast<GridLayoutGroup&>(g).spacing = {10, 10}; },
     {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {0, 110}, {110, 110}}, {100, 100}},
    {"grid two columns from the upper right", Kind::Grid, {500, 500}, 3,
     [](LayoutGroup& g) {
         auto& grid = static_cast<GridLayoutGroup&>(g);
         grid.spacing = {10, 10};
         grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
         grid.constraintCount = 2;
         // The corner sets which cell comes first, not where the block sits. The 170-wide block
         // stays at the container's left, so the first child is at 80 + 10 = 90 and not near 500.
         grid.startCorner = GridLayoutGroup::Corner::UpperRight;
         grid.cellSize = {80, 60};
     },
     {{90, 0}, {0, 0}, {90, 70}}, {80, 60}},
    {"grid vertical axis, centred", Kind::Grid, {500, 250}, 3,
     [](LayoutGroup& g) {
         auto& grid = static_cast<GridLayoutGroup&>(g);
         // Cells fill downwards: two of 100 fit into 250, so the third child opens a second
         // column. The 200 by 200 block is centred at (150, 25).
         grid.startAxis = GridLayoutGroup::Axis::Vertical;
         grid.childAlignment = TextAnchor::MiddleCenter;
     },
     {{150, 25}, {150, 125}, {250, 25}}, {100, 100}},
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, ChildrenLandWhereTheGroupPutsThem) {
    const LayoutCase& c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& container = MakeRect("Container", canvas, {100, 100, c.containerSize.x, c.containerSize.y});
    // One of the three branches must set it, as setup dereferences it.
    LayoutGroup* group = nullptr;
    if (c.kind == Kind::Horizontal) group = &container.AddComponent<HorizontalLayoutGroup>();
    if (c.kind == Kind::Vertical) group = &container.AddComponent<VerticalLayoutGroup>();
    if (c.kind == Kind::Grid) group = &container.AddComponent<GridLayoutGroup>();
    c.setup(*group);
    std::vector<RectTransform*> kids;
    for (int i = 0; i < c.children; ++i) kids.push_back(MakeRect("C" + std::to_string(i), container, {0, 0, 50, 30}).GetComponent<RectTransform>());
    // An inactive child and an ignored one take no place.
    MakeRect("Inactive", container, {0, 0, 50, 30}).SetActive(false);
    MakeRect("Ignored", container, {0, 0, 50, 30}).AddComponent<LayoutElement>().ignoreLayout = true;
    Step();

    Vec3 topLeft = container.GetComponent<RectTransform>()->WorldCorners()[1];
    // Guards the indexing below against a row whose child count and expected list differ.
    ASSERT_EQ(kids.size(), c.expect.size());
    for (size_t i = 0; i < kids.size(); ++i) {
        Vec3 childTopLeft = kids[i]->WorldCorners()[1];
        EXPECT_NEAR(childTopLeft.x - topLeft.x, c.expect[i].x, 1e-2f) << "child " << i;
        // World y grows upwards while the table counts down from the top, hence the swapped
        // subtraction.
        EXPECT_NEAR(topLeft.y - childTopLeft.y, c.expect[i].y, 1e-2f) << "child " << i;
    }
    EXPECT_NEAR(kids[0]->Size().x, c.expectFirstSize.x, 1e-2f);
    EXPECT_NEAR(kids[0]->Size().y, c.expectFirstSize.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(UiTest, ContentSizeFitterGrowsTheContentToItsRows) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& content = MakeRect("Content", canvas, {0, 0, 300, 10});
    auto& column = content.AddComponent<VerticalLayoutGroup>();
    column.padding = {0, 0, 10, 10};
    column.spacing = 5;
    auto& fitter = content.AddComponent<ContentSizeFitter>();
    // Only the height is fitted: it grows from 10 to 435, made of 20 padding, four rows of 100 and
    // three gaps of 5. The width has no fit mode set and must stay at 300.
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) MakeRect("Row", content, {0, 0, 300, 100});
    Step();
    EXPECT_NEAR(content.GetComponent<RectTransform>()->Size().y, 20 + 4 * 100 + 3 * 5, 1e-3f);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->Size().x, 300, 1e-3f);
}

}  // namespace
}  // namespace engine::test
