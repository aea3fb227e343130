#pragma once
// The launcher queue's layouts (two, three or four places) and the moves between them.
//
// It only animates: PlayerBubbles decides which slot object is in which place and then
// calls the move for the new arrangement. Each given slot travels from its old place
// through a middle point to its new place and takes the size of that place; an empty
// argument is skipped. Moves are tweens bound to the slot; nobody waits for them.

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Battle {

class ShooterController final : public engine::Component {
public:
    using Slot = engine::GameObject*;

    static constexpr float kFrontScale = 1.f;
    static constexpr float kSecondScale = 0.9f;
    static constexpr float kThirdScale = 0.75f;
    static constexpr float kFourthScale = 0.7f;

    void SwapTwoBubbleAnim(Slot first, Slot second);
    void SwapThreeBubbleAnim(Slot first, Slot second, Slot third);
    void SwapFourBubbleAnim(Slot first, Slot second, Slot third, Slot fourth);
    void TwoBallToThreeBall(Slot first, Slot second);
    void ThirdBallToFourBall(Slot first, Slot second, Slot third);
    void FourBallToThreeBall(Slot first, Slot second, Slot third);

    // World position of a place (child index) of a layout; zero when it is missing.
    static engine::Vec3 PlacePosition(const engine::Ref<engine::GameObject>& layout, int index);

    // Layouts: children 0.. are the places from the front. Middle points by child index.
    engine::Ref<engine::GameObject> twoBall, threeBall, fourBall;
    engine::Ref<engine::GameObject> twoBallMiddlePos, threeBallMiddlePos, fourBallMiddlePos;
    float swapDuration = 0.3f;

private:
    void Move(Slot slot, const engine::Ref<engine::GameObject>& fromLayout, int from,
              const engine::Ref<engine::GameObject>& middle, int through, const engine::Ref<engine::GameObject>& toLayout,
              int to, float scale);
};

}  // namespace Battle
