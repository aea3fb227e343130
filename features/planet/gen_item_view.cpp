#include "features/planet/gen_item_view.h"

#include "engine/base/time.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "features/planet/guard_bubble_planet_manager.h"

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

void GenItemView::SetUpOnClickAction(ClickAction callback) {
    callback_ = std::move(callback);
    Refresh();
    if (engine::Button* b = btn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(*this, [this] {
            if (callback_) callback_(itemType, itemState);
        });
    }
    if (engine::Button* b = upgradeBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(*this, [this] {
            if (callback_) callback_(itemType, ItemState::Upgrade);
        });
    }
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
    if (engine::GameObject* g = lockedGo.Get()) g->SetActive(info.locked);
    if (engine::GameObject* g = unlockedGo.Get()) g->SetActive(!info.locked);
    engine::ui::Image* image = icon.Get();
    if (image) image->SetSprite(IconOf(itemType));
    if (info.locked) {
        if (engine::Button* b = btn.Get()) b->SetInteractable(false);
        if (engine::Text* t = lockLevelText.Get()) t->SetText("Lv" + std::to_string(info.unlockLevel));
        itemState = ItemState::Locked;
        if (image) image->SetSprite("");
        return;
    }
    if (engine::Button* b = btn.Get()) b->SetInteractable(true);
    if (info.genlevel > 0) {
        if (image) {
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
        itemState = ItemState::Locked;
        if (image) image->GetGameObject().SetActive(false);
    }
    if (engine::GameObject* g = breakGo.Get()) g->SetActive(info.genlevel == 0);
    if (engine::GameObject* g = fixedGo.Get()) g->SetActive(info.genlevel > 0);
    if (engine::Button* b = upgradeBtn.Get()) b->GetGameObject().SetActive(info.genlevel >= 1 && info.genlevel <= 4);
    if (engine::Text* t = genLevelText.Get()) t->SetText(LevelText(info.genlevel));
}

void GenItemView::Update() {
    refreshTimer += engine::Time::DeltaTime();
    if (refreshTimer < REFRESH_INTERVAL) return;
    refreshTimer = 0.f;
    if (Planet().PlayerInfo && Planet().GetRemainingTime(itemType) < 0) Refresh();
}

}  // namespace UI::Panel
