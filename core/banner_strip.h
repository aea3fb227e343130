#pragma once
// The strip an ad banner takes at an edge of the screen, and the component that keeps a
// control out of it. The ad layer provides the strip; screens put `KeepClearOfBanner` on
// the nodes they anchor to the edge (bars, bottom buttons, tall pop-ups), and those lift
// just far enough to clear the strip while a banner shows, the way a phone game lays out
// above its banner. Without a banner nothing moves. Main thread only.

#include "engine/base/math.h"
#include "engine/object/component.h"

namespace Common {

// Heights in the 1080-wide reference units of the screen canvases; 0 while no banner shows
// at that edge.
class IBannerStrip {
public:
    virtual ~IBannerStrip() = default;
    virtual float Bottom() const { return 0.f; }
    virtual float Top() const { return 0.f; }
};

class KeepClearOfBanner final : public engine::Component {
public:
    // A banner of the game's own at the bottom edge (the native banner): it stands on the ad
    // strip, and while it shows every other node keeps clear of it as well.
    bool edge = false;

    // How far the node stands moved off its resting place now (+ up, - down).
    float Lift() const { return applied_; }
    // Moves the node to the place the current strip asks for; runs every frame by itself.
    void Apply();
    // The height at the bottom that the nodes keep free now: the ad strip, or the top of a
    // shown edge banner standing on it.
    static float BottomInset();

protected:
    void Awake() override;
    void Update() override { Apply(); }

private:
    // The resting bottom and top edges in the parent's units.
    bool RestEdges(float& bottom, float& top, float& parentH) const;
    float applied_ = 0.f;
};

// Puts the component on a node (once); null for a node without a rectangle.
KeepClearOfBanner* KeepClear(engine::GameObject* node, bool edge = false);

}  // namespace Common
