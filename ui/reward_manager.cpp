/*
 * Turns reward records into changes of the one global save and into the animations that show them.
 * Claim is the centre: it checks the source and the codes, credits five slots through GetReward,
 * uses the returned slot indexes to start flights, and writes the save. DoubleClaim reaches Claim
 * with ratio 2 from the ad service's callback; Show only opens the pop-up whose buttons lead to
 * either. The checks must stay ahead of the crediting, since nothing here rolls a credit back.
 */
#include "ui/reward_manager.h"

#include <array>
#include <limits>

#include "core/ad_service.h"
#include "core/audio_manager.h"
#include "core/coin_notice.h"
#include "core/counters.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "platform/analytics.h"
#include "ui/ami.h"
#include "ui/reward_panel.h"
#include "ui/reward_services.h"

namespace Common {

namespace {

void PlaySound(MusicName name) {
    if (auto* audio = Global::Object::audioManager.Get()) audio->PlaySounds(name);
}

// Relies on DailyBonus and PenguinRace being the lowest and highest sources; a source numbered
// outside them is refused by Claim until these bounds move.
bool KnownType(RewardType type) {
    int v = static_cast<int>(type);
    return v >= static_cast<int>(RewardType::DailyBonus) && v <= static_cast<int>(RewardType::PenguinRace);
}

}  // namespace


// Joins prefix, claim kind and id: DailyTask with ratio 2 and id 7 gives Daily_DoubleClaim_7.
// DailyBonus and DailyTask share a prefix, so equal ids of the two log the same event.
std::optional<std::string> RewardManager::EventName(RewardType rewardType, int rewardRatio, int id) {
    const char* prefix = nullptr;
    switch (rewardType) {
        case RewardType::DailyBonus:
        case RewardType::DailyTask: prefix = "Daily"; break;
        case RewardType::LuckyWheel: prefix = "Wheel"; break;
        case RewardType::StageRewards: prefix = "Stage"; break;
        case RewardType::DailyCoins: prefix = "DailyCoins"; break;
        case RewardType::Shop: prefix = "Shop"; break;
        case RewardType::Plant: prefix = "Plant"; break;
        case RewardType::CollectBubbles: prefix = "CollectBubbles"; break;
        case RewardType::PenguinRace: prefix = "PenguinRace"; break;
        case RewardType::Garden:
        default: return std::nullopt;
    }
    return std::string(prefix) + (rewardRatio >= 2 ? "_DoubleClaim_" : "_Claim_") + std::to_string(id);
}

// Changes the save in memory only; writing it is left to the caller. The result tells Claim what
// to animate: itemIndex comes back as coinIndex for coins and as flyIndex for things that go to
// the bag. A code below Flower1 that matches no case keeps the defaults, so it neither credits nor
// flies.
std::optional<RewardManager::RewardResult> RewardManager::GetReward(int code, int rewardNum, int rewardRatio,
                                                                   int itemIndex) {
    if (code > kMaxRewardCode) {
        engine::Log::Error("GetReward: reward code " + std::to_string(code) + " is out of range");
        return std::nullopt;
    }
    Save& save = Global::Config::save;
    // The ratio applies to items and seeds as well as coins: 3 rockets at ratio 2 credit 6.
    const int amount = SaturatingMul(rewardNum, rewardRatio);
    RewardResult result;
    auto item = [&](int& counter) {
        counter = SaturatingAdd(counter, amount);
        result.flyIndex = itemIndex;
    };
    auto seed = [&](int id, int type) {
        save.AddBagItems(BagItemData{id, type, amount, 0});
        result.flyIndex = itemIndex;
    };
    switch (code) {
        case static_cast<int>(RewardsPropType::Coin):
            save.coin = SaturatingAdd(save.coin, amount);
            result.coins = amount;
            result.coinIndex = itemIndex;
            break;
        case static_cast<int>(RewardsPropType::Rocket): item(save.rocketItemCount); break;
        case static_cast<int>(RewardsPropType::Lightning): item(save.lightningCount); break;
        case static_cast<int>(RewardsPropType::LaserProp): item(save.laserCount); break;
        case static_cast<int>(RewardsPropType::UniversalColorCount): item(save.universalColorCount); break;
        case static_cast<int>(RewardsPropType::BombBooster): item(save.laserAssitCount); break;
        case static_cast<int>(RewardsPropType::TwoRocket): item(save.roketAssistCount); break;
        case static_cast<int>(RewardsPropType::AddSlot): item(save.addBallCount); break;
        case static_cast<int>(RewardsPropType::Fertilizer): seed(1, BagItemData::kFertilizer); break;
        case static_cast<int>(RewardsPropType::FlowerSeed): result.flyIndex = itemIndex; break;
        default:
            // The bag stores the flower's own id, the offset from 1000: code 1012, the highest
            // accepted, gives id 12.
            if (code >= static_cast<int>(RewardsPropType::Flower1)) seed(code - 1000, BagItemData::kSeed);
            break;
    }
    return result;
}

// Grants nothing itself; crediting waits for a button of the pop-up. When LoadPanel returns null,
// nothing opens and the reward stays ungranted.
void RewardManager::Show(RewardType rewardType, const Config::RewardData& rewardData, bool canDoubleClaim) {
    if (UI::Panel::RewardPanel* panel = UI::Panel::RewardPanel::LoadPanel())
        panel->Show(Config::RewardParam(rewardType, rewardData, canDoubleClaim, "", false, true, {}));
}

// True only means that an ad was requested. The grant comes later, inside the service's callback,
// so the record and both callbacks are captured by value: the caller's references may be gone by
// then.
bool RewardManager::DoubleClaim(RewardType rewardType, const Config::RewardData& rewardData,
                                std::function<void()> callback, std::function<void()> onClaimed) {
    if (!Services::IsProvided<IAdService>()) {
        engine::Log::Error("RewardManager: no rewarded-ad service is provided");
        return false;
    }
    engine::Ref<RewardManager> self(this);
    Services::Get<IAdService>().ShowRewardAds(AdRewardType::DoubleReward, [self, rewardType, rewardData, callback = std::move(callback),
                                                                           onClaimed = std::move(onClaimed)] {
        RewardManager* manager = self.Get();
        if (!manager) return;
        PlaySound(MusicName::GetGold);
        // When no flight starts, Claim has already run callback by the time onClaimed runs. A
        // refused record skips onClaimed.
        if (manager->Claim(rewardType, rewardData, 2, callback) && onClaimed) onClaimed();
    });
    return true;
}

// Validates, marks the source as paid, logs, credits, animates and saves, in that order. Crediting
// is complete before the first flight starts, so a missing animator or icon costs only the
// animation.
bool RewardManager::Claim(RewardType rewardType, const Config::RewardData& rewardData, int rewardRatio,
                          std::function<void()> callback,
                          const std::vector<std::pair<int, engine::Ref<engine::GameObject>>>& dailybonusList) {
    if (!KnownType(rewardType)) {
        engine::Log::Error("Claim: rewardType " + std::to_string(static_cast<int>(rewardType)) + " is out of range");
        return false;
    }
    // A bad code refuses the whole record before anything is credited or logged.
    for (int slot = 1; slot <= 5; ++slot) {
        if (int code = rewardData.Slot(slot).first; code > kMaxRewardCode) {
            engine::Log::Error("Claim: reward code " + std::to_string(code) + " in slot " + std::to_string(slot) +
                               " is out of range; nothing granted");
            return false;
        }
    }

    Save& save = Global::Config::save;
    // Stage and daily task marks are set in memory ahead of the write below, so mark and reward
    // are saved together.
    if (rewardType == RewardType::StageRewards) save.receivedStageRewardsIndex = rewardData.id;
    if (rewardType == RewardType::DailyTask) {
        for (DailyTaskInfo& task : save.dailyTaskInfoList)
            if (task.id == rewardData.id) task.isClaim = 1;
    }
    if (auto name = EventName(rewardType, rewardRatio, rewardData.id)) platform::Analytics::LogEvent(*name);

    std::array<RewardResult, 5> results{};
    // Coins of all slots are summed, but in the pop-up they fly once, from the last coin slot.
    // With 50 coins in slot 1 and 20 in slot 3 at ratio 2, totalCoins is 140 and coinSlot is the
    // zero-based 2.
    int totalCoins = 0;
    int coinSlot = -1;
    for (int i = 0; i < 5; ++i) {
        auto [code, number] = rewardData.Slot(i + 1);
        results[static_cast<size_t>(i)] = GetReward(code, number, rewardRatio, i).value_or(RewardResult{});
        totalCoins = SaturatingAdd(totalCoins, results[static_cast<size_t>(i)].coins);
        if (results[static_cast<size_t>(i)].coinIndex != -1) coinSlot = i;
    }

    // Plant claims start no flight and leave the menu buttons alone, so they write the save here
    // instead of at the end.
    if (rewardType == RewardType::Plant) {
        save.WriteData();
        if (totalCoins != 0) AnnounceCoins();
        return true;
    }

    Ami* ami = Global::Object::ami.Get();
    int flights = 0;
    bool coinsCountUp = false;
    UI::Panel::RewardPanel* popup = UI::Panel::RewardPanel::Live();
    // Daily bonus icons come from the caller's list, and each pair's code decides between the coin
    // text and the bag as target. Icons that are gone or have no target are skipped and not
    // counted as flights.
    if (rewardType == RewardType::DailyBonus) {
        UI::IDailyBonusTargets& bonus = Services::Get<UI::IDailyBonusTargets>();
        engine::Text* coinText = bonus.CoinText();
        engine::GameObject* bag = bonus.Bag();
        for (const auto& [code, iconRef] : dailybonusList) {
            engine::GameObject* icon = iconRef.Get();
            if (!ami || !icon) continue;
            if (code == static_cast<int>(RewardsPropType::Coin)) {
                if (!coinText) continue;
                ami->ButtonCoinAmi(*icon, coinText->GetGameObject(), *coinText, totalCoins, callback);
            } else {
                if (!bag) continue;
                ami->ItemFlyAnim({icon}, *bag, callback, false);
            }
            ++flights;
        }
    } else if (popup) {
        // Gives the object a zero-based slot flies from. Null covers index -1, a look with fewer
        // slots and an item that is gone.
        auto slotObject = [&](int i) -> engine::GameObject* {
            if (i < 0 || static_cast<size_t>(i) >= popup->rewardList.size()) return nullptr;
            UI::RewardItem* item = popup->rewardList[static_cast<size_t>(i)].Get();
            return item ? &item->GetGameObject() : nullptr;
        };
        engine::Text* coinText = Services::Get<UI::IMainMenuTargets>().MainCoinText();
        if (ami && coinSlot != -1 && slotObject(coinSlot) && coinText) {
            // The other coin labels take the new total when the menu's has counted up to it.
            ami->ButtonCoinAmi(*slotObject(coinSlot), coinText->GetGameObject(), *coinText, totalCoins, [callback] {
                AnnounceCoins();
                if (callback) callback();
            });
            // Holds back the announcement at the end, which would set the other labels to the new
            // total before the count-up is done.
            coinsCountUp = true;
            ++flights;
        }
        std::vector<engine::GameObject*> flying;
        for (int i = 0; i < 5; ++i)
            if (results[static_cast<size_t>(i)].flyIndex != -1 && slotObject(i)) flying.push_back(slotObject(i));
        const int coin = static_cast<int>(RewardsPropType::Coin);
        if (rewardData.reward1 == coin || rewardData.reward2 == coin || rewardData.reward3 == coin)
            PlaySound(MusicName::GetGold);
        PlaySound(MusicName::Button);
        // All items go in one ItemFlyAnim call, so they count as one flight however many slots
        // take part.
        if (engine::GameObject* bag = popup->bag.Get(); ami && bag && !flying.empty()) {
            ami->ItemFlyAnim(flying, *bag, callback, true);
            ++flights;
        }
    } else {
        engine::Log::Error("Claim: no reward panel to fly from");
    }
    // Without a flight nothing would ever close the pop-up.
    if (flights == 0 && callback) callback();

    Services::Get<UI::IMainMenuTargets>().UpdateMainBtn();
    save.WriteData();
    // Daily bonus coins are announced here too, since only the pop-up's coin flight sets
    // coinsCountUp.
    if (totalCoins != 0 && !coinsCountUp) AnnounceCoins();
    engine::Log::Info("Success Get Reward");
    return true;
}

}  // namespace Common
