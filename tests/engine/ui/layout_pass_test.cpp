// When the canvas layout runs again, and that what changed between two passes still moves.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/layout_controller.h"
#include "engine/ui/layout_group.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// Counts the layout passes that reach its object; its first `grows` passes widen the
// object by one unit, as a fitter that is still catching up would.
class PassCounter final : public Component, public ILayoutSelfController {
public:
    // Set in the constructor, so the component carries the role before a layout pass can meet it.
    PassCounter() { AddRole(kRoleLayoutSelf); }
    void ApplySelfLayout() override {
        ++passes;
        // The test comes before the decrement: with grows at 1 the first pass widens and the
        // second does not. The count then runs on below zero, which still means no growth.
        if (grows-- > 0) {
            RectTransform& rt = EnsureRect(GetGameObject());
            rt.SetSizeDelta(rt.SizeDelta() + Vec2{1.f, 0.f});
        }
    }
    int passes = 0;
    // Set it before the first frame, as the first pass already uses it up.
    int grows = 0;
};

// A pass that moves something calls for another, and one that moves nothing ends the chain. With
// grows at 3, passes one to three each widen the object and the fourth finds it settled, so the
// other frames of the 30 add none.
TEST_F(UiTest, StillFramesLayOutNoMoreOnceAPassMovesNothing) {
    struct Case {
        const char* name;
        int grows;
        // Passes after 30 frames: the first, one per pass that moved something, and the
        // one that found nothing left to move.
        int passes;
    };
    const Case cases[] = {{"settled at once", 0, 1}, {"moves once", 1, 2}, {"moves three times", 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Clear();
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        GameObject& canvas = MakeCanvas("Canvas");
        auto& counter = MakeRect("Counted", canvas, {0, 0, 100, 100}).AddComponent<PassCounter>();
        counter.grows = c.grows;
        Steps(30);
        EXPECT_EQ(counter.passes, c.passes);
        // One unit for each growing pass, so the case with three ends at 103.
        EXPECT_NEAR(counter.GetComponent<RectTransform>()->Size().x, 100.f + static_cast<float>(c.grows), 1e-4f);

        // Any change lays out again, once it is seen.
        counter.GetComponent<RectTransform>()->SetAnchoredPosition({5.f, 0.f});
        Steps(5);
        // Exactly one more: grows is used up, so the new pass moves nothing itself and the
        // remaining frames stay idle.
        EXPECT_EQ(counter.passes, c.passes + 1);
    }
}

// A row under a panel that never changes: a text the row sizes to its words, then two
// fixed boxes. The row fits its width to its children.
struct RowWorld {
    GameObject* row;
    Text* text;
    GameObject* boxA;
    GameObject* boxB;
};

// Builds the row at a width of 10 and leaves the real one to the layout: 35.2 + 10 + 100 + 10 + 50
// = 205.2 once it has settled.
RowWorld BuildRow() {
    GameObject& canvas = UiTest::MakeCanvas("Canvas");
    GameObject& panel = UiTest::MakeRect("Panel", canvas, {100, 100, 800, 400});
    GameObject& row = UiTest::MakeRect("Row", panel, {0, 0, 10, 80});
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    group.spacing = 10.f;
    // Lets the group give the label its text's width in place of the 10 it was made with. The
    // expected sums count the boxes at the widths they were given.
    group.childControlWidth = true;
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    row.AddComponent<ContentSizeFitter>().horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject& label = UiTest::MakeRect("Label", row, {0, 0, 10, 40});
    Text& text = label.AddComponent<Text>();
    text.SetText("ab");  // 2 characters at 32: 35.2 wide
    GameObject& boxA = UiTest::MakeRect("BoxA", row, {0, 0, 100, 40});
    GameObject& boxB = UiTest::MakeRect("BoxB", row, {0, 0, 50, 40});
    // Filled by position, so this order must follow the fields of RowWorld.
    return {&row, &text, &boxA, &boxB};
}

struct RowChange {
    const char* name;
    std::function<void(RowWorld&)> change;
    float boxBLeft;  // from the row's left edge
    float rowWidth;
};

// Text widths follow from 17.6 per character at size 32: six characters take 105.6, and two at
// size 64 take 70.4. Each sum then adds gaps of 10 and the boxes before BoxB; the row width adds
// BoxB's 50. With BoxA off, its gap goes too.
const RowChange kRowChanges[] = {
    {"a longer text widens its row", [](RowWorld& w) { w.text->SetText("abcdef"); }, 105.6f + 10 + 100 + 10,
     105.6f + 10 + 100 + 10 + 50},
    {"a larger font widens its row", [](RowWorld& w) { w.text->SetFontSize(64); }, 70.4f + 10 + 100 + 10,
     70.4f + 10 + 100 + 10 + 50},
    {"a wider box pushes its sibling",
     [](RowWorld& w) { w.boxA->GetComponent<RectTransform>()->SetSizeDelta({160, 40}); }, 35.2f + 10 + 160 + 10,
     35.2f + 10 + 160 + 10 + 50},
    {"a box switched off closes its gap", [](RowWorld& w) { w.boxA->SetActive(false); }, 35.2f + 10,
     35.2f + 10 + 50},
};

class RowChangeTest : public UiTest, public ::testing::WithParamInterface<RowChange> {};

// The change happens below a panel that has not moved for frames, so a layout that skipped still
// parents with all their children would miss it.
TEST_P(RowChangeTest, AChildChangedUnderAStillPanelStillMovesItsRow) {
    RowWorld w = BuildRow();
    Steps(10);
    // Confirms the settled start, BoxB at 155.2, so that the later numbers show a move and not a
    // first layout.
    ASSERT_NEAR(w.boxB->GetComponent<RectTransform>()->OffsetMin().x, 35.2f + 10 + 100 + 10, 1e-3f);
    GetParam().change(w);
    Steps(3);
    RectTransform& row = *w.row->GetComponent<RectTransform>();
    EXPECT_NEAR(w.boxB->GetComponent<RectTransform>()->OffsetMin().x, GetParam().boxBLeft, 1e-3f);
    EXPECT_NEAR(row.Size().x, GetParam().rowWidth, 1e-3f);
    // The still panel keeps the row where it was.
    EXPECT_NEAR(row.WorldCorners()[0].x, 100.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowChangeTest, ::testing::ValuesIn(kRowChanges),
                         [](const auto& info) { return CaseName(info.param.name); });

// A column of three boxes under a still panel, and a counted node beside it. The draw pass
// asks for a layout after the tweens ran; ReadAfterDraw does the same before reading.
struct ColumnWorld {
    GameObject* panel;
    GameObject* column;
    GameObject* boxes[3];
    // Tells by its pass count whether the layout visited a node that had no reason to be laid out.
    PassCounter* beside;
};

// Boxes 50 high with gaps of 10 put the settled tops at 0, 60 and 120. Beside shares the column's
// parent but not its group.
ColumnWorld BuildColumn() {
    GameObject& canvas = UiTest::MakeCanvas("Canvas");
    GameObject& panel = UiTest::MakeRect("Panel", canvas, {100, 100, 800, 1000});
    GameObject& column = UiTest::MakeRect("Column", panel, {0, 0, 300, 900});
    auto& group = column.AddComponent<VerticalLayoutGroup>();
    group.spacing = 10.f;
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    ColumnWorld w{&panel, &column, {}, nullptr};
    for (int i = 0; i < 3; ++i) w.boxes[i] = &UiTest::MakeRect("Box" + std::to_string(i), column, {0, 0, 100, 50});
    w.beside = &UiTest::MakeRect("Beside", panel, {500, 0, 100, 100}).AddComponent<PassCounter>();
    return w;
}

// A box's top edge below the column's top.
float TopOf(const ColumnWorld& w, int box) {
    // A tween may have moved a box since the last layout, so the layout runs first and the read
    // sees what would be drawn. Calling this therefore changes the scene, despite the const
    // parameter.
    Canvas::UpdateAllLayouts();
    const float columnTop = w.column->GetComponent<RectTransform>()->WorldCorners()[1].y;
    return columnTop - w.boxes[box]->GetComponent<RectTransform>()->WorldCorners()[1].y;
}

TEST_F(UiTest, AGroupHoldsItsChildrenInPlaceWhateverMovesThem) {
    struct Case {
        const char* name;
        std::function<void(ColumnWorld&)> move;
        // Indexed by box, not by place in the column: after the new order, box 2 is at 0 and box 0
        // at 60.
        float tops[3];
    };
    const Case cases[] = {
        {"a tween", [](ColumnWorld& w) { TweenMove(w.boxes[1]->GetTransform(), {700.f, 300.f, 0.f}, 0.5f); },
         {0.f, 60.f, 120.f}},
        {"a looping tween",
         [](ColumnWorld& w) { TweenMoveX(w.boxes[0]->GetTransform(), 600.f, 0.2f).SetLoops(-1, LoopType::Yoyo); },
         {0.f, 60.f, 120.f}},
        {"a setter", [](ColumnWorld& w) { w.boxes[2]->GetComponent<RectTransform>()->SetAnchoredPosition({40, 40}); },
         {0.f, 60.f, 120.f}},
        {"a new order", [](ColumnWorld& w) { w.boxes[2]->GetTransform().SetSiblingIndex(0); }, {60.f, 120.f, 0.f}},
        {"a box switched off", [](ColumnWorld& w) { w.boxes[0]->SetActive(false); }, {0.f, 0.f, 60.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Clear();
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        ColumnWorld w = BuildColumn();
        Steps(5);
        // The starting column has to be right, or a later match would prove nothing about holding
        // it.
        ASSERT_NEAR(TopOf(w, 1), 60.f, 1e-3f);
        c.move(w);
        // Checking in each frame, not only at the end, catches a box that slips out of place for
        // one frame and is put back.
        for (int frame = 0; frame < 20; ++frame) {
            Step();
            for (int i = 0; i < 3; ++i) {
                // A box that is switched off takes no place, so its entry in tops goes unread.
                if (!w.boxes[i]->IsActiveSelf()) continue;
                EXPECT_NEAR(TopOf(w, i), c.tops[i], 1e-3f) << "box " << i << " in frame " << frame;
                // The tweens also pull sideways, and the left edge has to hold as well as the top.
                EXPECT_NEAR(w.boxes[i]->GetComponent<RectTransform>()->OffsetMin().x, 0.f, 1e-3f) << "box " << i;
            }
        }
        // A tween with -1 loops never ends by itself, so it is stopped here before the next case
        // clears the world.
        TweenManager::KillAll();
    }
}

// Three kinds of change go on under one panel: a tweened object, a text set anew each frame and a
// box knocked out of its column. None of them concerns Beside, whose pass count must stand still.
TEST_F(UiTest, WhatMovesUnderAStillPanelLeavesItsOtherNodesUnvisited) {
    ColumnWorld w = BuildColumn();
    GameObject& mover = MakeRect("Mover", *w.panel, {600, 600, 50, 50});
    Text& clock = MakeRect("Clock", *w.panel, {600, 800, 200, 50}).AddComponent<Text>();
    Steps(5);
    // Taken after five frames, so that the first layout is not counted.
    const int passes = w.beside->passes;
    // The mover starts at world y 700, the panel's 100 plus its own 600, and swings up towards
    // 900.
    TweenMoveY(mover.GetTransform(), 900.f, 0.2f).SetLoops(-1, LoopType::Yoyo);
    for (int frame = 0; frame < 30; ++frame) {
        // A ticking label that nothing sizes to.
        clock.SetText(std::to_string(frame));
        Step();
        // A second layout in the same frame, after the tweens have run, which is where a needless
        // visit to Beside would show as well.
        Canvas::UpdateAllLayouts();
        // Moved once, midway. The column has to put the box back without the whole panel being
        // laid out again.
        if (frame == 10) w.boxes[1]->GetComponent<RectTransform>()->SetAnchoredPosition({9, 9});
    }
    EXPECT_EQ(w.beside->passes, passes);
    // The mover went where its tween took it; the column kept its box.
    EXPECT_GT(mover.GetTransform().Position().y, 700.f);
    EXPECT_NEAR(TopOf(w, 1), 60.f, 1e-3f);
}

// Changes made while a fitter or its object is off must not be lost: nothing changes after the
// switch, so switching on has to call for the layout by itself.
TEST_F(UiTest, ALayoutComponentOrObjectSwitchedOnIsLaidOut) {
    struct Case {
        const char* name;
        bool offByObject;  // else by the fitter itself
    };
    const Case cases[] = {{"a fitter enabled again", false}, {"an object switched on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Clear();
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        RowWorld w = BuildRow();
        Steps(5);
        ASSERT_NEAR(w.row->GetComponent<RectTransform>()->Size().x, 35.2f + 10 + 100 + 10 + 50, 1e-3f);
        auto* fitter = w.row->GetComponent<ContentSizeFitter>();
        // Either way the fitting stops, but with only the fitter off the row stays active and its
        // group goes on working.
        if (c.offByObject) w.row->SetActive(false);
        else fitter->SetEnabled(false);
        Steps(3);
        // Made while switched off: the text grows to 105.6 and BoxB from 50 to 90, which only show
        // in the row's width later.
        w.text->SetText("abcdef");
        w.boxB->GetComponent<RectTransform>()->SetSizeDelta({90, 40});
        Steps(3);
        // With the fitter off the row must keep its old 205.2 despite the longer text. A row that
        // is itself inactive is not checked here.
        if (!c.offByObject) {
            EXPECT_NEAR(w.row->GetComponent<RectTransform>()->Size().x, 35.2f + 10 + 100 + 10 + 50, 1e-3f);
        }
        if (c.offByObject) w.row->SetActive(true);
        else fitter->SetEnabled(true);
        Steps(3);
        Canvas::UpdateAllLayouts();
        // Both changes arrive together: 105.6 + 10 + 100 + 10 + 90 = 315.6, with BoxB starting at
        // 225.6.
        EXPECT_NEAR(w.row->GetComponent<RectTransform>()->Size().x, 105.6f + 10 + 100 + 10 + 90, 1e-3f);
        EXPECT_NEAR(w.boxB->GetComponent<RectTransform>()->OffsetMin().x, 105.6f + 10 + 100 + 10, 1e-3f);
    }
}

// The object is off before it gets its group and children, so no layout has ever run on them when
// it is switched on.
TEST_F(UiTest, AGroupMadeSwitchedOffIsLaidOutWhenSwitchedOn) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& column = MakeRect("Column", canvas, {0, 0, 300, 900});
    column.SetActive(false);
    auto& group = column.AddComponent<VerticalLayoutGroup>();
    group.childForceExpandHeight = false;
    GameObject& a = MakeRect("A", column, {0, 0, 100, 50});
    GameObject& b = MakeRect("B", column, {0, 0, 100, 50});
    // Several frames pass while it is off, so the column is no longer new when it is switched on.
    Steps(10);
    column.SetActive(true);
    Steps(2);
    Canvas::UpdateAllLayouts();
    // Both boxes were made at the same spot, so without a layout the difference would be 0. With
    // no gap set, B starts one box height, 50, below A.
    EXPECT_NEAR(a.GetComponent<RectTransform>()->WorldCorners()[1].y - b.GetComponent<RectTransform>()->WorldCorners()[1].y,
                50.f, 1e-3f);
}

}  // namespace
}  // namespace engine::test
