/*
 * Turns each rearrangement of the queue into a set of Move calls, one per slot that stays in it. A
 * call names the start place, the middle point and the end place by child index, plus the size to
 * end at. Positions are read once, when the move starts, so the layouts have to stand where they
 * belong by then. Slot arguments come in the order of their new places, not their old ones.
 */
#include "battle/shooter_controller.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/object/transform.h"
#include "engine/tween/transform_tweens.h"

namespace Battle {

engine::Vec3 ShooterController::PlacePosition(const engine::Ref<engine::GameObject>& layout, int index) {
    engine::GameObject* go = layout.Get();
    // Move takes this zero for a real place, so the child indexes used below must exist in the
    // layouts.
    if (!go || index < 0 || index >= go->GetTransform().ChildCount()) return {};
    return go->GetTransform().GetChild(index).Position();
}

void ShooterController::Move(Slot slot, const engine::Ref<engine::GameObject>& fromLayout, int from,
                             const engine::Ref<engine::GameObject>& middle, int through,
                             const engine::Ref<engine::GameObject>& toLayout, int to, float scale) {
    if (!slot || slot->IsMarkedForDestroy()) return;
    engine::Transform& t = slot->GetTransform();
    // A slot may still be travelling from the previous move; without this, old and new tweens
    // would both write its position and scale.
    engine::KillTweens(t);
    std::vector<engine::Vec3> path{PlacePosition(fromLayout, from), PlacePosition(middle, through),
                                   PlacePosition(toLayout, to)};
    engine::TweenPath(t, std::move(path), swapDuration, engine::PathType::Linear, 10).SetEase(engine::Ease::InOutCubic);
    engine::TweenScale(t, scale, swapDuration);
}

void ShooterController::SwapTwoBubbleAnim(Slot first, Slot second) {
    engine::Log::Info("changeTwoBall");
    Move(first, twoBall, 1, twoBallMiddlePos, 0, twoBall, 0, kFrontScale);
    Move(second, twoBall, 0, twoBallMiddlePos, 1, twoBall, 1, kSecondScale);
}

// A rotation by one: places 1 and 2 step forward, and the front slot goes to the back, 0 to 2. The
// middle layout needs children up to index 3.
void ShooterController::SwapThreeBubbleAnim(Slot first, Slot second, Slot third) {
    Move(first, threeBall, 1, threeBallMiddlePos, 0, threeBall, 0, kFrontScale);
    Move(second, threeBall, 2, threeBallMiddlePos, 3, threeBall, 1, kSecondScale);
    Move(third, threeBall, 0, threeBallMiddlePos, 2, threeBall, 2, kThirdScale);
}

void ShooterController::SwapFourBubbleAnim(Slot first, Slot second, Slot third, Slot fourth) {
    Move(first, fourBall, 1, fourBallMiddlePos, 0, fourBall, 0, kFrontScale);
    Move(second, fourBall, 2, fourBallMiddlePos, 1, fourBall, 1, kSecondScale);
    Move(third, fourBall, 3, fourBallMiddlePos, 2, fourBall, 2, kThirdScale);
    Move(fourth, fourBall, 0, fourBallMiddlePos, 3, fourBall, 3, kFourthScale);
}

// Both slots move back one place, 0 to 1 and 1 to 2, which leaves the front place free. The starts
// are read from the three-place layout too.
void ShooterController::TwoBallToThreeBall(Slot first, Slot second) {
    Move(first, threeBall, 0, threeBallMiddlePos, 0, threeBall, 1, kSecondScale);
    Move(second, threeBall, 1, threeBallMiddlePos, 3, threeBall, 2, kThirdScale);
}

void ShooterController::ThirdBallToFourBall(Slot first, Slot second, Slot third) {
    Move(first, threeBall, 0, fourBallMiddlePos, 0, fourBall, 1, kSecondScale);
    Move(second, threeBall, 1, fourBallMiddlePos, 1, fourBall, 2, kThirdScale);
    Move(third, threeBall, 2, fourBallMiddlePos, 2, fourBall, 3, kFourthScale);
}

// The slot at place 0 is not passed; places 1, 2 and 3 of the old layout become 0, 1 and 2 of the
// new.
void ShooterController::FourBallToThreeBall(Slot first, Slot second, Slot third) {
    Move(first, fourBall, 1, fourBallMiddlePos, 0, threeBall, 0, kFrontScale);
    Move(second, fourBall, 2, fourBallMiddlePos, 1, threeBall, 1, kSecondScale);
    Move(third, fourBall, 3, fourBallMiddlePos, 2, threeBall, 2, kThirdScale);
}

}  // namespace Battle
