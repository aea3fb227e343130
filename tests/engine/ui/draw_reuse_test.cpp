// A recorded frame takes the draws of what did not change from the frame before; the
// picture must equal the same frame recorded and drawn whole, pixel for pixel, whatever
// changed: a leaf, a parent its children follow, the order, the hierarchy, a mask.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"
#include "engine/tween/transform_tweens.h"
#include "tests/support/pixels.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

class DrawReuseTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RenderPipeline::ForgetKeptFrames();
        UiRenderer::Install();
        SdlRendererOptions o;
        o.width = 270;
        o.height = 480;
        o.offscreen = true;
        part = SdlRenderer::Create(o);
        whole = SdlRenderer::Create(o);
        ASSERT_TRUE(part && whole);
    }
    void TearDown() override {
        UiRenderer::Uninstall();
        RenderPipeline::SetDrawByDamage(true);
    }

    // The frame on both outputs: `part` records taking what it can from its last frame,
    // `whole` records everything anew. Empty when their pixels agree.
    std::string DrawBoth() {
        RenderPipeline::SetDrawByDamage(true);
        RenderPipeline::RenderFrame(*part);
        reused = RenderPipeline::LastReusedDraws();
        RenderPipeline::SetDrawByDamage(false);
        RenderPipeline::RenderFrame(*whole);
        RenderPipeline::SetDrawByDamage(true);
        return test_world::PixelDifference(part->ReadPixels(), whole->ReadPixels(), part->Width());
    }

    static Text& MakeLabel(const std::string& name, GameObject& parent, Rect box, const std::string& text) {
        Text& t = MakeRect(name, parent, box).AddComponent<Text>();
        t.SetFontSize(60);
        t.SetText(text);
        return t;
    }

    std::unique_ptr<SdlRenderer> part;
    std::unique_ptr<SdlRenderer> whole;
    size_t reused = 0;
};

TEST_F(DrawReuseTest, WhatDidNotChangeIsTakenAndTheFrameMatchesOneDrawnWhole) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& back = MakeImage("Back", canvas, {0, 0, 1080, 1920});
    back.SetColor(Color::FromBytes(30, 40, 70));
    ui::Image& panel = MakeImage("Panel", canvas, {100, 1100, 880, 600});
    panel.SetSprite("bubble_blue");
    ui::Image& icon = MakeImage("Icon", panel.GetGameObject(), {40, 40, 200, 200});
    icon.SetSprite("bubble_red");
    Text& label = MakeLabel("Label", panel.GetGameObject(), {300, 60, 500, 150}, "12");
    CanvasGroup& group = MakeRect("Group", canvas, {100, 500, 880, 500}).AddComponent<CanvasGroup>();
    std::vector<ui::Image*> row;
    for (int i = 0; i < 4; ++i) {
        row.push_back(&MakeImage("Cell" + std::to_string(i), group.GetGameObject(), {i * 220.f, 0, 200, 200}));
        row.back()->SetColor(Color::FromBytes(static_cast<uint8_t>(60 * i), 200, 90));
    }
    // Two overlapping images in a holder that nothing else changes.
    GameObject& stack = MakeRect("Stack", canvas, {600, 100, 400, 300});
    MakeImage("Under", stack, {0, 0, 300, 300}).SetColor(Color::FromBytes(200, 60, 200));
    MakeImage("Over", stack, {100, 0, 300, 300}).SetColor(Color::FromBytes(60, 200, 200));
    ui::Image& window = MakeImage("Window", canvas, {100, 100, 400, 300});
    window.GetGameObject().AddComponent<RectMask2D>();
    ui::Image& inside = MakeImage("Inside", window.GetGameObject(), {50, 50, 200, 200});
    inside.SetSprite("bubble_blue");
    ui::Image& popup = MakeImage("Popup", panel.GetGameObject(), {600, 300, 200, 200});
    popup.SetColor(Color::FromBytes(240, 200, 40));
    Canvas& nested = popup.GetGameObject().AddComponent<Canvas>();
    nested.SetOverrideSorting(true);
    nested.SetSortingOrder(3);
    // A pulse that never stops in each holder: the holders are walked every frame, so what
    // sits beside the pulse is taken from frame to frame, and a change to a holder must not
    // let its still children be taken from where they were.
    for (GameObject* holder : {&panel.GetGameObject(), &group.GetGameObject(), &window.GetGameObject()}) {
        ui::Image& pulse = MakeImage("Pulse", *holder, {0, 0, 60, 60});
        pulse.SetColor(Color::FromBytes(255, 255, 255));
        TweenScale(pulse.GetTransform(), 1.5f, 0.2f).SetLoops(-1, LoopType::Yoyo);
    }
    Step();
    // The first frame sets the screen size, a change that shows everywhere.
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        ASSERT_EQ(DrawBoth(), "");
    }
    EXPECT_GT(reused, 0u) << "a frame like the last takes its draws";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    GameObject* added = nullptr;
    const Change changes[] = {
        {"a leaf moves", [&] { icon.GetRectTransform().SetAnchoredPosition({60, 70}); }},
        {"a leaf changes colour", [&] { row[2]->SetColor(Color::FromBytes(250, 30, 30)); }},
        {"a label's text changes", [&] { label.SetText("11"); }},
        {"a leaf's sprite changes", [&] { icon.SetSprite("bubble_blue"); }},
        {"a parent fades and its children with it", [&] { group.SetAlpha(0.5f); }},
        {"a parent moves, children and a nested canvas follow",
         [&] { panel.GetRectTransform().SetAnchoredPosition({120, 1050}); }},
        {"siblings change order", [&] { row[3]->GetTransform().SetAsFirstSibling(); }},
        {"overlapping siblings in a still holder change order",
         [&] { stack.GetTransform().GetChild(0).SetAsLastSibling(); }},
        {"a child goes", [&] { row[1]->GetGameObject().SetActive(false); }},
        {"a child comes back", [&] { row[1]->GetGameObject().SetActive(true); }},
        {"a child is made under a still parent",
         [&] {
             added = &MakeImage("Added", group.GetGameObject(), {0, 250, 150, 150}).GetGameObject();
             added->GetComponent<ui::Image>()->SetColor(Color::FromBytes(10, 250, 250));
         }},
        {"a child is destroyed", [&] { Destroy(*added); }},
        {"a masked child moves half out of its mask",
         [&] { inside.GetRectTransform().SetAnchoredPosition({300, 150}); }},
        {"the mask moves", [&] { window.GetRectTransform().SetAnchoredPosition({150, 80}); }},
        {"a child is moved to another parent",
         [&] { row[0]->GetTransform().SetParent(&panel.GetTransform(), false); }},
        {"a tween scales a node", [&] { TweenScale(icon.GetTransform(), 1.4f, 0.1f); }},
    };
    for (const Change& c : changes) {
        c.apply();
        // A few frames, so a tween runs on and a destroyed object is gone.
        for (int frame = 0; frame < 3; ++frame) {
            Step();
            ASSERT_EQ(DrawBoth(), "") << c.what << ", frame " << frame;
        }
        EXPECT_GT(reused, 0u) << c.what << ": the rest is taken from the frame before";
    }
}

TEST_F(DrawReuseTest, AChangeThatShowsEverywhereTakesNothing) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("Tile", canvas, {100, 100, 300, 300}).SetSprite("bubble_red");
    Step();
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(DrawBoth(), "");
    ASSERT_GT(reused, 0u);
    // The canvas reference size changes every rectangle's place on screen.
    canvas.GetComponent<CanvasScaler>()->SetReferenceResolution({540, 960});
    Step();
    ASSERT_EQ(DrawBoth(), "");
    EXPECT_EQ(reused, 0u);
}

}  // namespace
}  // namespace engine::test
