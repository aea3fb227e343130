// A list panel of 68 nodes (a title, a close button, ten rows of icon, name, count and a
// priced button, a footer button) opened the two ways: from its look file (parsed once,
// then built, its nodes bound and laid out the first time) and built in code with the
// same tree. Each iteration also destroys the panel again.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_look.h"

namespace {

using namespace engine;

constexpr int kRows = 10;

// A file that cannot be opened gives an empty string and no exception, so the caller has to check
// what the parse returns.
std::string ReadLookText() {
    std::ifstream in(std::string(BUBBLE_SOURCE_DIR) + "/bench/ui_looks/ListPanel.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Clears the world first, so objects left by an earlier benchmark are neither laid out nor timed
// here. The returned canvas is valid until the next World::Clear.
GameObject& MakeCanvas() {
    World::Clear();
    Canvas::SetScreenSize({1080.f, 1920.f});
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    canvas.AddComponent<GraphicRaycaster>();
    return canvas;
}

// What a panel's code keeps after binding.
struct Bound {
    Ref<Text> title;
    Ref<Button> close, footer;
    // Index i is the row named "Row" plus i, in both ways of building.
    Ref<Text> names[kRows], counts[kRows];
    Ref<Button> buys[kRows];
};

// Paths start below root, so they must match the node names in the look file. A renamed node shows
// up in ui::BindFailureCount, which BM_PanelFromLookFile checks.
void BindList(GameObject& root, Bound& b) {
    ui::Bind(b.title, root, "Popup/Title");
    ui::Bind(b.close, root, "Popup/Close");
    ui::Bind(b.footer, root, "Popup/Footer");
    for (int i = 0; i < kRows; ++i) {
        // For i = 3 the button's path becomes "Popup/List/Row3/Buy".
        const std::string row = "Popup/List/Row" + std::to_string(i);
        ui::Bind(b.names[i], root, row + "/Name");
        ui::Bind(b.counts[i], root, row + "/Count");
        ui::Bind(b.buys[i], root, row + "/Buy");
    }
}

// Both anchors are the same point, so the size delta is the node's full size and pos runs from
// that point to the pivot. The title, anchored at the top of the 1400 high popup with y -80, has
// its pivot at 1320.
RectTransform& Node(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& go = GameObject::Create(name, &parent);
    RectTransform& rt = EnsureRect(go);
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
}
// Returns the image so that a caller can chain the rarer settings, such as SetType for the sliced
// popup.
ui::Image& Img(GameObject& go, const char* sprite, Color color = Color::White(), bool raycast = true) {
    auto& img = go.AddComponent<ui::Image>();
    img.SetSprite(sprite);
    img.SetColor(color);
    img.SetRaycastTarget(raycast);
    return img;
}
Text& Label(GameObject& go, const char* text, int size, Color color = Color::White(),
            TextAnchor align = TextAnchor::MiddleCenter) {
    auto& t = go.AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetAlignment(align);
    // Captions lie over their buttons; as raycast targets they would be hit in place of the button
    // image.
    t.SetRaycastTarget(false);
    return t;
}
// Fills the parent whatever its size, for the dimmed background and the button captions.
GameObject& Stretched(const std::string& name, GameObject& parent) {
    GameObject& go = GameObject::Create(name, &parent);
    EnsureRect(go).Stretch();
    return go;
}

// The same tree in code, as panels were built before their looks became data.
GameObject& BuildInCode(GameObject& canvas, Bound& b) {
    const Color brown = Color::FromBytes(90, 60, 30);
    GameObject& root = Stretched("ListPanel", canvas);
    Img(Stretched("Dim", root), "white", Color{0.f, 0.f, 0.f, 0.6f});
    GameObject& popup = Node("Popup", root, {0.5f, 0.5f}, {0.f, 0.f}, {900.f, 1400.f}).GetGameObject();
    Img(popup, "panel").SetType(ui::Image::Type::Sliced);
    GameObject& title = Node("Title", popup, {0.5f, 1.f}, {0.f, -80.f}, {700.f, 100.f}).GetGameObject();
    // Each reference is stored as its node is made, so this way pays for no path lookup, while the
    // look file way pays for BindList.
    b.title = &Label(title, "Coins", 64, brown);
    b.title->SetFontStyle(Text::FontStyle::Bold);
    title.AddComponent<LocalizedText>().SetKey("Coins");
    // Anchored to the top right corner, so in the 900 x 1400 popup the pivot lands at (840, 1340).
    GameObject& close = Node("Close", popup, {1.f, 1.f}, {-60.f, -60.f}, {100.f, 100.f}).GetGameObject();
    Img(close, "icon_close");
    b.close = &close.AddComponent<Button>();
    GameObject& list = Node("List", popup, {0.5f, 0.5f}, {0.f, 0.f}, {840.f, 1040.f}).GetGameObject();
    auto& column = list.AddComponent<VerticalLayoutGroup>();
    // Ten rows of 90, nine gaps of 10 and two paddings of 10 come to 1010, which fits the list's
    // 1040. Across, 820 plus 20 of padding is exactly 840.
    column.spacing = 10.f;
    column.padding = {10.f, 10.f, 10.f, 10.f};
    // With expansion on, the spare 30 units of height would be shared out among the rows.
    column.childForceExpandWidth = false;
    column.childForceExpandHeight = false;
    // Each pass makes six nodes: row, icon, name, count, button and its caption. The ten rows give
    // 60; the six nodes before them and the two of the footer make 68.
    for (int i = 0; i < kRows; ++i) {
        // The position stays zero because the layout group places the rows.
        GameObject& row = Node("Row" + std::to_string(i), list, {0.f, 1.f}, {0.f, 0.f}, {820.f, 90.f}).GetGameObject();
        Img(row, "rounded_rect", Color::FromBytes(244, 226, 196), false);
        Img(Node("Icon", row, {0.f, 0.5f}, {60.f, 0.f}, {70.f, 70.f}).GetGameObject(), "icon_coin", Color::White(), false)
            .SetPreserveAspect(true);
        b.names[i] = &Label(Node("Name", row, {0.f, 0.5f}, {260.f, 0.f}, {260.f, 60.f}).GetGameObject(), "Item", 34,
                            brown, TextAnchor::MiddleLeft);
        b.counts[i] = &Label(Node("Count", row, {0.5f, 0.5f}, {120.f, 0.f}, {140.f, 60.f}).GetGameObject(), "x10", 34, brown);
        GameObject& buy = Node("Buy", row, {1.f, 0.5f}, {-90.f, 0.f}, {150.f, 70.f}).GetGameObject();
        Img(buy, "button_green");
        b.buys[i] = &buy.AddComponent<Button>();
        Label(Stretched("Text", buy), "100", 32);
    }
    GameObject& footer = Node("Footer", popup, {0.5f, 0.f}, {0.f, 100.f}, {360.f, 120.f}).GetGameObject();
    Img(footer, "button_blue");
    b.footer = &footer.AddComponent<Button>();
    GameObject& footerText = Stretched("Text", footer);
    Label(footerText, "Close", 44);
    footerText.AddComponent<LocalizedText>().SetKey("Close");
    return root;
}

// Reading and parsing happen before the loop, so only building, binding, layout and destruction
// are timed. BM_ParseLookFile measures the parse.
void BM_PanelFromLookFile(benchmark::State& state) {
    GameObject& canvas = MakeCanvas();
    ui::ClearLookCache();
    auto look = ui::ParseLook("ListPanel", ReadLookText());
    // A much smaller tree would parse too, but its time could not be compared with the 68 nodes
    // built in code.
    if (!look || look->nodeCount < 60) {
        state.SkipWithError("the bench look did not parse");
        return;
    }
    // The counter is not reset here, so only its growth during the loop counts.
    const int failuresBefore = ui::BindFailureCount();
    for (auto _ : state) {
        GameObject& panel = ui::BuildLook(*look, &canvas);
        Bound bound;
        BindList(panel, bound);
        // Forces the layout inside the timed iteration, as no frame is run to do it.
        canvas.GetComponent<Canvas>()->UpdateLayout();
        benchmark::DoNotOptimize(bound.buys[kRows - 1].Get());
        // Removes the panel at once, so each iteration starts with an empty canvas and the layout
        // cost does not grow.
        DestroyImmediate(panel);
    }
    if (ui::BindFailureCount() != failuresBefore) state.SkipWithError("a bound node is missing");
    state.counters["nodes"] = look->nodeCount;
    World::Clear();
}
BENCHMARK(BM_PanelFromLookFile)->Unit(benchmark::kMicrosecond);

// The parse itself, which the cache pays once per file.
void BM_ParseLookFile(benchmark::State& state) {
    // Read once outside the loop, so the disk is not part of the parse time.
    const std::string text = ReadLookText();
    for (auto _ : state) {
        auto look = ui::ParseLook("ListPanel", text);
        benchmark::DoNotOptimize(look.get());
    }
}
BENCHMARK(BM_ParseLookFile)->Unit(benchmark::kMicrosecond);

// Takes the same steps on the same kind of canvas as BM_PanelFromLookFile, with BuildInCode in
// place of BuildLook and BindList. A change to one loop belongs in the other too, or the two times
// stop being comparable.
void BM_PanelBuiltInCode(benchmark::State& state) {
    GameObject& canvas = MakeCanvas();
    for (auto _ : state) {
        Bound bound;
        GameObject& panel = BuildInCode(canvas, bound);
        canvas.GetComponent<Canvas>()->UpdateLayout();
        benchmark::DoNotOptimize(bound.buys[kRows - 1].Get());
        DestroyImmediate(panel);
    }
    World::Clear();
}
BENCHMARK(BM_PanelBuiltInCode)->Unit(benchmark::kMicrosecond);

}  // namespace
