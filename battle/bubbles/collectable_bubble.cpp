/*
 * Moves a collected bubble to a HUD icon frame by frame, then destroys it. The icon's position is
 * read once at the start, so a later move of the icon does not bend the path.
 */
#include "battle/bubbles/collectable_bubble.h"

#include <algorithm>

#include "battle/battle_animation.h"
#include "battle/board_turn_hooks.h"
#include "engine/base/time.h"

namespace Battle::Bubble {

// An unknown selector falls to the target image.
engine::Vec3 GoalIconOr(engine::Vec3 fallback, int which) {
    const TurnHud* hud = TurnHud::Current();
    if (!hud) return fallback;
    switch (which) {
        case kGoalCoinIcon: return hud->CoinIconPosition();
        case kGoalProcessImage: return hud->ProcessImagePosition();
        default: return hud->TargetImagePosition();
    }
}

engine::Task<> CollectFlight(Bubble& bubble, int goal, FlightShape shape) {
    using TurnMotion::Curve;
    using TurnMotion::Evaluate;
    engine::Transform& t = bubble.GetTransform();
    const engine::Vec3 start = t.Position();
    // Without a HUD the target is the start itself: x stays put while y still dips by 2 and comes
    // back.
    const engine::Vec3 target = GoalIconOr(start, goal);
    const engine::Vec3 startScale = t.LocalScale();
    const float downEnd = shape.startWait + 0.4f;
    const float riseEnd = shape.riseAt + 0.4f;
    const float xEnd = shape.startWait + 0.8f;
    // The longer track sets the length. With startWait 0.3 and riseAt 0.7 both end at 1.1 s.
    const float total = std::max(xEnd, riseEnd);
    const float low = start.y - 2.f;
    float elapsed = 0.f;
    while (elapsed < total) {
        co_await engine::NextFrame();
        // Capping at the total makes a long last frame land on the end of the path instead of past
        // it.
        elapsed = std::min(total, elapsed + engine::Time::DeltaTime());
        if (elapsed < shape.startWait) continue;
        engine::Vec3 p = t.Position();
        p.x = start.x + (target.x - start.x) * Evaluate(Curve::InOutCirc, (elapsed - shape.startWait) / 0.8f);
        if (elapsed < shape.riseAt) {
            p.y = start.y + (low - start.y) * Evaluate(Curve::OutQuad, (elapsed - shape.startWait) / 0.4f);
        } else {
            const float k = Evaluate(Curve::OutQuad, (elapsed - shape.riseAt) / 0.4f);
            const float from = elapsed >= downEnd ? low : start.y;
            p.y = from + (target.y - from) * k;
            const float s = 1.f + (shape.endScale - 1.f) * k;
            // Scales from the size at the start, not the current one, so the shrink does not
            // compound over frames.
            t.SetLocalScale(engine::Vec3{startScale.x * s, startScale.y * s, startScale.z});
        }
        t.SetPosition(p);
    }
    engine::Destroy(bubble.GetGameObject());
}

}  // namespace Battle::Bubble
