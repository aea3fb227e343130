/*
 * Checks the order in which renderers are collected for drawing. The tests build small scenes of
 * sprites, ask the pipeline for its sorted list and compare object names. A layer's place in the
 * table decides first, then the sorting order, then the position in the hierarchy, and inactive,
 * disabled or destroyed objects drop out. World and layer table are shared state, so the
 * table-driven test resets both before every case.
 */
#include <string>
#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/world_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using SortingTest = test::RenderFixture;

// A parent has to come earlier in the list, because it is looked up among the objects already
// made. A name that is not found leaves the item a root.
struct Item {
    const char* name;
    const char* layer;
    int order;
    const char* parent = nullptr;  // name of an earlier item
};

struct SortCase {
    const char* name;
    std::vector<Item> items;
    std::vector<std::string> expected;
};

// Collects without drawing. Names stand for the objects, so they should differ within a scene.
std::vector<std::string> DrawOrder() {
    std::vector<std::string> names;
    for (WorldRenderer* w : RenderPipeline::CollectSorted()) names.push_back(w->GetGameObject().Name());
    return names;
}

TEST_F(SortingTest, LayerThenOrderThenHierarchy) {
    // In the parent row p.child is created after q yet comes before it, since a parent's children
    // precede the next root. In the unknown layer row, lost counts as Default, so its order 1 puts
    // it after d at 0 but still before the Effect layer.
    const SortCase cases[] = {
        {"order within a layer", {{"a", "Default", 5}, {"b", "Default", -1}, {"c", "Default", 0}}, {"b", "c", "a"}},
        {"layers in table order beat order", {{"ui", "UI", -100}, {"bubble", "Bubble", 100}, {"bg", "Default", 999}},
         {"bg", "bubble", "ui"}},
        {"ties keep creation order", {{"x", "Bubble", 1}, {"y", "Bubble", 1}, {"z", "Bubble", 1}}, {"x", "y", "z"}},
        {"parents before children, then later roots",
         {{"p", "Default", 0}, {"q", "Default", 0}, {"p.child", "Default", 0, "p"}}, {"p", "p.child", "q"}},
        {"an unknown layer draws with Default", {{"e", "Effect", 0}, {"lost", "NoSuchLayer", 1}, {"d", "Default", 0}},
         {"d", "lost", "e"}},
        {"negative orders and the landing shot",
         {{"row1", "Bubble", 2}, {"shot", "Bubble", 10000}, {"row0", "Bubble", 1}, {"wall", "Default", 0}},
         {"wall", "row0", "row1", "shot"}},
    };
    for (const SortCase& c : cases) {
        // Objects left from the previous case would be collected again. The Add calls below set
        // the layer order: Bubble, then Effect, then UI, after Default.
        World::Clear();
        SortingLayers::Reset();
        SortingLayers::Add("Bubble");
        SortingLayers::Add("Effect");
        SortingLayers::Add("UI");
        std::vector<GameObject*> made;
        for (const Item& it : c.items) {
            GameObject* parent = nullptr;
            if (it.parent) {
                for (GameObject* m : made) {
                    if (m->Name() == it.parent) parent = m;
                }
            }
            auto& go = GameObject::Create(it.name, parent);
            auto& r = go.AddComponent<SpriteRenderer>("white");
            r.SetSortingLayerName(it.layer);
            r.SetSortingOrder(it.order);
            made.push_back(&go);
        }
        EXPECT_EQ(DrawOrder(), c.expected) << c.name;
    }
}

// The sprites share layer and order throughout, so only the hierarchy can separate them.
TEST_F(SortingTest, SiblingIndexDecidesTiesAndInactiveOrDisabledAreSkipped) {
    auto& root = GameObject::Create("root");
    auto& a = GameObject::Create("a", &root);
    auto& b = GameObject::Create("b", &root);
    auto& c = GameObject::Create("c", &root);
    for (GameObject* g : {&a, &b, &c}) g->AddComponent<SpriteRenderer>("white");
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"a", "b", "c"}));
    c.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"c", "a", "b"}));
    // Two separate ways to drop out: the object is switched off for a, only its renderer for b.
    a.SetActive(false);
    b.GetComponent<SpriteRenderer>()->SetEnabled(false);
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"c"}));
    // c is still active itself, so an empty list shows that an inactive parent hides its children.
    root.SetActive(false);
    EXPECT_TRUE(DrawOrder().empty());
}

TEST_F(SortingTest, ObjectMarkedForDestroyIsNotDrawn) {
    auto& a = GameObject::Create("a");
    a.AddComponent<SpriteRenderer>("white");
    auto& b = GameObject::Create("b");
    b.AddComponent<SpriteRenderer>("white");
    // No frame runs before the check, so the object must drop out of the list as soon as it is
    // marked.
    Destroy(a);
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"b"}));
}

TEST_F(SortingTest, SortingLayerTable) {
    EXPECT_EQ(SortingLayers::IndexOf("Default"), 0);
    EXPECT_EQ(SortingLayers::Add("Bubble"), 1);
    EXPECT_EQ(SortingLayers::Add("Effect"), 2);
    // Adding a known name returns its existing index and leaves no duplicate in the table.
    EXPECT_EQ(SortingLayers::Add("Bubble"), 1);
    // The two lookups differ on an unknown name: IndexOf reports -1, while SortIndex gives 0, the
    // place of Default.
    EXPECT_EQ(SortingLayers::IndexOf("Nope"), -1);
    EXPECT_EQ(SortingLayers::SortIndex("Nope"), 0);
    EXPECT_EQ(SortingLayers::Names(), (std::vector<std::string>{"Default", "Bubble", "Effect"}));
}

}  // namespace
}  // namespace engine
