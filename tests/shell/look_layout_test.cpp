// Texts and icons that share a control stand apart in their looks, and the level map's
// nodes run between the menu's side columns, so nothing drawn over another hides it.

#include <gtest/gtest.h>

#include <string>

#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"

namespace {

// Looks are instantiated without their scripts' scenes and measured as world rectangles, which are
// then compared for overlap or order. WorldRect finds a node by its path and spans the rectangle
// from two opposite corners, the minimum and the maximum. A missing node or one without a
// RectTransform gives an empty rectangle; a missing node also records a failure, with EXPECT
// because ASSERT cannot be used in a function that returns a value.
engine::Rect WorldRect(engine::GameObject& root, const std::string& path) {
    engine::GameObject* node = engine::ui::FindNode(root, path);
    EXPECT_NE(node, nullptr) << path;
    auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return {};
    const auto c = rect->WorldCorners();
    return engine::Rect::FromMinMax({c[0].x, c[0].y}, {c[2].x, c[2].y});
}

class LookLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { engine::ui::RegisterLooks(); }
    void TearDown() override { engine::World::Clear(); }
    engine::test::HeadlessEngine eng;
};

TEST_F(LookLayoutTest, TextsAndIconsOfOneControlStandApart) {
    struct Case {
        const char* look;
        const char* a;
        const char* b;
    };
    // Each entry compares one pair, so a control with three parts needs an entry for each pair
    // that must stay apart.
    const Case cases[] = {
        {"UI/ContinuePanel", "Popup/PlayOn/Text", "Popup/PlayOn/Cost"},
        {"UI/ContinuePanel", "Popup/PlayOn/Cost", "Popup/PlayOn/Coin"},
        {"UI/FlowerPot", "Text", "Icon"},
        {"UI/FlowerPot", "Text", "StateBtn"},
        {"UI/FlowerPot", "Text", "Locked"},
        {"UI/MainMenu", "Left/GetCoinsBtn/Count", "Left/GetCoinsBtn/Icon"},
        {"UI/MainMenu", "Left/GetCoinsBtn/Timer", "Left/GetCoinsBtn/Icon"},
        {"UI/MainMenu", "Left/GetCoinsBtn/Timer", "Left/GetCoinsBtn/Label"},
        {"UI/DailyTaskPanel", "Popup/Rows/Row0/Describe", "Popup/Rows/Row0/Progress"},
        {"UI/DailyTaskPanel", "Popup/Countdown/Icon", "Popup/Countdown/Text"},
    };
    for (const Case& c : cases) {
        engine::GameObject* root = engine::ui::InstantiateLook(c.look);
        ASSERT_NE(root, nullptr) << c.look;
        const engine::Rect a = WorldRect(*root, c.a), b = WorldRect(*root, c.b);
        // An empty rectangle would overlap nothing, so the width is checked before the overlap.
        EXPECT_GT(a.width, 0.f) << c.look << " " << c.a;
        EXPECT_FALSE(a.Overlaps(b)) << c.look << ": " << c.a << " runs into " << c.b;
        // Every case measures a fresh instance, even when the next one uses the same look.
        engine::Destroy(*root);
        eng.Step(1);
    }
}

TEST_F(LookLayoutTest, MapNodesRunBetweenTheSideColumns) {
    engine::GameObject* menu = engine::ui::InstantiateLook("UI/MainMenu");
    ASSERT_NE(menu, nullptr);
    // Made as a child of the menu, so the nodes and the columns are measured in one common layout.
    engine::GameObject* row = engine::ui::InstantiateLook("UI/LevelRow", menu);
    ASSERT_NE(row, nullptr);
    const engine::Rect left = WorldRect(*menu, "Left"), right = WorldRect(*menu, "Right");
    for (int k = 1; k <= 6; ++k) {
        const engine::Rect node = WorldRect(*row, "Levels/Level" + std::to_string(k));
        // Touching edges pass: with the left column ending at x = 150, a node may start at 150 but
        // not at 149.
        EXPECT_GE(node.x, left.XMax()) << "Level" << k << " lies under the left column";
        EXPECT_LE(node.XMax(), right.x) << "Level" << k << " lies under the right column";
    }
}

}  // namespace
