#pragma once
// One battle-item counter on the guard planet: the count the player holds, or a lock while
// the item is not unlocked at the player's level. Flying drops of the item land on unlockGo.

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"
#include "features/planet/guard_bubble_planet_config.h"

namespace UI::Panel {

class GuardBubblePlanetItemView final : public engine::Component {
public:
    Manager::ItemType itemType = Manager::ItemType::Rocket;
    engine::Ref<engine::GameObject> lockGo, unlockGo;
    engine::Ref<engine::Text> countText;

    void Bind(Manager::ItemType type);
    void Refresh();
};

}  // namespace UI::Panel
