/*
 * Exercises the drawing of UI canvases, the tweens that change UI components, and typing into an
 * input field. The DrawTest cases build a canvas, draw a frame into a NullRenderer, which records
 * calls, and read order, colour, geometry or font size back. The renderer is half the size of the
 * canvas reference, so pixel lengths are half the canvas units. The last two cases use no
 * renderer: they advance time with Step and check component state. Localization is global, so the
 * case that uses it resets it before and after.
 */
#include <gtest/gtest.h>

#include "engine/render/localization.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

class DrawTest : public UiTest {
protected:
    // Draws one frame at half the reference size: 0.5 pixels per canvas unit.
    void Draw() {
        renderer.BeginFrame();
        UiRenderer::DrawCanvases(renderer);
        renderer.EndFrame();
    }
    // The pointers refer to entries in the renderer's own call list, which the next frame
    // replaces, so fetch them again after each Draw. Text calls are left out, which keeps the
    // indexes to sprites alone.
    std::vector<const NullRenderer::Call*> Sprites() const {
        std::vector<const NullRenderer::Call*> out;
        for (auto& c : renderer.Calls()) {
            if (c.kind == NullRenderer::Kind::Sprite) out.push_back(&c);
        }
        return out;
    }
    NullRenderer renderer{540, 960};
};

TEST_F(DrawTest, CanvasesDrawInSortOrderChildrenOverParents) {
    // The canvas with the higher order is made first, so drawing in order of creation would fail
    // the test.
    GameObject& top = MakeCanvas("Top", 5);
    GameObject& bottom = MakeCanvas("Bottom", 0);
    MakeImage("TopImage", top, {0, 0, 100, 100}).SetSprite("top");
    ui::Image& parent = MakeImage("Parent", bottom, {0, 0, 100, 100});
    parent.SetSprite("parent");
    MakeImage("Child", parent.GetGameObject(), {0, 0, 10, 10}).SetSprite("child");
    Draw();
    auto sprites = Sprites();
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0]->name, "parent");
    EXPECT_EQ(sprites[1]->name, "child");
    EXPECT_EQ(sprites[2]->name, "top");
}

TEST_F(DrawTest, ANestedCanvasThatSortsDrawsInItsOwnTurn) {
    GameObject& top = MakeCanvas("Top", 5);
    GameObject& bottom = MakeCanvas("Bottom", 0);
    MakeImage("TopImage", top, {0, 0, 100, 100}).SetSprite("top");
    ui::Image& holder = MakeImage("Holder", bottom, {0, 0, 100, 100});
    holder.SetSprite("holder");
    holder.GetGameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    ui::Image& popup = MakeImage("Popup", holder.GetGameObject(), {0, 0, 10, 10});
    popup.SetSprite("popup");
    // The popup is a child of the holder in canvas order 0, but its own canvas has order 9 and so
    // draws after Top at 5. Only the drawing order leaves the hierarchy: the holder's group alpha
    // still reaches it.
    Canvas& nested = popup.GetGameObject().AddComponent<Canvas>();
    nested.SetOverrideSorting(true);
    nested.SetSortingOrder(9);
    Draw();
    auto sprites = Sprites();
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0]->name, "holder");
    EXPECT_EQ(sprites[1]->name, "top");
    EXPECT_EQ(sprites[2]->name, "popup");
    EXPECT_NEAR(sprites[2]->color.a, 0.5f, 1e-5f) << "still faded by the group above it";
}

TEST_F(DrawTest, CanvasUnitsMapToPixelsYDown) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("Box", canvas, {100, 200, 300, 400}).SetSprite("box");
    Draw();
    auto sprites = Sprites();
    ASSERT_EQ(sprites.size(), 1u);
    const Quad& q = sprites[0]->quad;
    // Bottom-left (100, 200) in canvas units is (50, 860) in 540 x 960 pixels.
    EXPECT_NEAR(q.corners[0].x, 50.f, 1e-3f);
    EXPECT_NEAR(q.corners[0].y, 860.f, 1e-3f);
    // Corner 2 is the opposite one, the top right: (400, 600) in canvas units gives x = 200 and y
    // = 960 - 300 = 660.
    EXPECT_NEAR(q.corners[2].x, 200.f, 1e-3f);
    EXPECT_NEAR(q.corners[2].y, 660.f, 1e-3f);
}

TEST_F(DrawTest, NestedGroupsMultiplyAlphaAndZeroAlphaSkipsDrawing) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& outer = MakeImage("Outer", canvas, {0, 0, 100, 100});
    outer.GetGameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    ui::Image& inner = MakeImage("Inner", outer.GetGameObject(), {0, 0, 50, 50});
    inner.GetGameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    inner.SetColor(Color(1, 0, 0, 0.8f));
    Draw();
    auto sprites = Sprites();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_NEAR(sprites[0]->color.a, 0.5f, 1e-5f);
    // The image's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(sprites[1]->color.a, 0.2f, 1e-5f);
    // Zero on the outer group alone must remove both images, although the inner group keeps its
    // 0.5.
    outer.GetGameObject().GetComponent<CanvasGroup>()->SetAlpha(0.f);
    Draw();
    EXPECT_TRUE(Sprites().empty());
}

TEST_F(DrawTest, FillMaterialFloatsAndMasksReachTheRenderer) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& view = MakeImage("View", canvas, {0, 0, 200, 200});
    view.GetGameObject().AddComponent<RectMask2D>();
    ui::Image& bar = MakeImage("Bar", view.GetGameObject(), {0, 0, 100, 20});
    bar.SetSprite("energy_bar");
    bar.SetType(ui::Image::Type::Filled);
    bar.SetFillMethod(FillMethod::Radial360);
    bar.SetFillOrigin(2);
    bar.SetFillAmount(0.25f);
    bar.SetMaterialFloat("_WaterDeep", 0.7f);
    EXPECT_FLOAT_EQ(bar.GetMaterialFloat("_WaterDeep"), 0.7f);
    // A material float that was never set reads as 0.
    EXPECT_FLOAT_EQ(bar.GetMaterialFloat("_Other"), 0.f);
    Draw();
    auto sprites = Sprites();
    // The masked view draws as a sprite itself, so the bar is the second call.
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[1]->fill.method, FillMethod::Radial360);
    EXPECT_EQ(sprites[1]->fill.origin, 2);
    EXPECT_FLOAT_EQ(sprites[1]->fill.amount, 0.25f);
    EXPECT_EQ(renderer.ClipDepth(), 0) << "every pushed clip is popped";
}

TEST_F(DrawTest, TextDrawsItsStringAndLocalisedTextFollowsTheLanguage) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& label = MakeRect("Label", canvas, {0, 0, 400, 100});
    Text& text = label.AddComponent<Text>();
    text.SetAlignment(TextAnchor::MiddleCenter);
    Localization::Reset();
    Localization::Set("score_line", Language::English, "Score {0}");
    Localization::Set("score_line", Language::Russian, "Очки {0}");
    LocalizedText& localized = label.AddComponent<LocalizedText>();
    localized.SetKey("score_line", {"12"});
    // SetKey fills in the text at once, with the first argument in place of {0}. A change of
    // language, by contrast, is checked only after a Step.
    EXPECT_EQ(text.GetText(), "Score 12");
    Localization::SetLanguage(Language::Russian);
    Step();
    EXPECT_EQ(text.GetText(), "Очки 12");
    localized.SetKey("no_such_key");
    // A key with no entry shows as the key itself.
    EXPECT_EQ(text.GetText(), "no_such_key");
    Localization::Reset();
    Draw();
    EXPECT_EQ(renderer.LastText(), "no_such_key");
}

TEST_F(DrawTest, BestFitPicksTheLargestSizeThatFits) {
    GameObject& canvas = MakeCanvas("Canvas");
    Text& text = MakeRect("Label", canvas, {0, 0, 440, 200}).AddComponent<Text>();
    text.SetText("0123456789");  // the null renderer measures 0.55 x size per character
    text.SetResizeTextForBestFit(true);
    text.SetResizeTextMinSize(10);
    text.SetResizeTextMaxSize(200);
    Draw();
    // 440 units are 220 pixels at half scale: ten characters fit up to 40 pixels (80 units).
    EXPECT_NEAR(text.DrawnFontSize(), 80.f, 1.f);
    text.SetResizeTextForBestFit(false);
    text.SetFontSize(64);
    Draw();
    EXPECT_NEAR(text.DrawnFontSize(), 64.f, 1e-3f);
    // Once drawn, layout sizes come from the renderer's measure. The null renderer counts
    // the bytes of the tags too, which tells its measure from the estimate.
    text.SetText("<b>0123456789</b>");
    // A new string goes back to the estimate even though this Text was drawn before. The estimate
    // counts the 10 visible characters, 352 units; the measure counts all 17 bytes, about 598.
    EXPECT_NEAR(text.PreferredSize().x, 10 * 0.55f * 64.f, 0.5f) << "estimated before a draw";
    Draw();
    EXPECT_NEAR(text.PreferredSize().x, 17 * 0.55f * 64.f, 0.5f) << "measured";
}

// A label on a button that scales in keeps the layout of its unscaled box: the font scales
// with the box, so the words never wrap differently while the scale changes.
TEST_F(DrawTest, AScaledLabelScalesItsFontWithItsBox) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& button = MakeRect("Button", canvas, {0, 0, 300, 120});
    GameObject& label = MakeRect("Label", button, {0, 0, 300, 120});
    Text& text = label.AddComponent<Text>();
    text.SetText("Start");
    text.SetFontSize(60);
    text.SetHorizontalOverflow(Text::HorizontalWrapMode::Wrap);
    // Returns null when the frame drew no text, which the zero scale check at the end relies on.
    auto textCall = [this]() -> const NullRenderer::Call* {
        for (auto& c : renderer.Calls()) {
            if (c.kind == NullRenderer::Kind::Text) return &c;
        }
        return nullptr;
    };
    Draw();
    const NullRenderer::Call* full = textCall();
    ASSERT_NE(full, nullptr);
    // Kept as a number because the next Draw replaces the call that the pointer refers to.
    const float fullRatio = full->rect.width / 30.f;  // font pixels at half scale: 30
    for (float k : {0.1f, 0.5f, 1.2f}) {
        // The scale is set on the parent, so the label has to pick it up through the hierarchy. At
        // 0.5 the font must be 15 pixels in a rectangle half as wide, which leaves the ratio as it
        // was.
        button.GetTransform().SetLocalScale({k, k, 1.f});
        Draw();
        const NullRenderer::Call* call = textCall();
        ASSERT_NE(call, nullptr) << k;
        EXPECT_NEAR(call->rect.width / call->fontSize, fullRatio, 1e-3f) << k;
        // DrawnFontSize is in the label's own units, before any scale, so it stays at 60 while the
        // font size in the call shrinks and grows.
        EXPECT_NEAR(text.DrawnFontSize(), 60.f, 1e-3f) << k;
    }
    button.GetTransform().SetLocalScale({0.f, 0.f, 1.f});
    Draw();
    EXPECT_EQ(textCall(), nullptr) << "a box scaled to nothing draws no text";
}

// A label turned with its box (a reward on a wheel's segment) keeps its font size at every
// angle: its wider bounds are no scale.
TEST_F(DrawTest, ATurnedLabelKeepsItsFontSize) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& slot = MakeRect("Slot", canvas, {0, 0, 10, 10});
    GameObject& label = MakeRect("Label", slot, {0, 150, 200, 50});
    Text& text = label.AddComponent<Text>();
    text.SetText("x500");
    text.SetFontSize(34);
    auto drawnFont = [this]() -> float {
        for (auto& c : renderer.Calls()) {
            if (c.kind == NullRenderer::Kind::Text) return c.fontSize;
        }
        return 0.f;
    };
    Draw();
    const float upright = drawnFont();
    // Without this check, a label that never draws would give 0 at every angle and pass.
    ASSERT_GT(upright, 0.f);
    for (float degrees : {-40.f, -80.f, -90.f, -160.f, -280.f}) {
        // At -90 degrees the 200 by 50 box has upright bounds of 50 by 200, so a font size taken
        // from those bounds would change.
        slot.GetTransform().SetLocalEulerZ(degrees);
        Draw();
        EXPECT_NEAR(drawnFont(), upright, 0.05f) << degrees;
    }
}

TEST_F(UiTest, UiTweensMoveFadeAndFillThenDieWithTheirComponent) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& image = MakeImage("Bar", canvas, {0, 0, 100, 100});
    RectTransform& rt = image.GetRectTransform();
    CanvasGroup& group = image.GetGameObject().AddComponent<CanvasGroup>();
    // The four tweens run side by side on one object, each on a different property, and are linear
    // so that half the time means half the way.
    TweenAnchorPos(rt, {300, 400}, 0.5f).SetEase(Ease::Linear);
    TweenFade(group, 0.f, 0.5f).SetEase(Ease::Linear);
    TweenFillAmount(image, 0.f, 0.5f).SetEase(Ease::Linear);
    TweenMaterialFloat(image, "_WaterDeep", 1.f, 0.5f).SetEase(Ease::Linear);
    for (int i = 0; i < 15; ++i) Step();  // 0.25 s
    // One step moves x by 10 units, so a tolerance of 1 also catches a tween that is a step early
    // or late.
    EXPECT_NEAR(rt.AnchoredPosition().x, 150.f, 1.f);
    EXPECT_NEAR(group.Alpha(), 0.5f, 0.02f);
    EXPECT_NEAR(image.FillAmount(), 0.5f, 0.02f);
    EXPECT_NEAR(image.GetMaterialFloat("_WaterDeep"), 0.5f, 0.02f);
    // That makes 35 steps where the tweens need 30, so the end values must be reached exactly and
    // not overshot.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(rt.AnchoredPosition(), Vec2(300, 400));
    EXPECT_FLOAT_EQ(image.FillAmount(), 0.f);

    // This fade lasts 1 s and would still be running after two steps, so only the loss of its
    // image can end it.
    Tween fade = TweenFade(image, 0.f, 1.f);
    Destroy(image);
    Step();
    Step();
    EXPECT_FALSE(fade.IsActive()) << "dies with the image";
}

TEST_F(UiTest, InputFieldTakesTypedTextWhileFocused) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& box = MakeImage("Name", canvas, {100, 100, 400, 80});
    InputField& field = box.GetGameObject().AddComponent<InputField>();
    Text& shown = MakeRect("Text", box.GetGameObject(), {0, 0, 400, 80}).AddComponent<Text>();
    // The text covers the whole box, so it must let the press through to the image that holds the
    // InputField.
    shown.SetRaycastTarget(false);
    field.SetTextComponent(&shown);
    field.SetCharacterLimit(5);
    std::string ended;
    field.onEndEdit.AddListener([&](const std::string& s) { ended = s; });
    Step();
    // Nothing has focus yet, so this text must be dropped, not kept for later.
    InputField::InjectText("ignored");
    EXPECT_EQ(field.GetText(), "");
    Down({200, 120});
    Up({200, 120});
    ASSERT_TRUE(field.IsFocused());
    // The text is split in two because a hex escape takes in every hex digit after it, and b to f
    // are hex digits. The limit counts characters, not bytes: two Cyrillic letters of two bytes
    // each leave room for b, c and d.
    InputField::InjectText("Ай\x01");
    InputField::InjectText("bcdef");
    EXPECT_EQ(field.GetText(), "Айbcd") << "control characters dropped, five characters kept";
    // Backspace takes off the last character, and the label shows the result within the same step.
    Step([] { Input::InjectKey(Key::Backspace, true); });
    EXPECT_EQ(shown.GetText(), "Айbc");
    Step([] { Input::InjectKey(Key::Backspace, false); });
    Down({900, 1500});  // a press elsewhere ends the edit
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, "Айbc");
}

}  // namespace
}  // namespace engine::test
