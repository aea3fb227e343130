#pragma once
// The battle's counted input mask and the turn's presentation as awaitable sequences: the
// knock of a landed shot, the pop waves, the drops, the board scroll and the win fireworks.
// The turn tail awaits these, so they set the pace of a turn. Waits are milliseconds of
// scaled game time.

#include <functional>
#include <memory>
#include <vector>

#include "battle/match_result.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/task/task.h"

namespace Battle {

// Small timed motions on the game clock, for the turn's own objects.
namespace TurnMotion {
enum class Curve { Linear, OutQuad, InOutCubic, OutBack, InOutCirc, InSine };
float Evaluate(Curve curve, float t);
// Calls apply with the eased share (0..1) every frame for `seconds`, ending at 1. Dies
// with `owner`; a zero length applies 1 at once.
engine::Task<> Run(engine::Object& owner, float seconds, Curve curve, std::function<void(float)> apply);
}  // namespace TurnMotion

class Animation;

// One open request of the input mask, held for as long as the scope lives: taking it raises
// the count, destroying it lowers the count once. Movable (the request moves with it, the
// moved-from scope holds nothing) and never released twice. A scope taken on a null or gone
// mask holds nothing.
class MaskScope {
public:
    MaskScope() = default;
    explicit MaskScope(Animation* mask);
    ~MaskScope() { Release(); }
    MaskScope(MaskScope&& other) noexcept;
    MaskScope& operator=(MaskScope&& other) noexcept;
    MaskScope(const MaskScope&) = delete;
    MaskScope& operator=(const MaskScope&) = delete;

    // Lowers the count now (once); the scope then holds nothing.
    void Release();
    bool Held() const { return held_; }

private:
    engine::Ref<Animation> mask_;
    bool held_ = false;
};

class Animation final : public engine::Component {
public:
    using BubbleList = MatchResult::BubbleList;
    // The board scroll of a pass, awaited after the pops and drops.
    using ScrollFn = std::function<engine::Task<>()>;

    // Open requests over the whole process; the battle start resets it.
    static inline int playingAnimCount = 0;

    // A scope that holds one request open; the way the battle's own code takes the mask.
    MaskScope Hold() { return MaskScope(this); }
    // The raw count steps MaskScope is made of, for callers that open and close in
    // separate callbacks. Closing hides the mask once none is open; a close without an
    // open keeps 0.
    void OpenMask();
    void HideMask();
    // Drops every open request (a new battle starts with touches allowed).
    void ResetMask();
    bool IsMaskShown() const;

    // Knock, waits and pops, drops, scroll; under one mask request.
    engine::Task<> PlayTurnAnim(std::shared_ptr<const MatchResult> turnResult, ScrollFn scroll = {});
    engine::Task<> PlayWaitBubblesAnim(BubbleList waitPlayAnimBubbles);
    // Pops in breadth-first waves, 60 ms apart, at least 500 ms in all.
    engine::Task<> DestroyMatchObj(BubbleList bubbles);
    // Starts every fall and waits 1000 ms when there was any.
    engine::Task<> DestroyDropObj(BubbleList bubbles);
    engine::Task<> PlayWinFireWork();

    // From the scene: the touch blocker, the fireworks and the victory picture.
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::GameObject> fireworksAnim;
    engine::Ref<engine::SpriteRenderer> youWinSprite;

protected:
    void Awake() override;
};

}  // namespace Battle
