// Frames in which nothing visible changed are not drawn; each kind of change draws the next.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/base/redraw.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::test {
namespace {

// A small battle-like screen: a camera, a bubble, a hidden effect, a canvas with a panel,
// a label and a button, and an object with an animator that stays in its pose.
struct Screen {
    // These pointers do not own their objects. Once a test destroys one, as the destroyed_object
    // change does with the bubble, its pointer must not be used again.
    GameObject* bubble = nullptr;
    GameObject* hiddenFx = nullptr;
    Text* label = nullptr;
    Button* button = nullptr;
    Animator* animator = nullptr;
    std::shared_ptr<AnimatorController> controller;
};

// Needs a running engine to create objects in, and the fixture sets the canvas screen size before
// calling it.
void Build(Screen& s) {
    auto& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().SetOrthographicSize(9.6f);
    s.bubble = &GameObject::Create("Bubble");
    s.bubble->AddComponent<SpriteRenderer>("bubble_blue");
    s.hiddenFx = &GameObject::Create("Fx");
    s.hiddenFx->AddComponent<SpriteRenderer>("star");
    // Switched off before the first frame, so the star stays unseen until a test turns it on.
    s.hiddenFx->SetActive(false);

    auto& canvasObject = GameObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& panel = GameObject::Create("Panel", &canvasObject);
    panel.AddComponent<ui::Image>().SetColor(Color::Black().WithAlpha(0.5f));
    EnsureRect(panel).Stretch();
    auto& label = GameObject::Create("Label", &canvasObject);
    s.label = &label.AddComponent<Text>();
    s.label->SetText("30");
    EnsureRect(label).SetSizeDelta({200, 80});
    auto& button = GameObject::Create("Button", &canvasObject);
    auto& image = button.AddComponent<ui::Image>();
    s.button = &button.AddComponent<Button>();
    s.button->SetTargetGraphic(&image);
    EnsureRect(button).SetSizeDelta({300, 120});

    s.controller = std::make_shared<AnimatorController>();
    // Scales from 1 to 2 over one second and then ends, so playing it changes the picture for a
    // while and then leaves it still.
    auto clip = std::make_shared<AnimationClip>("Pop", 1.f, false);
    clip->Curve(AnimProperty::Scale, {{0, 1}, {1, 2}});
    // Idle is added without a clip, so an animator resting in it has nothing to change on screen.
    s.controller->AddState("Idle", 1.f, true);
    s.controller->AddState("Pop", clip);
    auto& animated = GameObject::Create("Animated");
    animated.AddComponent<SpriteRenderer>("bubble_red");
    s.animator = &animated.AddComponent<Animator>(s.controller);
}

class FrameRedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Overlay passes are static and would carry over from another test, so they are cleared
        // here and again in TearDown.
        RenderPipeline::ResetOverlayPasses();
        Canvas::SetScreenSize({1080, 1920});
        Build(screen);
        // The hook draws only when something changed, so the renderer's frame count tells how many
        // steps were drawn, not how many were run.
        engine::Engine::AddHook(FramePhase::Render, [this] { RenderPipeline::RenderFrameIfChanged(renderer); });
        // The first frames draw, lay out and measure the texts; then the screen is still.
        loop.StepUntil([this] {
            // The condition runs a frame of its own and holds once that frame drew nothing.
            // Without this settling, the first draws would be counted against the change under
            // test.
            int before = renderer.FrameCount();
            loop.Step();
            return renderer.FrameCount() == before;
        }, 30);
    }
    void TearDown() override {
        // Tweens still running refer to objects of this screen, so they are stopped before the
        // members are destroyed.
        TweenManager::KillAll();
        RenderPipeline::ResetOverlayPasses();
    }

    // Frames drawn over the next n steps.
    int DrawnOver(int n) {
        // A difference of two counts: n when each step draws, 0 when the screen is still.
        int before = renderer.FrameCount();
        loop.Step(n);
        return renderer.FrameCount() - before;
    }

    // Declared first, so the engine exists before SetUp builds the screen and is destroyed after
    // the renderer. The Render hook reaches the renderer through this, so no frame may run while
    // the members are being destroyed.
    HeadlessEngine loop;
    NullRenderer renderer{1080, 1920};
    Screen screen;
};

TEST_F(FrameRedrawTest, AStillScreenDrawsNothing) {
    int calls = renderer.CallCount();
    EXPECT_EQ(DrawnOver(10), 0);
    // A still frame must not leave a redraw request behind, or the next one would draw.
    EXPECT_FALSE(Redraw::Pending());
    // The last frame's calls are all there is: nothing new reached the renderer.
    EXPECT_EQ(renderer.CallCount(), calls);
}

TEST_F(FrameRedrawTest, SettingWhatIsAlreadyShownDrawsNothing) {
    screen.label->SetText("30");
    // Each of these setters gets the value it already has, so none of them may ask for a redraw.
    screen.bubble->GetTransform().SetLocalPosition(screen.bubble->GetTransform().LocalPosition());
    screen.bubble->SetActive(true);
    // A hidden object's moves show nothing until it is switched on.
    screen.hiddenFx->GetTransform().SetLocalPosition({3, 2, 0});
    EXPECT_EQ(DrawnOver(3), 0);
    // Switching the object on asks for the draw that its move while hidden did not.
    screen.hiddenFx->SetActive(true);
    EXPECT_EQ(DrawnOver(1), 1);
}

TEST_F(FrameRedrawTest, AHiddenLabelThatTicksDrawsNothingUntilShown) {
    GameObject& label = screen.label->GetGameObject();
    label.SetActive(false);
    // Hiding the label is itself a visible change. Its one draw is taken here, so that the loop
    // below can expect zero.
    EXPECT_EQ(DrawnOver(1), 1);
    for (const char* text : {"29", "28", "27"}) {
        // Changes to a hidden label are stored without asking for a draw, which is why "27" is the
        // text drawn once it is shown again.
        screen.label->SetText(text);
        screen.label->SetColor(Color::FromBytes(255, 200, 0));
        screen.label->SetAlpha(0.5f);
        EXPECT_EQ(DrawnOver(1), 0) << text;
    }
    label.SetActive(true);
    EXPECT_EQ(DrawnOver(1), 1);
    EXPECT_EQ(renderer.LastText(), "27");
}

struct Change {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(Screen&)> apply;
    bool keepsChanging;  // draws frame after frame until it ends
};

// Each Change runs as a test of its own on a freshly built and settled screen, so the changes do
// not add up.
class EachChange : public FrameRedrawTest, public ::testing::WithParamInterface<Change> {};

TEST_P(EachChange, DrawsTheNextFrameOnly) {
    GetParam().apply(screen);
    EXPECT_EQ(DrawnOver(1), 1);
    if (GetParam().keepsChanging) {
        // The change must last longer than these eleven frames in total, or a step without a draw
        // would break the count.
        EXPECT_EQ(DrawnOver(10), 10);
        // These steps have to outlast the longest change in the list, the one-second Pop clip. A
        // longer tween or clip would still be drawing at the last check.
        loop.Step(120);  // runs out
    }
    EXPECT_EQ(DrawnOver(5), 0);
}

// A new kind of visible change needs just another row. The flag is true for the tween and the
// animator, which go on over many frames, and false for changes that are complete after one draw.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EachChange,
    ::testing::Values(
        Change{"moved_transform", [](Screen& s) { s.bubble->GetTransform().SetLocalPosition({1, 2, 0}); }, false},
        Change{"tween_step", [](Screen& s) { TweenMove(s.bubble->GetTransform(), {3, 3, 0}, 0.5f); }, true},
        Change{"animator_frame", [](Screen& s) { s.animator->Play("Pop"); }, true},
        Change{"text_change", [](Screen& s) { s.label->SetText("29"); }, false},
        Change{"ui_state_change", [](Screen& s) { s.button->SetInteractable(false); }, false},
        Change{"colour_change", [](Screen& s) { s.label->SetColor(Color::FromBytes(255, 200, 0)); }, false},
        Change{"deactivation", [](Screen& s) { s.bubble->SetActive(false); }, false},
        Change{"destroyed_object", [](Screen& s) { Destroy(*s.bubble); }, false},
        Change{"new_object", [](Screen&) { GameObject::Create("Extra").AddComponent<SpriteRenderer>("star"); }, false}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(FrameRedrawTest, ASceneChangeDrawsTheNewScene) {
    // The function builds the scene's objects when the scene is loaded, not when it is registered.
    SceneManager::Register("Next", 7, [] { GameObject::Create("Backdrop").AddComponent<SpriteRenderer>("panel"); });
    ASSERT_TRUE(SceneManager::LoadScene("Next"));
    // Two steps with at least one draw leave open in which of them the new scene appears. After
    // that it must be as still as the first one.
    EXPECT_GE(DrawnOver(2), 1);
    EXPECT_EQ(DrawnOver(5), 0);
}

TEST_F(FrameRedrawTest, ANewOutputSizeDrawsAgain) {
    // Nothing in the scene changes here: a size other than the 1080 by 1920 of the last draw is
    // reason enough to draw once more.
    renderer.SetSize(518, 921);
    EXPECT_EQ(DrawnOver(1), 1);
    EXPECT_EQ(DrawnOver(3), 0);
}

TEST_F(FrameRedrawTest, IdleWorkIsDueOnlyForDelaysAndTweens) {
    // Infinity means that no work is waiting, so the loop may idle as long as it likes; 0.0 means
    // that the next frame is wanted right away.
    EXPECT_EQ(engine::Engine::SecondsUntilDue(), std::numeric_limits<double>::infinity());
    TweenMove(screen.bubble->GetTransform(), {1, 1, 0}, 0.2f);
    EXPECT_EQ(engine::Engine::SecondsUntilDue(), 0.0);
}

TEST_F(FrameRedrawTest, ATweenOnASwitchedOffObjectKeepsNoFramesComing) {
    // A hint's pulsing finger waits switched off, looping.
    TweenScale(screen.hiddenFx->GetTransform(), 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    // The tween is alive and loops without end, but its target is hidden, so it does not count as
    // due work. Otherwise one such hint would keep the loop from ever idling.
    EXPECT_EQ(engine::Engine::SecondsUntilDue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DrawnOver(5), 0);

    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
    };
    // Each case makes a tween count as due: its target becomes visible, it has a callback that
    // must fire although the target is hidden, or it leaves its pause.
    const Case cases[] = {
        {"its object switched on", [](Screen& s) { s.hiddenFx->SetActive(true); }},
        {"a callback on a hidden tween",
         [](Screen& s) { TweenMoveX(s.hiddenFx->GetTransform(), 3.f, 0.5f).OnComplete([] {}); }},
        {"a paused tween played", [](Screen& s) {
             Tween t = TweenMoveY(s.bubble->GetTransform(), 2.f, 0.5f);
             t.Pause();
             // A paused tween is not due even on a visible object, so the change to 0.0 comes from
             // Play alone.
             EXPECT_EQ(engine::Engine::SecondsUntilDue(), std::numeric_limits<double>::infinity());
             t.Play();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(screen);
        EXPECT_EQ(engine::Engine::SecondsUntilDue(), 0.0);
        // Stops the looping tween along with the one the case added, so the loop ends by creating
        // it again for the next case.
        TweenManager::KillAll();
        // Undoes the first case; with the object still on, the restored tween would be due at
        // once.
        screen.hiddenFx->SetActive(false);
        EXPECT_EQ(engine::Engine::SecondsUntilDue(), std::numeric_limits<double>::infinity());
        TweenScale(screen.hiddenFx->GetTransform(), 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    }
}

}  // namespace
}  // namespace engine::test
