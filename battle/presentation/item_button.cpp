/*
 * Shows each item button as locked, for sale or ready, arms the shooter on a click and spends the
 * item once it is used. Init picks the state from the saved count and the unlock level, and Render
 * updates it as the count falls. A click only arms the item; the count drops later, when
 * PlayMain::OnUseItem calls UseItem. On the level that unlocks an item it is free, and the guide
 * lifts the item row over a mask until the button is clicked.
 */
#include "battle/presentation/item_button.h"

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/presentation/battle_panels_holder.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "ui/panel.h"

namespace Battle {

namespace {
GameMode LevelMode() {
    const auto& table = Common::Global::Config::levelConfigTable;
    return table && table->level ? table->level->mode : GameMode::Normal;
}
BattleUI* CurrentBattleUI() {
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    // Live is checked as well, since the battle can still hold a reference to a UI that is gone.
    return battle && battle->battleUI.Live() ? battle->battleUI.Get() : nullptr;
}
}  // namespace

// The pointer leads into the global save, so writing through it changes memory only; callers
// follow it with WriteData.
int* Item::SaveCounter(ItemType type) {
    auto& save = Common::Global::Config::save;
    switch (type) {
        case ItemType::Rocket: return &save.rocketItemCount;
        case ItemType::Lightning: return &save.lightningCount;
        case ItemType::Laser: return &save.laserCount;
        case ItemType::UniversalColor: return &save.universalColorCount;
        default: return nullptr;
    }
}

void Item::BindLook() {
    using engine::ui::Bind;
    engine::GameObject& go = GetGameObject();
    Bind(itemBtn, go, "");
    Bind(icon, go, "Icon");
    Bind(itemNumContainer, go, "Count");
    Bind(itemCountText, go, "Count/Text");
    Bind(locked, go, "Locked");
    Bind(unlockLvText, go, "Locked/Lv");
    Bind(addBtn, go, "Add");
    Bind(hand, go, "Hand");
}

// Turns the button into an offer. Both Init and Render come here when nothing is left.
void Item::WireShopping() {
    if (engine::Button* add = addBtn.Get()) {
        add->GetGameObject().SetActive(true);
        Common::RewireButton(add, *this, [this] { Common::Services::Get<IBattlePanels>().ShowShoppingPanel(*this); });
    }
}

void Item::Init(int itemNum, bool isLock, int unlockLv) {
    const GameMode mode = LevelMode();
    // Locks count only in modes up to SaveTheMars. The early return leaves the item's click
    // unwired, so a locked button cannot arm anything.
    if (isLock && mode <= GameMode::SaveTheMars) {
        engine::SetText(unlockLvText, "Lv" + std::to_string(unlockLv));
        engine::SetActive(locked, true);
        engine::SetActive(itemNumContainer, false);
        return;
    }
    engine::SetActive(locked, false);
    engine::SetActive(itemNumContainer, true);
    // With none owned, only the shop is wired. After a purchase UnLock runs Init again, which then
    // gets past this point and wires the click.
    if (itemNum <= 0) {
        WireShopping();
        return;
    }
    engine::SetActive(addBtn, false);
    Common::RewireButton(itemBtn, *this, [this] { OnClickItem(); });
    // An item that unlocks at level 12 is free on level 12, provided the save holds at least one.
    // Testing isInfinite keeps a repeated Init from adding a second listener.
    if (unlockLv == Common::Global::BattleData::levelId && mode <= GameMode::SaveTheMars && !isInfinite) {
        isInfinite = true;
        guideToken_ = Common::EventCenter::AddEventListener(Common::EventType::NewbieGuideClose, *this, [this] { OpenGuide(); });
    }
    itemCount = itemNum;
    Render();
}

void Item::Render() {
    if (itemCount > 0) {
        engine::SetText(itemCountText, isInfinite ? "∞" : std::to_string(itemCount));
        engine::SetActive(addBtn, false);
    } else {
        WireShopping();
    }
}

void Item::OnClickItem() {
    BattleUI* ui = CurrentBattleUI();
    if (ui) {
        // The guide closes first, so the row is back under its former parent before HideItem acts
        // on it.
        if (NewbieGuide* guide = ui->newbieGuide.Get()) guide->CloseItemGuide();
    }
    engine::SetActive(hand, false);
    if (itemCount > 0 || isInfinite) {
        if (ui) ui->HideItem();
        // Arming does not touch the count.
        if (Shooter* shooter = Shooter::Current()) shooter->UseItem(itemType, bubbleType);
    }
}

void Item::UseItem() {
    // A free item costs nothing, so neither the save nor the usage event is touched.
    if (isInfinite) return;
    // Three become two, and zero stays zero. When the last one goes, Render below switches the
    // button to the shop.
    itemCount = std::max(0, itemCount - 1);
    if (int* counter = SaveCounter(itemType)) {
        *counter = itemCount;
        Common::Global::Config::save.WriteData();
    }
    platform::Analytics::LogEvent("Item_Use", {{"item_type", std::string(ItemTypeName(itemType))},
                                               {"item_count", itemCount}});
    Render();
}

void Item::OpenGuide() {
    if (!isInfinite) return;
    if (BattleUI* ui = CurrentBattleUI()) {
        if (NewbieGuide* guide = ui->newbieGuide.Get()) {
            // The button's parent is handed over, not the button itself. PlayMain binds the
            // buttons under "Items", so the whole row is lifted.
            if (engine::Transform* parent = GetTransform().Parent()) guide->StartItemGuide(*parent);
        }
    }
    if (engine::GameObject* h = hand.Get()) {
        h->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        engine::TweenScale(h->GetTransform(), 1.2f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
        h->SetActive(true);
    }
}

void Item::UnLock() {
    // Reads the count back from the save. The unlock level 0 keeps Init from starting the guide
    // unless the level id is 0 too.
    if (int* counter = SaveCounter(itemType)) Init(*counter, false, 0);
}

std::string Item::GetIcon() const { return icon.Get() ? icon->Sprite() : std::string(); }

std::pair<std::string, std::string> Item::GetPropTypeString() const { return {"Item", ItemTypeName(itemType)}; }

// Changes only the save, not itemCount, so UnLock must follow before the button shows the
// purchase.
void Item::AddCount(int count) {
    if (int* counter = SaveCounter(itemType)) {
        *counter += count;
        Common::Global::Config::save.WriteData();
    }
}

void Item::OnDestroy() {
    Common::EventCenter::RemoveListener(Common::EventType::NewbieGuideClose, guideToken_);
}

void NewbieGuide::StartItemGuide(engine::Transform& itemTrans) {
    parentList.clear();
    engine::Transform* former = itemTrans.Parent();
    // The former parent is noted before the move below replaces it; an item without a parent gets
    // an empty entry.
    parentList.emplace_back(&itemTrans.GetGameObject(), former ? &former->GetGameObject() : nullptr);
    itemTrans.SetParent(&GetTransform(), true);
    engine::SetActive(mask, true);
}

void NewbieGuide::CloseItemGuide() {
    if (parentList.empty()) return;
    for (auto& [item, former] : parentList) {
        engine::GameObject* go = item.Get();
        if (!go) continue;
        engine::GameObject* p = former.Get();
        // An item whose former parent is empty goes back to the root.
        go->GetTransform().SetParent(p ? &p->GetTransform() : nullptr, true);
    }
    engine::SetActive(mask, false);
}

}  // namespace Battle
