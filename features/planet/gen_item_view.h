#pragma once
// One item generator on the guard planet: locked (item not yet unlocked at the player's
// level), broken (level 0), waiting for its next claim (the icon pulses) or ready to claim.
// Its button opens the generator pop-up in the state it shows; the upgrade button opens it
// for an upgrade. While waiting it looks again every few seconds, so it turns claimable
// soon after its ready time.

#include <functional>
#include <string>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/planet/guard_bubble_planet_config.h"

namespace UI::Panel {

class GenItemView final : public engine::Component {
public:
    enum class ItemState { Locked = 0, Claim = 1, Wait = 2, Upgrade = 3 };
    static constexpr float REFRESH_INTERVAL = 3.f;
    using ClickAction = std::function<void(Manager::ItemType, ItemState)>;

    ItemState itemState = ItemState::Locked;
    std::string RocketIcon = "icon_rocket";
    std::string LightningIcon = "icon_lightning";
    std::string LaserIcon = "icon_laser";
    std::string UniversalColorIcon = "icon_brush";
    Manager::ItemType itemType = Manager::ItemType::Rocket;
    engine::Ref<engine::GameObject> lockedGo, unlockedGo, breakGo, fixedGo;
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Button> btn, upgradeBtn;
    engine::Ref<engine::Text> genLevelText, lockLevelText;
    float refreshTimer = 0.f;

    // Binds the children of the generator's node (its button is the node itself).
    void Bind(Manager::ItemType type);
    void SetUpOnClickAction(ClickAction callback);
    void Refresh();
    // The sprite of an item type (the rocket's for any other type).
    const std::string& IconOf(Manager::ItemType type) const;
    // "I" to "IV" for levels 1 to 4, the localised "Max" at 5, the plain number otherwise.
    static std::string LevelText(int level);

protected:
    void Update() override;

private:
    ClickAction callback_;
};

}  // namespace UI::Panel
