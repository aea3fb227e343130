/*
 * Turns a generator's record in the planet manager into what its node shows and into itemState,
 * the value a click reports. Bind must run first, since it sets the item type that later lookups
 * use; SetUpOnClickAction then stores the callback and draws the first state. Refresh is the one
 * place that derives the state, and Update calls it again on a timer once the ready time has
 * passed.
 */
#include "features/planet/gen_item_view.h"

#include "engine/base/time.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "ui/panel.h"

namespace UI::Panel {

namespace {
Manager::GuardBubblePlanetManager& Planet() { return Manager::GuardBubblePlanetManager::Instance(); }
}  // namespace

void GenItemView::Bind(Manager::ItemType type) {
    itemType = type;
    engine::GameObject& root = GetGameObject();
    btn = root.GetComponent<engine::Button>();
    engine::ui::Bind(lockedGo, root, "Locked");
    engine::ui::Bind(lockLevelText, root, "Locked/Level");
    engine::ui::Bind(unlockedGo, root, "Unlocked");
    engine::ui::Bind(icon, root, "Unlocked/Icon");
    engine::ui::Bind(breakGo, root, "Unlocked/Broken");
    engine::ui::Bind(fixedGo, root, "Unlocked/Fixed");
    engine::ui::Bind(genLevelText, root, "Unlocked/Fixed/Level");
    engine::ui::Bind(upgradeBtn, root, "Unlocked/Upgrade");
}

// Refresh runs before the wiring, so itemState is already current when a click can arrive. The
// lambdas read the members at click time, so later refreshes need no rewiring. The upgrade button
// passes Upgrade without storing it in itemState.
void GenItemView::SetUpOnClickAction(ClickAction callback) {
    callback_ = std::move(callback);
    Refresh();
    Common::RewireButton(btn, *this, [this] {
        if (callback_) callback_(itemType, itemState);
    });
    Common::RewireButton(upgradeBtn, *this, [this] {
        if (callback_) callback_(itemType, ItemState::Upgrade);
    });
}

const std::string& GenItemView::IconOf(Manager::ItemType type) const {
    switch (type) {
    case Manager::ItemType::Lightning: return LightningIcon;
    case Manager::ItemType::Laser: return LaserIcon;
    case Manager::ItemType::UniversalColor: return UniversalColorIcon;
    default: return RocketIcon;
    }
}

std::string GenItemView::LevelText(int level) {
    static const char* const names[] = {"I", "II", "III", "IV"};
    if (level >= 1 && level <= 4) return names[level - 1];
    if (level == 5) return engine::Localization::Get("Max");
    return std::to_string(level);
}

void GenItemView::Refresh() {
    const auto info = Planet().GetGenInfoByItemType(itemType);
    engine::SetActive(lockedGo, info.locked);
    engine::SetActive(unlockedGo, !info.locked);
    engine::ui::Image* image = icon.Get();
    if (image) image->SetSprite(IconOf(itemType));
    // The early return leaves the broken, fixed and upgrade nodes as they were, which does not
    // show because they sit under the hidden Unlocked node.
    if (info.locked) {
        if (engine::Button* b = btn.Get()) b->SetInteractable(false);
        engine::SetText(lockLevelText, "Lv" + std::to_string(info.unlockLevel));
        itemState = ItemState::Locked;
        if (image) image->SetSprite("");
        return;
    }
    if (engine::Button* b = btn.Get()) b->SetInteractable(true);
    if (info.genlevel > 0) {
        if (image) {
            // Refresh can run repeatedly, so the old pulse is killed before another starts, and
            // alpha goes back to 1 because a stopped fade can leave it partway.
            engine::TweenManager::Kill(image->GetGameObject());
            image->GetGameObject().SetActive(true);
            engine::Color c = image->GetColor();
            c.a = 1.f;
            image->SetColor(c);
            if (Planet().GetRemainingTime(itemType) <= 0) {
                itemState = ItemState::Claim;
            } else {
                itemState = ItemState::Wait;
                engine::TweenFade(*image, 0.2f, 1.f).SetLoops(-1, engine::LoopType::Yoyo).SetTarget(image->GetGameObject());
            }
        } else {
            itemState = Planet().GetRemainingTime(itemType) <= 0 ? ItemState::Claim : ItemState::Wait;
        }
    } else {
        // A broken generator also reports Locked, but its button stays interactable, so the
        // callback still receives that click.
        itemState = ItemState::Locked;
        if (image) image->GetGameObject().SetActive(false);
    }
    engine::SetActive(breakGo, info.genlevel == 0);
    engine::SetActive(fixedGo, info.genlevel > 0);
    engine::SetActive(upgradeBtn, info.genlevel >= 1 && info.genlevel <= 4);
    engine::SetText(genLevelText, LevelText(info.genlevel));
}

void GenItemView::Update() {
    refreshTimer += engine::Time::DeltaTime();
    if (refreshTimer < REFRESH_INTERVAL) return;
    refreshTimer = 0.f;
    // Without a bound record the ready time would read as 0, which always looks overdue.
    if (Planet().PlayerInfo && Planet().GetRemainingTime(itemType) < 0) Refresh();
}

}  // namespace UI::Panel
