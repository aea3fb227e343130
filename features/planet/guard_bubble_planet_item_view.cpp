/*
 * Shows one item's lock state and held count from a single manager query, so both come from the
 * same moment; Bind must precede Refresh.
 */
#include "features/planet/guard_bubble_planet_item_view.h"

#include <string>

#include "engine/ui/ui_look.h"
#include "features/planet/guard_bubble_planet_manager.h"

namespace UI::Panel {

void GuardBubblePlanetItemView::Bind(Manager::ItemType type) {
    itemType = type;
    engine::ui::Bind(lockGo, *this, "Lock");
    engine::ui::Bind(unlockGo, *this, "Unlock");
    engine::ui::Bind(countText, *this, "Count");
}

void GuardBubblePlanetItemView::Refresh() {
    const auto unlock = Manager::GuardBubblePlanetManager::Instance().IsUnlockProp(itemType);
    engine::SetActive(lockGo, unlock.isLock);
    engine::SetActive(unlockGo, !unlock.isLock);
    // The count is written even while the item is locked.
    engine::SetText(countText, std::to_string(unlock.count));
}

}  // namespace UI::Panel
