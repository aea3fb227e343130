#pragma once
// While an ad banner shows, the battle lays itself out above the banner's strip, as a phone
// game lays out above its banner. The camera's view narrows so that the line under the top
// bar stays where it is and the launcher rises by the strip's height; the HUD's bottom edge
// rises by the same height, so the item bar, the swap button, the shots counter and the power
// button keep their places against the launcher. Only the view changes: the board, the walls
// and the launcher keep their world places, and every shot and bounce is what it is without a
// banner. A banner at the top lowers the top bar and the board's top line the same way.
// Without a banner nothing moves.

#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace Battle {

class BannerLayout final : public engine::Component {
public:
    // The world heights held against the screen: the line under the top bar, and the
    // launcher's front place.
    float topLineY = 0.f;
    float launcherY = 0.f;
    // The HUD's full-screen rectangle; its edges move in by the strips.
    engine::Ref<engine::RectTransform> hud;

    // The strips laid out now, in canvas units (0 with no banner).
    float Bottom() const { return bottom_; }
    float Top() const { return top_; }
    // Follows the current strips; runs every frame by itself, and once by the scene's
    // builder when it has set the fields.
    void Apply();

protected:
    void Update() override { Apply(); }

private:
    void PlaceCamera(engine::Camera& cam, float bottom, float top) const;
    void PlaceHud(float bottom, float top);

    float bottom_ = 0.f, top_ = 0.f;
    engine::Vec2 screen_{};
    // The camera as the scene set it, kept while a banner shows.
    engine::Ref<engine::Camera> camera_;
    float restSize_ = 0.f;
    engine::Vec3 restPos_{};
};

}  // namespace Battle
