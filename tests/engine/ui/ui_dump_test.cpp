/*
 * Checks the dump that lists the visible UI as nodes with path, text, sprite, rectangle and
 * whether something else would take a press at their centre. SetUp builds two labelled buttons on
 * one canvas and a panel on a higher one that covers only the second. Each test changes the scene
 * or the screen if needed, takes a fresh dump and looks nodes up by path. The last one writes the
 * dump to a file and reads it back as JSON.
 */
#include "engine/ui/ui_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// A menu canvas with two buttons, each labelled; a panel on a canvas above covers the
// second one. Rects are given in canvas units (y up from the bottom-left corner).
class UiDumpTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject& menu = MakeCanvas("Menu");
        play = &MakeButton(menu, "Play", {100, 1500, 300, 120}, "btn_green", "Play");
        shop = &MakeButton(menu, "Shop", {600, 1500, 300, 120}, "btn_blue", "Shop");
        GameObject& popups = MakeCanvas("Popups", 5);
        // The panel spans x 500 to 1000 and y 1300 to 1700. The centre of Shop, (750, 1560), lies
        // under it; that of Play, (250, 1560), does not.
        panel = &MakeImage("Panel", popups, {500, 1300, 500, 400});
        panel->SetSprite("panel_bg");
        Steps(1);
    }
    static GameObject& MakeButton(GameObject& parent, const std::string& name, Rect box, const std::string& sprite,
                                  const std::string& label) {
        ui::Image& image = MakeImage(name, parent, box);
        image.SetSprite(sprite);
        image.GetGameObject().AddComponent<Button>();
        GameObject& text = MakeRect("Label", image.GetGameObject(), {0, 0, box.width, box.height});
        // The bold tags are there so that a test can see them stripped from the dumped text.
        text.AddComponent<Text>().SetText("<b>" + label + "</b>");
        // The label lies over the whole button, so as a raycast target it would itself be hit at
        // the button's centre.
        text.GetComponent<Text>()->SetRaycastTarget(false);
        return image.GetGameObject();
    }

    GameObject* play = nullptr;
    GameObject* shop = nullptr;
    ui::Image* panel = nullptr;
};

TEST_F(UiDumpTest, ListsTextsSpritesRectsAndWhatAPressAtTheCentreWouldHit) {
    // The nodes found below are pointers into this dump, so it has to outlive them. The last check
    // compares their addresses, which gives the drawing order only within one dump.
    ui::UiDump dump = ui::DumpUi();
    const ui::UiDumpNode* playNode = dump.Find("Menu/Play");
    // Find also takes just the tail of a path: this gives the button, while the label needs
    // "Shop/Label".
    const ui::UiDumpNode* shopNode = dump.Find("Shop");
    const ui::UiDumpNode* panelNode = dump.Find("Popups/Panel");
    ASSERT_NE(playNode, nullptr);
    ASSERT_NE(shopNode, nullptr);
    ASSERT_NE(panelNode, nullptr);

    EXPECT_EQ(playNode->sprite, "btn_green");
    EXPECT_TRUE(playNode->control);
    EXPECT_TRUE(playNode->interactable);
    // Reference units from the top-left corner: the bottom edge at 1500 is 420 from the top.
    EXPECT_FLOAT_EQ(playNode->rect.x, 100.f);
    EXPECT_FLOAT_EQ(playNode->rect.y, 1920.f - 1620.f);
    EXPECT_FLOAT_EQ(playNode->rect.width, 300.f);
    EXPECT_FLOAT_EQ(playNode->rect.height, 120.f);
    EXPECT_FALSE(playNode->covered);
    EXPECT_EQ(playNode->coveredBy, "");

    EXPECT_TRUE(shopNode->covered);
    EXPECT_EQ(shopNode->coveredBy, "Popups/Panel");
    EXPECT_FALSE(panelNode->control);
    EXPECT_FALSE(panelNode->covered);

    // A label shows its text without tags; its own button under it does not cover it.
    const ui::UiDumpNode* playLabel = dump.Find("Play/Label");
    ASSERT_NE(playLabel, nullptr);
    EXPECT_EQ(playLabel->text, "Play");
    EXPECT_FALSE(playLabel->hasImage);
    EXPECT_FALSE(playLabel->covered);
    // Compares pointers: looking up by shown text and by path must lead to the very same node.
    EXPECT_EQ(dump.FindText("Shop"), dump.Find("Shop/Label"));
    EXPECT_TRUE(dump.Find("Shop/Label")->covered);

    // Drawing order: the panel comes after (above) the menu's buttons.
    EXPECT_GT(panelNode, shopNode);
}

TEST_F(UiDumpTest, APictureThatTakesNoPressesCoversNothing) {
    // The panel stays above the button; only its raycast flag changes, and that is what decides
    // covering.
    panel->SetRaycastTarget(false);
    ui::UiDump dump = ui::DumpUi();
    ASSERT_NE(dump.Find("Shop"), nullptr);
    EXPECT_FALSE(dump.Find("Shop")->covered);
}

TEST_F(UiDumpTest, LeavesOutWhatThePlayerCannotSee) {
    GameObject& menu = *play->Parent();
    MakeImage("Hidden", menu, {0, 0, 100, 100}).GetGameObject().SetActive(false);
    GameObject& faded = MakeRect("Faded", menu, {0, 0, 400, 400});
    // Alpha 0 on the group must also take out Inside, which is its child.
    faded.AddComponent<CanvasGroup>().SetAlpha(0.f);
    MakeImage("Inside", faded, {0, 0, 100, 100});
    // Starts at x 2000, beyond the canvas's 1080 units of width.
    MakeImage("OffScreen", menu, {2000, 0, 100, 100});
    GameObject& viewport = MakeImage("Viewport", menu, {0, 0, 200, 200}).GetGameObject();
    viewport.AddComponent<RectMask2D>();
    // Starts at y 300, above the viewport's 200 units of height, so the mask hides all of it.
    // Shown, from 50 to 150, lies wholly inside.
    MakeImage("Scrolled", viewport, {0, 300, 100, 100});
    MakeImage("Shown", viewport, {50, 50, 100, 100});
    Steps(1);

    ui::UiDump dump = ui::DumpUi();
    for (const char* gone : {"Hidden", "Faded", "Inside", "OffScreen", "Scrolled"})
        EXPECT_EQ(dump.Find(gone), nullptr) << gone;
    // Guards against a dump that passes the loop by dropping everything under a mask.
    EXPECT_NE(dump.Find("Menu/Viewport/Shown"), nullptr);
}

TEST_F(UiDumpTest, RectsStayInReferenceUnitsOnASmallerScreen) {
    // At half scale Play's left edge is at pixel 50, but the dump must still give 100.
    Canvas::SetScreenSize({540.f, 960.f});
    ui::UiDump dump = ui::DumpUi();
    const ui::UiDumpNode* playNode = dump.Find("Menu/Play");
    ASSERT_NE(playNode, nullptr);
    EXPECT_NEAR(playNode->rect.x, 100.f, 0.01f);
    EXPECT_NEAR(playNode->rect.y, 300.f, 0.01f);
    EXPECT_NEAR(playNode->rect.width, 300.f, 0.01f);
    EXPECT_FALSE(playNode->covered);
    EXPECT_TRUE(dump.Find("Menu/Shop")->covered);
}

TEST_F(UiDumpTest, WritesTheDumpAsJson) {
    // The process id keeps test processes running side by side from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ui_dump_" + std::to_string(::getpid()) + ".json");
    ASSERT_TRUE(ui::WriteUiDump(file));
    std::optional<std::string> text = ReadFile(file);
    // Removed before the text is checked, because a failing ASSERT_TRUE leaves the test at once
    // and the file would stay behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(text);
    std::optional<Json> json = JsonParse(*text, "dump");
    ASSERT_TRUE(json);
    const Json& nodes = (*json)["nodes"];
    ASSERT_TRUE(nodes.is_array());
    // The loop checks nothing when no node has the wanted path, so this flag is what makes a
    // missing Shop fail.
    bool sawShop = false;
    for (const Json& n : nodes) {
        if (n["path"] != "Menu/Shop") continue;
        sawShop = true;
        EXPECT_EQ(n["sprite"], "btn_blue");
        EXPECT_EQ(n["covered"], true);
        EXPECT_EQ(n["coveredBy"], "Popups/Panel");
        // The order is x, y, width, height, with y counted from the top: 1920 - 1500 - 120 = 300.
        EXPECT_EQ(n["rect"], Json::array({600.f, 300.f, 300.f, 120.f}));
    }
    EXPECT_TRUE(sawShop);
}

}  // namespace
}  // namespace engine::test
