/*
 * Turns the player's booster choices and win streak into battle flags, and runs the slots and the
 * shop behind those choices. The save holds the real booster counts; a slot keeps only a copy in
 * count, which Unlock reads again. A slot with nothing left opens ShoppingPanel on itself through
 * its add button. A purchase or a rewarded ad then runs UpdateCount, which changes the save, and
 * RetuenPlayMain, which calls the prop's UnLock so a slot repaints and ends up selected. The panel
 * holds its prop by handle and looks it up again at each step, since the prop can disappear while
 * an ad plays.
 */
#include "shell/level/booster_item.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "core/ad_service.h"
#include "core/counters.h"
#include "core/global.h"
#include "core/services.h"
#include "core/toast_service.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "shell/level/streak_bonus_system.h"
#include "shell/map/level_map.h"
#include "ui/panel_manager.h"

namespace Shell {

// Returns a pointer into the live save, so callers change the stored count directly and must call
// WriteData themselves. None and values outside the enum give null, which callers check before
// use.
int* AssistCounter(AssistType type) {
    Common::Save& save = Common::Global::Config::save;
    switch (type) {
        case AssistType::Laser: return &save.laserAssitCount;
        case AssistType::Rocket: return &save.roketAssistCount;
        case AssistType::AddBall: return &save.addBallCount;
        case AssistType::None: break;
    }
    return nullptr;
}

bool IsFreeByStreak(AssistType type, int streak) {
    switch (type) {
        case AssistType::Laser: return streak > 0;
        case AssistType::Rocket: return streak > 2;
        case AssistType::AddBall: return streak > 3;
        case AssistType::None: break;
    }
    return false;
}

// AdStart ignores the selection and charges nothing. Otherwise each selected type sets its flag
// and loses one from the save unless the streak pays for it. With Start, streak 3 and Laser and
// AddBall selected, addBall is set (3 > 1), Laser is free (3 > 0), and AddBall sets addSlot and is
// charged (3 is not above 3), so a count of 2 becomes 1.
void ApplyBoosters(const std::vector<AssistType>& selected, StartKind kind, int streak) {
    using BD = Common::Global::BattleData;
    if (kind == StartKind::AdStart) {
        BD::addBall = true;
        return;
    }
    // BD::addBall comes from the streak or an ad, while selecting AssistType::AddBall sets
    // BD::addSlot, so the two bonuses can apply together.
    if (kind == StartKind::Start && streak > 1) BD::addBall = true;
    for (AssistType type : selected) {
        switch (type) {
            case AssistType::Laser: BD::freeBomb = true; break;
            case AssistType::Rocket: BD::twoRocket = true; break;
            case AssistType::AddBall: BD::addSlot = true; break;
            case AssistType::None: continue;
        }
        // Only a Start can make a booster free; a Plain start charges it even on a long streak.
        const bool free = kind == StartKind::Start && IsFreeByStreak(type, streak);
        if (int* counter = AssistCounter(type); counter && !free) *counter = std::max(0, *counter - 1);
        Common::Global::Config::save.WriteData();
    }
}

const Config::UnlockPropData* BoosterItem::RowOf(AssistType type) {
    for (const Config::UnlockPropData& row : UnlockPropTable::Current().propList()) {
        if (row.propType == static_cast<int>(PropType::AssistType) && row.assistType == static_cast<int>(type)) return &row;
    }
    return nullptr;
}

// The locked and unlocked faces each serve both as an object to switch on and off and as a button,
// so several paths are bound twice to fields of different types.
void BoosterItem::BindLook() {
    using engine::ui::Bind;
    Bind(lockedFace, *this, "Locked");
    Bind(lockBtn, *this, "Locked");
    Bind(unlockedFace, *this, "Face");
    Bind(faceBtn, *this, "Face");
    Bind(image, *this, "Face/Icon");
    Bind(countbackImage, *this, "Face/Badge");
    Bind(countText, *this, "Face/Badge/Count");
    Bind(getImage1, *this, "Face/Mark");
    Bind(getImage2, *this, "Face/Mark/Check");
    Bind(addBtn, *this, "Face/Add");
    Bind(unGetBtn, *this, "Face/Mark");
    // A tap on a locked slot only clicks.
    Common::WireButton(lockBtn, *this, [] {});
    // A slot with a count of 0 can still be selected when the streak makes its booster free.
    Common::WireButton(faceBtn, *this, [this] {
        if (count > 0 || IsCanUse()) Get();
    });
    Common::WireButton(unGetBtn, *this, [this] { UnGet(); });
    Common::WireButton(addBtn, *this, [this] {
        if (ShoppingPanel* shop = Common::PanelManager::Instance().Obtain<ShoppingPanel>()) shop->Init(*this);
    });
}

// A slot opens once the level reaches its table row's levelId. Without a row it stays locked,
// except in game modes above CollectCoins, which open every slot whatever the level.
void BoosterItem::Show(int level) {
    levelId = level;
    const Config::UnlockPropData* row = RowOf(assistType);
    const bool open = (row && level >= row->levelId) || Common::Global::BattleData::GameMode > Common::GameMode::CollectCoins;
    if (open) {
        Unlock();
        return;
    }
    isLock = true;
    isGet = false;
    engine::SetActive(lockedFace, true);
    engine::SetActive(unlockedFace, false);
}

// Puts the slot in its open, unselected state. UnGet already paints the count, but from the old
// copy, so ShowCount runs again after the count is read from the save.
void BoosterItem::Unlock() {
    isLock = false;
    engine::SetActive(lockedFace, false);
    engine::SetActive(unlockedFace, true);
    UnGet();
    if (const Config::UnlockPropData* row = RowOf(assistType); row && image.Get()) image->SetSprite(PropSprite(*row));
    if (int* counter = AssistCounter(assistType)) count = *counter;
    ShowCount();
}

// The add button and the count badge exclude each other: a count of 0 offers the shop, 1 or more
// shows the number, and a selected slot shows neither because its check mark takes their place.
void BoosterItem::ShowCount() {
    const bool none = count <= 0;
    engine::SetActive(addBtn, none && !isGet);
    engine::SetActive(countbackImage, !none && !isGet);
    engine::SetText(countText, std::to_string(count));
}

void BoosterItem::Get() {
    isGet = true;
    engine::SetActive(addBtn, false);
    engine::SetActive(countbackImage, false);
    engine::SetActive(getImage1, true);
    engine::SetActive(getImage2, true);
}

// isGet must be cleared before ShowCount, which hides both the badge and the add button while it
// is true.
void BoosterItem::UnGet() {
    isGet = false;
    engine::SetActive(getImage1, false);
    engine::SetActive(getImage2, false);
    ShowCount();
}

bool BoosterItem::IsCanUse() const {
    return IsFreeByStreak(assistType, Common::StreakBonusSystem::Instance().StreakCount());
}

// The shop calls this after a purchase. Unlock picks up the new count from the save, and Get then
// selects the booster just bought.
void BoosterItem::UnLock() {
    Unlock();
    Get();
}

std::string BoosterItem::GetIcon() const {
    const Config::UnlockPropData* row = RowOf(assistType);
    return row ? PropSprite(*row) : std::string("icon_plus");
}

// The names are indexed by the enum's value, so their order must follow AssistType. A value
// outside the four falls back to "None".
std::pair<std::string, std::string> BoosterItem::GetPropTypeString() const {
    static constexpr const char* kNames[] = {"None", "Laser", "Rocket", "AddBall"};
    const int i = static_cast<int>(assistType);
    return {"Assist", i >= 0 && i < 4 ? kNames[i] : "None"};
}

// Changes only the save; the slot's own count and label stay as they were until UnLock runs.
void BoosterItem::AddCount(int add) {
    if (int* counter = AssistCounter(assistType)) {
        Common::AddTo(*counter, add);
        Common::Global::Config::save.WriteData();
    }
}

void ShoppingPanel::BindLook() {
    using engine::ui::Bind;
    Bind(showImage, *this, "Popup/Icon");
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(fiveGoldBtn, *this, "Popup/Five");
    Bind(threeGoldBtn, *this, "Popup/Three");
    Bind(fiveGoldPriceText, *this, "Popup/Five/Price");
    Bind(threeGoldPriceText, *this, "Popup/Three/Price");
    Bind(freeBtn, *this, "Popup/Free");
    Bind(closeBtn, *this, "Popup/Close");
    // Bound once: each press acts once.
    Common::WireButton(fiveGoldBtn, *this, [this] { Offer(fiveGoldBtn.Get(), fiveGoldPrice, 5); });
    Common::WireButton(threeGoldBtn, *this, [this] { Offer(threeGoldBtn.Get(), threeGoldPrice, 3); });
    Common::WireButton(closeBtn, *this, [this] { Hide(); });
    // The callback captures handles instead of this, because the panel may be gone by the time the
    // ad pays. The reward uses the purchase path with price 0 and count 1.
    Common::WireButton(freeBtn, *this, [this] {
        Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
        if (!ads.RewardedAdsIsReady()) return;
        engine::Ref<ShoppingPanel> self = this;
        const engine::Ref<engine::Component> owner = propOwner_;
        ads.ShowRewardAds(Common::AdRewardType::GetItem, [self, owner] {
            ShoppingPanel* panel = self.Get();
            // The prop may be gone, or the panel bound to another one, when the ad pays; the
            // handle tells a new prop from the old one even at the old one's address.
            if (!panel || !(panel->propOwner_ == owner) || !panel->Prop()) return;
            if (panel->UpdateCount(0, 1)) panel->RetuenPlayMain();
        });
    });
}

// Casts across from the component to the prop interface. A handle whose object is gone yields
// null, and the cast passes null through.
Battle::IPropInfo* ShoppingPanel::Prop() const { return dynamic_cast<Battle::IPropInfo*>(propOwner_.Get()); }

// Can run again for another prop, so it sets the icon, prices, coins and button states anew each
// time before showing the panel.
void ShoppingPanel::Init(Battle::IPropInfo& prop) {
    propOwner_ = dynamic_cast<engine::Component*>(&prop);
    itemType = prop.GetPropTypeString();
    if (engine::ui::Image* i = showImage.Get()) i->SetSprite(prop.GetIcon());
    engine::SetText(fiveGoldPriceText, std::to_string(fiveGoldPrice));
    engine::SetText(threeGoldPriceText, std::to_string(threeGoldPrice));
    const int coins = Common::Global::Config::save.coin;
    engine::SetText(coinText, std::to_string(coins));
    // With 1300 coins, the three-pack at 1200 is enabled with the first sprite, and the five-pack
    // at 1500 is disabled with the second.
    for (auto [button, price] : {std::pair{fiveGoldBtn.Get(), fiveGoldPrice}, std::pair{threeGoldBtn.Get(), threeGoldPrice}}) {
        if (!button) continue;
        const bool affordable = price <= coins;
        button->SetInteractable(affordable);
        if (auto* img = button->GetComponent<engine::ui::Image>()) img->SetSprite(btnSprite[affordable ? 0 : 1]);
    }
    GetTransform().SetAsLastSibling();
    Show();
}

void ShoppingPanel::Offer(engine::Button* button, int price, int count) {
    if (!Prop()) return;
    if (!UpdateCount(price, count)) return;
    platform::Analytics::LogEvent("Currency_Decrease", {{"currency", std::string("Gold")}, {"amount", count}, {"reason", itemType.first}});
    RetuenPlayMain();
}

// Both checks come before any change, so a refused purchase leaves coins and counts untouched. A
// price of 0, used for the ad, takes no coins.
bool ShoppingPanel::UpdateCount(int price, int count) {
    Battle::IPropInfo* prop = Prop();
    Common::Save& save = Common::Global::Config::save;
    if (!prop) return false;
    if (save.coin < price) {
        platform::Analytics::LogEvent("Bankrupt");
        return false;
    }
    // The coins are taken before AddCount because a booster slot writes the save inside it; that
    // write then already holds both the price and the goods.
    save.coin -= price;
    prop->AddCount(count);
    save.WriteData();
    engine::SetText(coinText, std::to_string(save.coin));
    Common::EventCenter::Broadcast<int>(Common::EventType::UpdateCoin, save.coin);
    return true;
}

void ShoppingPanel::RetuenPlayMain() {
    if (Battle::IPropInfo* prop = Prop()) prop->UnLock();
    Hide();
}

}  // namespace Shell
