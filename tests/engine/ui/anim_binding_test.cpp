/*
 * Checks that an Animator playing a clip writes its alpha curve and sprite frames into the
 * ui::Image on the same GameObject.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

class UiAnimTest : public UiTest {};

TEST_F(UiAnimTest, AnimatorKeysReachUiImages) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& image = MakeImage("Icon", canvas, {0, 0, 100, 100});
    auto controller = std::make_shared<AnimatorController>();
    auto clip = std::make_shared<AnimationClip>("Blink", 1.f, false);
    clip->Curve(AnimProperty::Alpha, {{0, 1}, {1, 0}});
    clip->Frames({{0, "star_full"}, {0.5f, "star_empty"}});
    controller->AddState("Blink", clip);
    auto& animator = image.GetGameObject().AddComponent<Animator>(controller);
    // Starting at 0.75 in a clip of length 1, the alpha line from 1 to 0 reads 0.25, and the
    // sprite keyed at 0.5 holds. No Step runs in between, so Play itself must apply the values.
    animator.Play("Blink", 0, 0.75f);
    EXPECT_NEAR(image.GetColor().a, 0.25f, 1e-4f);
    EXPECT_EQ(image.Sprite(), "star_empty");
}

}  // namespace
}  // namespace engine::test
