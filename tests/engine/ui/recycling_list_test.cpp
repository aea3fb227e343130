/*
 * Checks that a list of many items keeps objects only for those in view and reuses them while
 * scrolling. The fixture puts a RecyclingList on the same object as a ScrollRect and registers a
 * row factory; Init then starts the list with a fill callback and runs one frame. The factory and
 * the callback record what they do, so tests can tell creating a row from filling it again.
 * Positions are read back through world corners and compared with the running sum of item sizes.
 */
#include "engine/ui/recycling_list.h"

#include <gtest/gtest.h>

#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// A 400-unit-tall vertical view of 100-unit rows.
class RecyclingListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& view = MakeImage("View", canvas, {100, 100, 300, 400}).GetGameObject();
        view.AddComponent<RectMask2D>();
        scroll = &view.AddComponent<ScrollRect>();
        scroll->SetHorizontal(false);
        content = &GameObject::Create("Content", &view).AddComponent<RectTransform>();
        scroll->SetContent(content);
        list = &view.AddComponent<RecyclingList>();
        list->AddItemTemplate("Row", [this](GameObject& parent) -> GameObject& {
            // Counts rows created, not rows filled, so that reuse can be told from making new
            // ones.
            ++made;
            GameObject& row = GameObject::Create("Row", &parent);
            row.AddComponent<RectTransform>().SetSizeDelta({300, 100});
            return row;
        });
    }
    // When height is given, the callback resizes each row as it fills it, so rows have to be
    // measured after filling. It is captured by value because the callback still runs on later
    // scrolls, when Init has returned.
    void Init(int count, std::function<float(int)> height = {}) {
        list->InitListView(count, "Row", [this, height](GameObject& item, int index) {
            item.SetName("Row " + std::to_string(index));
            filled.push_back(index);
            if (height) item.GetComponent<RectTransform>()->SetSizeDelta({300, height(index)});
        });
        Step();
    }
    // Counts the content's active children instead of asking the list, so a recycled row left
    // active shows up as a mismatch.
    int ActiveRows() const {
        int n = 0;
        for (auto& child : content->GetGameObject().Children()) n += child->IsActiveSelf() ? 1 : 0;
        return n;
    }
    // Where an item's top edge sits below the content's top edge.
    float TopOf(int index) const {
        RecyclingListItem* item = list->GetShownItemByIndex(index);
        // The top of a shown row is zero or more, so -1 can only mean that the item is not shown.
        if (!item) return -1.f;
        float contentTop = content->WorldCorners()[1].y;
        return contentTop - item->GetComponent<RectTransform>()->WorldCorners()[1].y;
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    RecyclingList* list = nullptr;
    int made = 0;
    std::vector<int> filled;
};

TEST_F(RecyclingListTest, OnlyVisibleItemsExist) {
    Init(1000);
    // Rows 0 to 3 fill the view from 0 to 400; row 4 would start right on its edge and gets no
    // object.
    EXPECT_EQ(list->ShownItemCount(), 4);
    EXPECT_EQ(ActiveRows(), 4);
    EXPECT_EQ(made, 4);
    EXPECT_NEAR(content->Size().y, 100000.f, 1e-2f);
    EXPECT_NEAR(content->Size().x, 300.f, 1e-2f) << "the content spans the view across";
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RecyclingListTest, ScrollingReusesItems) {
    Init(1000);
    list->MovePanelToItemIndex(500);
    Step();
    EXPECT_NE(list->GetShownItemByIndex(500), nullptr);
    EXPECT_EQ(list->GetShownItemByIndex(3), nullptr);
    // The name is set by the fill callback, so it proves that the object was filled for its new
    // index.
    EXPECT_EQ(list->GetShownItemByIndex(500)->GetGameObject().Name(), "Row 500");
    EXPECT_NEAR(TopOf(500), 50000.f, 1e-2f);
    EXPECT_LE(made, 5) << "rows leaving the view are reused";
    // Half a row further shows five.
    content->SetAnchoredPosition({0, 50050});
    Step();
    // The view now covers 50050 to 50450, which cuts through rows 500 and 504.
    EXPECT_EQ(list->ShownItemCount(), 5);
    EXPECT_EQ(ActiveRows(), 5);
    // Dragging moves through the list too.
    scroll->SetInertia(false);
    // The pointer moves up 300 units, and with inertia off the release adds nothing: 50050 + 300 =
    // 50350.
    Drag({250, 150}, {250, 450}, 3);
    EXPECT_NEAR(content->AnchoredPosition().y, 50350.f, 1e-2f);
    Steps(2);
    // From 50350 to 50750 the view touches rows 503 to 507, still five.
    EXPECT_NE(list->GetShownItemByIndex(503), nullptr);
    EXPECT_LE(ActiveRows(), 5);
}

TEST_F(RecyclingListTest, ItemsOfDifferentSizesStack) {
    Init(50, [](int i) { return i % 2 == 0 ? 100.f : 50.f; });
    list->SetItemSpacing(0);
    // 0:100, 1:50, 2:100, 3:50, 4:100 -> tops 0, 100, 150, 250, 300
    EXPECT_NEAR(TopOf(1), 100.f, 1e-2f);
    EXPECT_NEAR(TopOf(3), 250.f, 1e-2f);
    EXPECT_NEAR(TopOf(4), 300.f, 1e-2f);
    // 100 + 50 + 100 + 50 + 100 = 400, so item 5 would start on the view's lower edge.
    EXPECT_EQ(list->GetShownItemByIndex(5), nullptr);
}

TEST_F(RecyclingListTest, CountChangesAndRefreshFillAgain) {
    Init(3);
    EXPECT_EQ(list->ShownItemCount(), 3);
    // Forgets the fills made by Init, so that only those of the refresh are compared.
    filled.clear();
    list->RefreshAllShownItem();
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2}));
    list->SetListItemCount(1);
    // Read without a Step in between: a new count has to take effect at once.
    EXPECT_EQ(ActiveRows(), 1);
    list->SetListItemCount(0);
    EXPECT_EQ(ActiveRows(), 0);
    list->MovePanelToItemIndex(7);  // nothing to move to: no crash, nothing shown
    EXPECT_EQ(list->ShownItemCount(), 0);
}

TEST_F(UiTest, AHorizontalRecyclingListRunsFromTheLeft) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& view = MakeImage("View", canvas, {100, 100, 500, 200}).GetGameObject();
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    scroll.SetVertical(false);
    scroll.SetInertia(false);
    RectTransform& content = GameObject::Create("Content", &view).AddComponent<RectTransform>();
    scroll.SetContent(&content);
    RecyclingList& list = view.AddComponent<RecyclingList>();
    list.SetItemSpacing(25);
    list.AddItemTemplate("Cell", [](GameObject& parent) -> GameObject& {
        GameObject& cell = GameObject::Create("Cell", &parent);
        cell.AddComponent<RectTransform>().SetSizeDelta({100, 200});
        cell.AddComponent<ui::Image>();
        return cell;
    });
    list.InitListView(100, "Cell", [](GameObject&, int) {});
    Step();
    // Cells every 125 units: 0, 125, 250, 375 start inside 500 units.
    EXPECT_EQ(list.ShownItemCount(), 4);
    RecyclingListItem* second = list.GetShownItemByIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->GetComponent<RectTransform>()->WorldCorners()[0].x, 100.f + 125.f, 1e-2f);
    // 100 cells have 99 gaps, with no spacing after the last one: 10000 + 2475 = 12475.
    EXPECT_NEAR(content.Size().x, 100 * 100.f + 99 * 25.f, 1e-2f);
    // Dragging left shows the later cells.
    Drag({550, 200}, {300, 200}, 5);
    Step();
    EXPECT_NEAR(content.AnchoredPosition().x, -250.f, 1e-2f);
    // The view now covers 250 to 750. Cell 0 ended at 100, and cell 5 starts at 5 * 125 = 625.
    EXPECT_EQ(list.GetShownItemByIndex(0), nullptr);
    EXPECT_NE(list.GetShownItemByIndex(5), nullptr);
}

TEST_F(RecyclingListTest, AnUnknownTemplateLeavesTheSlotEmpty) {
    list->InitListView(5, "Missing", [](GameObject&, int) {});
    Step();
    // The list has five items but no factory for their template, so it shows none and carries on.
    EXPECT_EQ(list->ShownItemCount(), 0);
}

}  // namespace
}  // namespace engine::test
