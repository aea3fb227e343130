#include "battle/battle_art.h"

#include <string>

#include "battle/board.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/shooter.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace Battle {

namespace {

using engine::Color;

// Hides its object a moment after it is shown (a one-off effect).
class ShowBriefly final : public engine::Component {
public:
    explicit ShowBriefly(float seconds) : seconds_(seconds) {}

protected:
    // The time is refilled on each activation, so the same object can be shown again and again.
    // Activating it while it is already active does not extend the time.
    void OnEnable() override { left_ = seconds_; }
    void Update() override {
        left_ -= engine::Time::DeltaTime();
        if (left_ <= 0.f) GetGameObject().SetActive(false);
    }

private:
    float seconds_;
    float left_ = 0.f;
};

engine::GameObject& Picture(const char* name, engine::GameObject* parent, const char* sprite, engine::Vec2 size,
                            std::string_view layer, int order) {
    auto& go = engine::GameObject::Create(name, parent);
    auto& r = go.AddComponent<engine::SpriteRenderer>(std::string(sprite));
    r.SetSize(size);
    r.SetSortingLayerName(std::string(layer));
    r.SetSortingOrder(order);
    return go;
}

}  // namespace

void ProvideItemMarks(Shooter& shooter) {
    const std::string_view layer = Bubble::kEffectLayer;
    if (!shooter.rocketFx.Get()) {
        auto& marker = Picture("RocketTarget", nullptr, kRocketTargetSprite, {0.75f, 0.75f}, layer, 100);
        marker.SetActive(false);
        shooter.rocketFx = marker;
    }
    if (!shooter.lightningEffect.Get()) {
        // The timer sits on the parent and the picture on a child, so hiding the parent hides
        // both.
        auto& strike = engine::GameObject::Create("LightningStrike");
        Picture("Flash", &strike, kLightningStrikeSprite, {1.1f, 1.1f}, layer, 100);
        strike.AddComponent<ShowBriefly>(0.5f);
        strike.SetActive(false);
        shooter.lightningEffect = strike;
    }
    if (!shooter.itemFx.Get()) {
        // A glow behind the armed item, at the launcher's front place.
        auto& glow = Picture("ItemGlow", nullptr, "soft_circle", {1.3f, 1.3f}, Bubble::kBubbleLayer, -1);
        if (auto* r = glow.GetComponent<engine::SpriteRenderer>()) r->SetColor(Color{1.f, 0.85f, 0.3f, 0.8f});
        glow.SetActive(false);
        shooter.itemFx = glow;
    }
    if (!shooter.laserEffect.Get()) {
        // The beam starts at the object's origin and runs up its local y, so turning the
        // object aims it.
        auto& laser = engine::GameObject::Create("LaserBeam");
        auto& beam = Picture("Beam", &laser, kLaserBeamSprite, {0.35f, 14.f}, layer, 100);
        // Half of the beam's length of 14: the centred picture then spans local y 0 to 14.
        beam.GetTransform().SetLocalPosition({0.f, 7.f, 0.f});
        laser.AddComponent<ShowBriefly>(0.4f);
        laser.SetActive(false);
        shooter.laserEffect = laser;
    }
}

// Expects the level's row count to be known already, because the backdrop's height is derived from
// it once and does not follow later changes.
void ProvideMascot(Board& board, int mode, int levelRows) {
    if (mode != 2) return;
    engine::GameObject* boardGo = &board.GetGameObject();
    const std::string_view layer = Bubble::kBubbleLayer;
    if (!board.mars.Get()) {
        // The ship's picture is the first child, the one the flight animates.
        auto& mars = engine::GameObject::Create("Mars", boardGo);
        Picture("Ship", &mars, kMascotSprite, {0.7f, 0.7f}, layer, 15000);
        board.mars = mars;
    }
    if (!board.topBg.Get()) {
        // Slightly wider than the view's 6.525 units, which leaves about 0.04 beyond each side.
        const float w = 6.6f, h = 3.3f;
        auto& bg = Picture("TopBg", boardGo, kMascotBackdropSprite, {w, h}, layer, -1000);
        // Adding half the height puts the backdrop's lower edge, not its centre, on the line
        // bubbleHeight * levelRows above the board's origin.
        bg.GetTransform().SetLocalPosition({0.f, Board::bubbleHeight * static_cast<float>(levelRows) + h * 0.5f, 0.f});
        board.topBg = bg;
    }
}

}  // namespace Battle
