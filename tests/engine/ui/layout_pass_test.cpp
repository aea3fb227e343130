// When the canvas layout runs again, and that what changed between two passes still moves.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/layout_controller.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// Counts the layout passes that reach its object; its first `grows` passes widen the
// object by one unit, as a fitter that is still catching up would.
class PassCounter final : public Component, public ILayoutSelfController {
public:
    PassCounter() { AddRole(kRoleLayoutSelf); }
    void ApplySelfLayout() override {
        ++passes;
        if (grows-- > 0) {
            RectTransform& rt = EnsureRect(GetGameObject());
            rt.SetSizeDelta(rt.SizeDelta() + Vec2{1.f, 0.f});
        }
    }
    int passes = 0;
    int grows = 0;
};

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
        EXPECT_NEAR(counter.GetComponent<RectTransform>()->Size().x, 100.f + static_cast<float>(c.grows), 1e-4f);

        // Any change lays out again, once it is seen.
        counter.GetComponent<RectTransform>()->SetAnchoredPosition({5.f, 0.f});
        Steps(5);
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

RowWorld BuildRow() {
    GameObject& canvas = UiTest::MakeCanvas("Canvas");
    GameObject& panel = UiTest::MakeRect("Panel", canvas, {100, 100, 800, 400});
    GameObject& row = UiTest::MakeRect("Row", panel, {0, 0, 10, 80});
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    group.spacing = 10.f;
    group.childControlWidth = true;
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    row.AddComponent<ContentSizeFitter>().horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject& label = UiTest::MakeRect("Label", row, {0, 0, 10, 40});
    Text& text = label.AddComponent<Text>();
    text.SetText("ab");  // 2 characters at 32: 35.2 wide
    GameObject& boxA = UiTest::MakeRect("BoxA", row, {0, 0, 100, 40});
    GameObject& boxB = UiTest::MakeRect("BoxB", row, {0, 0, 50, 40});
    return {&row, &text, &boxA, &boxB};
}

struct RowChange {
    const char* name;
    std::function<void(RowWorld&)> change;
    float boxBLeft;  // from the row's left edge
    float rowWidth;
};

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

TEST_P(RowChangeTest, AChildChangedUnderAStillPanelStillMovesItsRow) {
    RowWorld w = BuildRow();
    Steps(10);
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

}  // namespace
}  // namespace engine::test
