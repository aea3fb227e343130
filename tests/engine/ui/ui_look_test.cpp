/*
 * Parses JSON descriptions of UI trees, builds them into live objects and checks the components,
 * node links and logged errors that come out. One popup text drives the tree and binding tests, a
 * table of faulty texts drives the error test, and the last test goes through real files,
 * templates and the cache. Parsed looks are cached in shared state, so the fixtures clear that
 * cache before and after a test; the file-based fixture also clears the templates and resets the
 * resource root.
 */
#include "engine/ui/ui_look.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/object/templates.h"
#include "engine/render/localization.h"
#include "engine/ui/ui.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// The tests look nodes up by these names, and paths inside the JSON are resolved too: each
// toggle's "Check" is its own child, while "Tabs" is the parent that holds the group. Changing a
// name, a size or the number of nodes means changing the expectations below.
constexpr const char* kPopup = R"({
  "name": "Popup",
  "canvas": { "sortingOrder": 5 },
  "values": { "duration": 0.5, "sound": "click" },
  "children": [
    { "name": "Frame", "rect": { "anchor": [0.5, 0.5], "pos": [0, 100], "size": [900, 700] },
      "image": { "sprite": "panel", "color": "#FF000080", "type": "sliced" },
      "children": [
        { "name": "Title", "rect": { "stretch": true, "inset": [10, 20, 30, 40] },
          "text": { "key": "look_title", "size": 50, "align": "UpperLeft", "bold": true } },
        { "name": "Confirm", "rect": { "anchorMin": [0, 0], "anchorMax": [0.5, 0], "offsetMin": [0, 0], "offsetMax": [0, 120] },
          "image": { "sprite": "button" }, "button": {} },
        { "name": "Hidden", "active": false, "image": {} }
      ] },
    { "name": "Tabs", "toggleGroup": {}, "rect": { "anchor": [0.5, 0], "pos": [0, 100], "size": [400, 100] },
      "layout": { "type": "horizontal", "spacing": 10, "padding": [1, 2, 3, 4] },
      "children": [
        { "name": "A", "image": {}, "toggle": { "isOn": true, "group": "Tabs", "check": "Check" },
          "children": [ { "name": "Check", "image": { "raycast": false } } ] },
        { "name": "B", "image": {}, "toggle": { "group": "Tabs", "check": "Check" },
          "children": [ { "name": "Check", "image": { "raycast": false } } ] }
      ] },
    { "name": "List", "scroll": { "horizontal": false, "content": "Viewport/Content", "viewport": "Viewport", "movement": "clamped" },
      "children": [ { "name": "Viewport", "mask": {}, "children": [ { "name": "Content", "fitter": { "vertical": "preferred" } } ] } ] }
  ]
})";

class UiLookTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::ClearLookCache();
    }
    void TearDown() override {
        ui::ClearLookCache();
        UiTest::TearDown();
    }
    // Parses and builds in one go, keeping the parsed data in the member so that a test can
    // inspect it afterwards. The text must parse, because the result is dereferenced even after a
    // failed expectation.
    GameObject& Build(const char* text, std::string_view name = "Popup") {
        look = ui::ParseLook(name, text);
        EXPECT_TRUE(look);
        return ui::BuildLook(*look);
    }
    // Holds the result of the last Build; another call replaces it.
    std::shared_ptr<const ui::LookData> look;
};

TEST_F(UiLookTest, BuildsTheTreeWithItsComponents) {
    // The translation has to exist before Build, because the text looks its key up when the look
    // wakes.
    Localization::Set("look_title", Localization::CurrentLanguage(), "Hello");
    GameObject& root = Build(kPopup);
    EXPECT_TRUE(root.IsActiveInHierarchy());
    ASSERT_NE(root.GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(root.GetComponent<Canvas>()->SortingOrder(), 5);
    EXPECT_NE(root.GetComponent<CanvasScaler>(), nullptr);
    EXPECT_EQ(root.GetComponent<ui::Look>()->File(), "UI/Popup");
    EXPECT_FLOAT_EQ(root.GetComponent<ui::LookValues>()->Number("duration"), 0.5f);
    EXPECT_EQ(root.GetComponent<ui::LookValues>()->String("sound"), "click");
    // Counts the root, the inactive "Hidden" node and both "Check" nodes: 1 root, 4 for Frame, 5
    // for Tabs and 3 for List.
    EXPECT_EQ(look->nodeCount, 13);

    // Sizes that depend on a parent, such as the stretched title, are read after this layout pass.
    Canvas::UpdateAllLayouts();
    GameObject* frame = ui::FindNode(root, "Frame");
    ASSERT_NE(frame, nullptr);
    auto* frameRect = frame->GetComponent<RectTransform>();
    EXPECT_EQ(frameRect->Size(), (Vec2{900, 700}));
    EXPECT_EQ(frameRect->AnchoredPosition(), (Vec2{0, 100}));
    auto* img = frame->GetComponent<ui::Image>();
    EXPECT_EQ(img->Sprite(), "panel");
    EXPECT_EQ(img->GetType(), ui::Image::Type::Sliced);
    // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, so about 0.502.
    EXPECT_NEAR(img->GetColor().a, 128 / 255.f, 1e-4f);

    GameObject* title = ui::FindNode(root, "Frame/Title");
    ASSERT_NE(title, nullptr);
    auto* titleRect = title->GetComponent<RectTransform>();
    // Width loses left and right (10 + 30), height loses bottom and top (20 + 40), which gives 860
    // x 640 inside the 900 x 700 frame.
    EXPECT_EQ(titleRect->Size(), (Vec2{900 - 40, 700 - 60})) << "inset l, b, r, t";
    EXPECT_EQ(titleRect->OffsetMin(), (Vec2{10, 20}));
    auto* text = title->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "Hello") << "the key is localised when the look wakes";
    EXPECT_EQ(text->FontSize(), 50);
    EXPECT_EQ(text->Alignment(), TextAnchor::UpperLeft);
    // The JSON does not mention raycast for this text, so this pins the default.
    EXPECT_FALSE(text->RaycastTarget());

    GameObject* confirm = ui::FindNode(root, "Frame/Confirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(confirm->GetComponent<Button>(), nullptr);
    // The anchors span half of the frame's width, 0.5 * 900 = 450, and the offsets add nothing to
    // it. Both vertical anchors are 0, so the height comes from the offsets alone: 120 - 0.
    EXPECT_EQ(confirm->GetComponent<RectTransform>()->Size(), (Vec2{450, 120}));
    // FindNode has to reach inactive nodes as well, or this would dereference null.
    EXPECT_FALSE(ui::FindNode(root, "Frame/Hidden")->IsActiveSelf());

    auto* a = ui::FindNode(root, "Tabs/A")->GetComponent<Toggle>();
    auto* b = ui::FindNode(root, "Tabs/B")->GetComponent<Toggle>();
    EXPECT_TRUE(a->IsOn());
    EXPECT_EQ(a->Group(), ui::FindNode(root, "Tabs")->GetComponent<ToggleGroup>());
    EXPECT_EQ(a->CheckGraphic(), ui::FindNode(root, "Tabs/A/Check")->GetComponent<ui::Image>());
    // Nothing touches A here; it goes off because the group allows one toggle at a time.
    b->SetIsOn(true);
    EXPECT_FALSE(a->IsOn()) << "the toggles share the group the file names";
    auto* row = ui::FindNode(root, "Tabs")->GetComponent<HorizontalLayoutGroup>();
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->spacing, 10.f);
    // Bottom is the fourth padding number, whereas in "inset" it is the second.
    EXPECT_FLOAT_EQ(row->padding.bottom, 4.f);

    auto* scroll = ui::FindNode(root, "List")->GetComponent<ScrollRect>();
    EXPECT_FALSE(scroll->Vertical() && scroll->Horizontal());
    // Content and viewport are given as paths relative to the scroll node, so they must match the
    // same nodes found from the root.
    EXPECT_EQ(scroll->Content(), ui::FindNode(root, "List/Viewport/Content")->GetComponent<RectTransform>());
    EXPECT_EQ(scroll->Viewport(), ui::FindNode(root, "List/Viewport")->GetComponent<RectTransform>());
    EXPECT_EQ(scroll->GetMovementType(), ScrollRect::MovementType::Clamped);
    EXPECT_NE(ui::FindNode(root, "List/Viewport")->GetComponent<RectMask2D>(), nullptr);
}

TEST_F(UiLookTest, BindResolvesOnceAndAMissingNodeIsOneErrorNamingFileAndPath) {
    GameObject& root = Build(kPopup);
    // Capturing starts after Build, so the error counts below cover the binding calls alone.
    ScopedLogCapture log;
    Ref<Button> confirm;
    Ref<GameObject> frame;
    EXPECT_TRUE(ui::Bind(confirm, root, "Frame/Confirm"));
    EXPECT_TRUE(ui::Bind(frame, root, "Frame"));
    EXPECT_TRUE(confirm.Live());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // Failures are compared with the count at this point, so whatever the counter held earlier
    // does not matter.
    int before = ui::BindFailureCount();
    // Starts from a live handle to show that a miss clears it instead of leaving the old target in
    // place.
    Ref<Button> missing = confirm;
    EXPECT_FALSE(ui::Bind(missing, root, "Frame/Cancel"));
    EXPECT_FALSE(missing) << "a miss leaves the handle empty, even one that held something";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("UI/Popup")) << "the error names the file";
    EXPECT_TRUE(log.Contains("Frame/Cancel")) << "and the path";

    Ref<Button> notAButton;
    // The node exists but carries a Text and no Button, which counts as the second failure.
    EXPECT_FALSE(ui::Bind(notAButton, root, "Frame/Title"));
    EXPECT_TRUE(log.Contains("Button")) << "a node without the component names the type";
    EXPECT_EQ(ui::BindFailureCount(), before + 2);

    // Binding from an inner node still names the file it came from.
    log.Clear();
    // The capture was emptied just above because the earlier misses had already logged "UI/Popup",
    // which would satisfy the check by itself.
    Ref<Text> deep;
    EXPECT_FALSE(ui::Bind(deep, *frame, "Nope"));
    EXPECT_TRUE(log.Contains("UI/Popup"));
}

// One faulty text and its outcome: `builds` tells whether parsing still yields a look, and
// `logged` is a piece of text that must appear in an error entry.
struct BadLookCase {
    const char* name;
    const char* text;
    bool builds;
    const char* logged;
};

// Runs each text through parsing and, if that gives data, through building. Faults that spoil the
// whole file give null; a fault in one value, key or child is logged and the rest still builds.
TEST_F(UiLookTest, FaultyFilesAreLoggedAndNeverCrash) {
    // The bestFit rows pin its rules: exactly two whole numbers that fit an int, the smaller first
    // and above zero. For example, 1e10 exceeds the int maximum of 2147483647, and [40, 10] is in
    // the wrong order.
    const BadLookCase cases[] = {
        {"not json", "{ nope", false, "UI/Bad"},
        {"not an object", "[1, 2]", false, "not an object"},
        {"root without a name", R"({ "image": {} })", false, "no name"},
        {"wrong type is skipped", R"({ "name": "R", "children": [ { "name": "A", "image": { "sprite": 5 } } ] })",
         true, "A: 'sprite'"},
        {"bad colour", R"({ "name": "R", "image": { "color": "red" } })", true, "not a colour"},
        {"unknown key", R"({ "name": "R", "buton": {} })", true, "unknown key 'buton'"},
        {"child not an object", R"({ "name": "R", "children": [ 3, { "name": "B" } ] })", true, "not an object"},
        {"best fit past int", R"({ "name": "R", "text": { "bestFit": [10, 1e10] } })", true, "R: 'bestFit'"},
        {"best fit far below int", R"({ "name": "R", "text": { "bestFit": [-1e300, 20] } })", true, "R: 'bestFit'"},
        {"best fit not whole", R"({ "name": "R", "text": { "bestFit": [10.5, 20] } })", true, "R: 'bestFit'"},
        {"best fit upside down", R"({ "name": "R", "text": { "bestFit": [40, 10] } })", true, "R: 'bestFit'"},
        {"best fit of zero", R"({ "name": "R", "text": { "bestFit": [0, 10] } })", true, "R: 'bestFit'"},
        {"best fit of three", R"({ "name": "R", "text": { "bestFit": [10, 20, 30] } })", true, "R: 'bestFit'"},
        {"negative text size", R"({ "name": "R", "text": { "size": -5 } })", true, "R: 'size'"},
        {"huge text size", R"({ "name": "R", "text": { "size": 2000000000 } })", true, "R: 'size'"},
        {"bad path in a toggle", R"({ "name": "R", "children": [ { "name": "T", "image": {}, "toggle": { "check": "X" } } ] })",
         true, "no node at 'X'"},
    };
    std::string deep;
    // Opens 2000 nested nodes, which the second loop closes again, so the text is valid JSON and
    // is refused for its depth alone.
    for (int i = 0; i < 2000; ++i) deep += R"({ "name": "N", "children": [ )";
    deep += R"({ "name": "Leaf" })";
    for (int i = 0; i < 2000; ++i) deep += " ] }";
    // Points into the buffer of `deep`, so that string must stay alive and unchanged until the
    // loop below is done.
    const BadLookCase deepCase{"nested far too deep", deep.c_str(), false, "deeper than"};
    std::vector<BadLookCase> all(std::begin(cases), std::end(cases));
    all.push_back(deepCase);
    for (const auto& c : all) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps an earlier message from satisfying a later check. It
        // spans both parsing and building, so an error from either stage counts.
        ScopedLogCapture log;
        auto data = ui::ParseLook("Bad", c.text);
        if (data) {
            GameObject& root = ui::BuildLook(*data);
            EXPECT_TRUE(root.IsActiveInHierarchy());
            // Removes the tree at once so that the next case does not start with it in the world.
            DestroyImmediate(root);
        }
        EXPECT_EQ(data != nullptr, c.builds);
        EXPECT_TRUE(log.Contains(c.logged, LogLevel::Error));
    }
}

// Points the resource root at a temporary directory, so tests can write look files and load them
// by name.
class UiLookFilesTest : public UiLookTest {
protected:
    void SetUp() override {
        UiLookTest::SetUp();
        // The seed and the fixture's address make it unlikely that two runs share a directory.
        dir = std::filesystem::temp_directory_path() /
              ("ui_look_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir / "UI");
        Resources::SetRoot(dir);
        Templates::Clear();
    }
    // Undoes the setup in reverse: templates and root are let go before the directory they refer
    // to is deleted.
    void TearDown() override {
        Templates::Clear();
        Resources::ResetRoot();
        std::filesystem::remove_all(dir);
        UiLookTest::TearDown();
    }
    // Replaces the file if it exists. The stream is a temporary, so it is closed and flushed by
    // the end of the statement and the next call can read the text.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "UI" / (name + ".json")) << text;
    }
    std::filesystem::path dir;
};

TEST_F(UiLookFilesTest, EveryFileBecomesATemplateParsedOnce) {
    Write("Popup", kPopup);
    Write("Small", R"({ "name": "Small", "image": {} })");
    Write("Broken", "{");
    std::ofstream(dir / "UI" / "README.md") << "not a look";
    ScopedLogCapture log;
    std::vector<std::string> names = ui::RegisterLooks();
    // The broken file and the README are left out, and one bad file does not stop the others from
    // being registered.
    EXPECT_EQ(names, (std::vector<std::string>{"UI/Popup", "UI/Small"}));
    EXPECT_TRUE(log.Contains("UI/Broken", LogLevel::Error));
    EXPECT_FALSE(Templates::Has("UI/Broken"));

    GameObject* a = Templates::Instantiate("UI/Popup");
    GameObject* b = Templates::Instantiate("UI/Popup");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "each instance is a fresh tree";
    EXPECT_NE(ui::FindNode(*b, "Frame/Confirm"), nullptr);
    // Compares pointers, not contents: the name with and without "UI/" must lead to the same
    // cached object.
    EXPECT_EQ(ui::LoadLook("Popup"), ui::LoadLook("UI/Popup")) << "parsed once and cached";

    // The cache keeps the parsed file: a later edit is not read again until it is cleared.
    Write("Small", R"({ "name": "Changed" })");
    // The file on disk already says "Changed", so the old name proves that the template works from
    // the cached parse.
    EXPECT_EQ(Templates::Instantiate("UI/Small")->Name(), "Small");
    ui::ClearLookCache();
    EXPECT_EQ(ui::InstantiateLook("Small")->Name(), "Changed");
    // A name without a file gives null, so callers have to check the result.
    EXPECT_EQ(ui::InstantiateLook("Missing"), nullptr);
}

}  // namespace
}  // namespace engine::test
