/*
 * Shows one generator at a time in a repair, upgrade or claim frame and carries out the action its
 * button stands for. ShowPopupPanel picks the frame and rebinds its button to the shown type;
 * while a generator is still working it also spawns WaitForClaim, which counts down and reopens
 * the pop-up in the claim state. Claim, Repair and Upgrade test the manager's data again, change
 * it in place through pointers and then call ClosePanel, which refreshes the owner and writes the
 * save.
 */
#include "features/planet/guard_pop_panel.h"

#include <cstdio>
#include <exception>

#include "core/audio_manager.h"
#include "core/counters.h"
#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/ui/ui_look.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "features/planet/guard_bubble_planet_panel.h"
#include "ui/panel.h"

namespace UI::Panel {

namespace {

using Manager::GuardBubblePlanetConfig;
using Manager::ItemType;

Manager::GuardBubblePlanetManager& Planet() { return Manager::GuardBubblePlanetManager::Instance(); }

void PlaySound(Common::MusicName name) {
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
}

void SetSprite(const engine::Ref<engine::ui::Image>& ref, const std::string& sprite) {
    if (engine::ui::Image* i = ref.Get()) i->SetSprite(sprite);
}

int UpgradeCost(int level) {
    // A level missing from the table costs 0, so callers have to test the level range before they
    // rely on the price.
    const auto it = GuardBubblePlanetConfig::GeneratorLevelUpgradeConfig.find(level);
    return it != GuardBubblePlanetConfig::GeneratorLevelUpgradeConfig.end() ? it->second : 0;
}

// Null for a type without a counter makes Claim stop before anything is paid.
int* ItemCounter(ItemType type) {
    Common::Save& save = Common::Global::Config::save;
    switch (type) {
    case ItemType::Rocket: return &save.rocketItemCount;
    case ItemType::Lightning: return &save.lightningCount;
    case ItemType::Laser: return &save.laserCount;
    case ItemType::UniversalColor: return &save.universalColorCount;
    default: return nullptr;
    }
}

std::string Span(int64_t ticks) {
    // Time already past counts as 0. 3725 seconds become [01:02:05], and the hours do not wrap at
    // 24, so two days read [48:00:00].
    const long long s = ticks > 0 ? static_cast<long long>(ticks / engine::TimeSpan::kTicksPerSecond) : 0;
    char text[40];
    std::snprintf(text, sizeof text, "[%02lld:%02lld:%02lld]", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Claim, repair and upgrade each play a sound of their own, then the close's click.
void Rebind(const engine::Ref<engine::Button>& ref, const engine::Object& owner, std::function<void()> action) {
    Common::RewireButton(ref, owner, std::move(action), Common::ClickSound::Silent);
}

}  // namespace

void GuardPopPanel::Bind(GuardBubblePlanetPanel& owner) {
    panel = &owner;
    engine::GameObject& root = GetGameObject();
    Common::BindButton(closeBtn, *this, "Frame/Close", [this] { ClosePanel(); });
    engine::ui::Bind(fixFrame, root, "Frame/Fix");
    engine::ui::Bind(fixItemIcon, root, "Frame/Fix/Icon");
    engine::ui::Bind(fixBtn, root, "Frame/Fix/Button");
    engine::ui::Bind(upgradeFrame, root, "Frame/Upgrade");
    engine::ui::Bind(upgradeOldItemIcon, root, "Frame/Upgrade/OldIcon");
    engine::ui::Bind(upgradeNewItemIcon, root, "Frame/Upgrade/NewIcon");
    engine::ui::Bind(upgradeOldText, root, "Frame/Upgrade/OldIcon/Level");
    engine::ui::Bind(upgradeNewText, root, "Frame/Upgrade/NewIcon/Level");
    engine::ui::Bind(upgradeBtn, root, "Frame/Upgrade/Button");
    engine::ui::Bind(upgradeText, root, "Frame/Upgrade/Button/Text");
    engine::ui::Bind(claimFrame, root, "Frame/Claim");
    engine::ui::Bind(claimItemIcon, root, "Frame/Claim/Icon");
    engine::ui::Bind(claimItemIcon2, root, "Frame/Claim/Button/Icon");
    engine::ui::Bind(claimTipOrGetText, root, "Frame/Claim/Tip");
    engine::ui::Bind(AllAttackText, root, "Frame/Claim/Attack");
    engine::ui::Bind(claimBtn, root, "Frame/Claim/Button");
}

const std::string& GuardPopPanel::SpriteOf(ItemType type) const {
    switch (type) {
    case ItemType::Lightning: return lightningSprite;
    case ItemType::Laser: return laserSprite;
    case ItemType::UniversalColor: return universalColorSprite;
    default: return rocketSprite;
    }
}

void GuardPopPanel::CancelCountdown() {
    // Cancelling makes the pending delay throw, which ends WaitForClaim; the source is then
    // dropped so a new countdown starts with a fresh token.
    if (claimCts) claimCts->Cancel();
    claimCts.reset();
}

void GuardPopPanel::ShowPopupPanel(ItemType itemType, ItemState itemState) {
    GetGameObject().SetActive(true);
    shownType_ = itemType;
    // All three frames go off first because the pop-up can be reopened while another one shows,
    // and the state below turns on at most one.
    engine::SetActive(fixFrame, false);
    engine::SetActive(upgradeFrame, false);
    engine::SetActive(claimFrame, false);
    if (static_cast<int>(itemType) >= 1 && static_cast<int>(itemType) <= 4) {
        const std::string& sprite = SpriteOf(itemType);
        for (auto* icon : {&fixItemIcon, &claimItemIcon, &claimItemIcon2, &upgradeOldItemIcon, &upgradeNewItemIcon})
            SetSprite(*icon, sprite);
    }
    if (!Planet().PlayerInfo) return;
    const int level = Planet().GetItemGenLevel(itemType);
    const int wrench = Planet().GetWrenchAndCoin().wrench;
    switch (itemState) {
    case ItemState::Claim:
    case ItemState::Wait: {
        // A countdown from an earlier opening would go on writing the same label.
        CancelCountdown();
        engine::SetActive(claimFrame, true);
        if (engine::Button* b = claimBtn.Get()) b->SetInteractable(itemState == ItemState::Claim);
        // The action carries this opening's type, so it has to be wired again each time the pop-up
        // is shown.
        Rebind(claimBtn, *this, [this, itemType] { Claim(itemType); });
        engine::SetText(AllAttackText, engine::Localization::Get("ATK") + " +" +
                                   std::to_string(level * GuardBubblePlanetConfig::GeneratorAttackAdd));
        if (itemState == ItemState::Wait) {
            claimCts.emplace();
            countdown_ = engine::Spawn(*this, WaitForClaim(itemType, claimCts->Token()));
        } else {
            engine::SetText(claimTipOrGetText, "Get       x" + std::to_string(level));
        }
        break;
    }
    case ItemState::Locked:
        engine::SetActive(fixFrame, true);
        // 100 is the price Repair takes; the two numbers must stay equal.
        if (engine::Button* b = fixBtn.Get()) b->SetInteractable(wrench >= 100);
        Rebind(fixBtn, *this, [this, itemType] { Repair(itemType); });
        break;
    case ItemState::Upgrade: {
        engine::SetActive(upgradeFrame, true);
        const int cost = UpgradeCost(level);
        engine::SetText(upgradeOldText, std::to_string(level));
        engine::SetText(upgradeNewText, std::to_string(level + 1));
        engine::SetText(upgradeText, std::to_string(cost));
        // Levels 1 to 4 can go up, so 5 is the highest reached here. The level test also keeps an
        // unlisted level's price of 0 from enabling the button.
        if (engine::Button* b = upgradeBtn.Get()) b->SetInteractable(level >= 1 && level <= 4 && wrench >= cost);
        Rebind(upgradeBtn, *this, [this, itemType] { Upgrade(itemType); });
        break;
    }
    }
}

engine::Task<> GuardPopPanel::WaitForClaim(ItemType itemType, engine::CancellationToken token) {
    try {
        const int level = Planet().GetItemGenLevel(itemType);
        while (true) {
            // Read once per round and tested only after the delay, so the label stands at
            // [00:00:00] for a second before the claim state appears.
            const int64_t remaining = Planet().GetRemainingTime(itemType);
            engine::SetText(claimTipOrGetText,
                    engine::Localization::Get("to generate", {Span(remaining), "x" + std::to_string(level)}));
            co_await engine::Delay(1000, token);
            if (remaining <= 0) {
                // This call cancels the countdown's own token, so the coroutine must return right
                // after it.
                ShowPopupPanel(itemType, ItemState::Claim);
                co_return;
            }
            if (!GetGameObject().IsActiveSelf() || token.IsCancellationRequested()) co_return;
        }
    } catch (const engine::TaskCanceled&) {
        // Cancellation is the normal end of a countdown, so it is not logged as an error.
        co_return;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("WaitForClaim error: ") + e.what());
    }
}

void GuardPopPanel::Claim(ItemType itemType) {
    if (!Planet().PlayerInfo) return;
    int64_t* ready = Planet().ReadyTime(itemType);
    int* counter = ItemCounter(itemType);
    const int level = Planet().GetItemGenLevel(itemType);
    // Only a working generator past its ready time pays.
    if (!ready || !counter || level <= 0 || Planet().GetRemainingTime(itemType) > 0) return;
    PlaySound(Common::MusicName::GetProp);
    const auto count = GuardBubblePlanetConfig::GeneratorSpawnItemCountConfig.find(level);
    if (count != GuardBubblePlanetConfig::GeneratorSpawnItemCountConfig.end()) Common::AddTo(*counter, count->second);
    *ready = engine::WallClock::Now().AddHours(GuardBubblePlanetConfig::GeneratorSpawnItemHour).Ticks();
    // Comes last because ClosePanel repaints the owner and writes the save, and both need the new
    // count and ready time.
    ClosePanel();
}

void GuardPopPanel::Repair(ItemType itemType) {
    if (!Planet().PlayerInfo) return;
    int* level = Planet().GeneratorLevel(itemType);
    int64_t* ready = Planet().ReadyTime(itemType);
    // Only a level of 0 can be repaired, so a second call cannot charge again: the first one
    // leaves the level at 1.
    if (!level || !ready || *level != 0 || Planet().PlayerInfo->wrench < 100 ||
        Planet().GetGenInfoByItemType(itemType).locked)
        return;
    PlaySound(Common::MusicName::UseProp);
    Planet().PlayerInfo->wrench -= 100;
    *level = 1;
    *ready = engine::WallClock::Now().AddHours(GuardBubblePlanetConfig::GeneratorSpawnItemHour).Ticks();
    ClosePanel();
    // Flies after the close, when the owner's label already shows the lower count.
    if (GuardBubblePlanetPanel* p = panel.Get()) p->DoAnimationUpgrade(itemType);
}

void GuardPopPanel::Upgrade(ItemType itemType) {
    if (!Planet().PlayerInfo) return;
    int* level = Planet().GeneratorLevel(itemType);
    if (!level || *level < 1 || *level > 4) return;
    // The price belongs to the level before the raise, so it is read first.
    const int cost = UpgradeCost(*level);
    if (Planet().PlayerInfo->wrench < cost) return;
    PlaySound(Common::MusicName::GameStar1);
    Planet().PlayerInfo->wrench -= cost;
    // The ready time is not touched, so a wait in progress goes on through the upgrade.
    ++*level;
    ClosePanel();
    if (GuardBubblePlanetPanel* p = panel.Get()) p->DoAnimationUpgrade(itemType);
}

void GuardPopPanel::ClosePanel() {
    // Stopped first so that a countdown cannot reopen the pop-up after it is hidden.
    CancelCountdown();
    PlaySound(Common::MusicName::Button);
    if (GuardBubblePlanetPanel* p = panel.Get()) p->Refresh();
    Common::Global::Config::save.WriteData();
    shownType_ = ItemType::None;
    GetGameObject().SetActive(false);
}

}  // namespace UI::Panel
