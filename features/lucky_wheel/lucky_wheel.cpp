/*
 * Carries the wheel from its opening to the payout. Show resets the wheel and Init fills slots and
 * buttons from the reward table and the stored counts; OnSpinClick spends a free spin, or one of
 * the total after an ad, and hands over to TurntableReward. That draws a row, stores it as owed,
 * turns the wheel and leaves a delayed task to open the reward pop-up, whose claim removes the
 * stored reward. spinning_ blocks a second spin until that task has run. A reward that is still
 * stored later is credited by PayPendingSpin, which also runs before a new spin stores its own.
 */
#include "features/lucky_wheel/lucky_wheel.h"

#include <cmath>
#include <string>

#include "core/global.h"
#include "core/save.h"
#include "core/settings_store_manager.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_look.h"
#include "features/daily_common/daily_panel_kit.h"
#include "features/lucky_wheel/lucky_wheel_rules.h"
#include "platform/analytics.h"
#include "ui/reward_manager.h"
#include "ui/reward_panel.h"

namespace UI {

namespace {
using Store = Common::SettingsStoreManager;
const std::vector<Config::LuckyWheelRewardData>& Rows() { return Common::Global::Config::luckyWheelConfig.rewards; }

// Writes the reward as a plain RewardData, the type PendingReward reads back. The text also
// identifies the spin: ClearPending compares it with the stored one.
std::string PendingText(const Config::RewardData& reward) {
    return engine::JsonDumpCompact(engine::JsonFromFields(reward));
}

// The spin's pop-up settled its reward: it is no longer owed (unless a newer spin owes its own).
void ClearPending(const std::string& text) {
    if (Store::GetString(LuckyWheel::PendingRewardKey) == text) Store::DeleteKey(LuckyWheel::PendingRewardKey);
}
}  // namespace

bool LuckyWheel::CanReceiveRewards() { return Store::GetTotalTimes() > 0; }

std::optional<Config::RewardData> LuckyWheel::PendingReward() {
    if (!Store::HasKey(PendingRewardKey)) return std::nullopt;
    const std::string text = Store::GetString(PendingRewardKey);
    std::optional<engine::Json> json = engine::JsonParse(text, PendingRewardKey);
    if (!json || !json->is_object()) {
        engine::Log::Error("[LuckyWheel] the stored spin reward is unreadable; it is dropped: " + text);
        // Without this the same unreadable text would be met and logged again at every later
        // check.
        Store::DeleteKey(PendingRewardKey);
        return std::nullopt;
    }
    Config::RewardData reward;
    engine::JsonReadFields(*json, reward);
    return reward;
}

bool LuckyWheel::PayPendingSpin() {
    const std::optional<Config::RewardData> reward = PendingReward();
    if (!reward) return false;
    // All five slots are checked before any is credited: a bad code in slot 4 must not leave slots
    // 1 to 3 paid out of a reward that is then dropped.
    for (int slot = 1; slot <= 5; ++slot) {
        if (reward->Slot(slot).first > Common::RewardManager::kMaxRewardCode) {
            engine::Log::Error("[LuckyWheel] the stored spin reward holds an unknown code; it is dropped");
            Store::DeleteKey(PendingRewardKey);
            return false;
        }
    }
    // Credited straight into the save: no screen may be there to show a pop-up.
    for (int slot = 1; slot <= 5; ++slot) {
        const auto [code, number] = reward->Slot(slot);
        Common::RewardManager::GetReward(code, number, 1, slot - 1);
    }
    if (auto name = Common::RewardManager::EventName(Common::RewardType::LuckyWheel, 1, reward->id))
        platform::Analytics::LogEvent(*name);
    // The save is written before the key goes. In the other order, a stop between the two steps
    // would lose a reward that is no longer recorded.
    Common::Global::Config::save.WriteData();
    Store::DeleteKey(PendingRewardKey);
    engine::Log::Info("[LuckyWheel] paid the reward of an interrupted spin (row " + std::to_string(reward->id) + ")");
    return true;
}

void LuckyWheel::BindLook() {
    engine::ui::Bind(wheel, *this, "Popup/Wheel");
    engine::ui::Bind(lamp, *this, "Popup/Lamp");
    engine::ui::Bind(ads, *this, "Popup/Start/Ads");
    engine::ui::Bind(free, *this, "Popup/Start/Free");
    Common::BindButton(closeButton, *this, "Popup/Close", [this] { Hide(); });
    Common::BindButton(startButton, *this, "Popup/Start", [this] { OnSpinClick(); });
    if (engine::GameObject* w = wheel.Get()) {
        // Counts up from Slot0 and ends at the first missing number, so the slots must be numbered
        // without a gap: Slot0, Slot1 and Slot3 would bind only two.
        for (int i = 0; engine::ui::FindNode(*w, "Slot" + std::to_string(i)); ++i) {
            Slot slot;
            const std::string path = "Slot" + std::to_string(i);
            engine::ui::Bind(slot.root, *w, path);
            engine::ui::Bind(slot.icon, *w, path + "/Icon");
            engine::ui::Bind(slot.amount, *w, path + "/Num");
            rewardList.push_back(slot);
        }
    }
}

void LuckyWheel::Start() {
    // The lamp blinks by turning a step each second for as long as it exists.
    if (engine::GameObject* l = lamp.Get()) {
        engine::Ref<engine::GameObject> ring = l;
        StartRoutine([ring]() -> engine::Task<> {
            for (bool lit = false;; lit = !lit) {
                engine::GameObject* go = ring.Get();
                if (!go) co_return;
                go->GetTransform().SetLocalEulerZ(lit ? 45.f : 0.f);
                co_await engine::Delay(1000);
            }
        });
    }
}

void LuckyWheel::Show() {
    // Turns the wheel back to zero for a fresh start, but not during a spin, where killing the
    // tween would keep the wheel from reaching the drawn slot.
    if (engine::GameObject* w = wheel.Get(); w && !spinning_) {
        engine::TweenManager::Kill(*w);
        w->GetTransform().SetLocalEulerZ(0.f);
    }
    Common::Panel::Show();
    Init();
    platform::Analytics::LogEvent("Wheel_Open");
}

void LuckyWheel::Init() {
    const bool freeSpin = Store::GetFreeTimes() > 0;
    engine::SetActive(ads, !freeSpin);
    engine::SetActive(free, freeSpin);
    const auto& rows = Rows();
    // Slot i shows row i, while a spin stops at slot row.id - 1. The two agree only while the
    // table lists its ids as 1, 2, 3 and so on, in order. Slots beyond the last row are hidden.
    for (size_t i = 0; i < rewardList.size(); ++i) {
        const Slot& slot = rewardList[i];
        if (i < rows.size()) {
            Daily::ShowRewardSlot(slot.root.Get(), slot.icon.Get(), slot.amount.Get(), rows[i].reward1, rows[i].number1);
        } else if (auto* go = slot.root.Get()) {
            go->SetActive(false);
        }
    }
    engine::SetActive(startButton, CanReceiveRewards() && !rows.empty() && !spinning_);
}

void LuckyWheel::OnSpinClick() {
    if (spinning_) return;
    engine::SetActive(startButton, false);
    const int total = Store::GetTotalTimes();
    if (total <= 0) return;
    if (Rows().empty()) {
        engine::Log::Error("[LuckyWheel] the wheel table has no rows; no spin");
        return;
    }
    const int freeTimes = Store::GetFreeTimes();
    if (freeTimes > 0) {
        Store::SetFreeTimes(freeTimes - 1);
        TurntableReward();
        platform::Analytics::LogEvent("Wheel_Free");
        return;
    }
    // The panel may be gone or already spinning when the ad's callback comes, hence the Ref and
    // the second check. The total goes down only inside the callback, so an ad that never gets
    // there costs no spin.
    engine::Ref<LuckyWheel> self = this;
    Daily::OfferRewardedAd(Common::AdRewardType::WheelBonus, [self] {
        LuckyWheel* wheel = self.Get();
        if (!wheel || wheel->spinning_) return;
        Store::SetTotalTimes(Store::GetTotalTimes() - 1);
        wheel->TurntableReward();
        platform::Analytics::LogEvent("Wheel_WatchAds");
    });
}

bool LuckyWheel::TurntableReward() {
    const auto drawn = Daily::WheelDraw(Rows());
    if (!drawn) {
        engine::Log::Error("[LuckyWheel] nothing to draw; the wheel does not spin");
        return false;
    }
    // A copy, because the task below still needs the row seconds later.
    const Config::LuckyWheelRewardData row = Rows()[*drawn];
    const size_t slotIndex = static_cast<size_t>(row.id - 1);
    engine::GameObject* w = wheel.Get();
    // Ids start at 1. The cast above turns id 0 into a huge index; ids below 1 are refused here
    // before any slot is read.
    if (!w || row.id < 1 || slotIndex >= rewardList.size() || !rewardList[slotIndex].root) {
        engine::Log::Error("[LuckyWheel] the wheel has no slot for row " + std::to_string(row.id));
        return false;
    }
    // Brings the slot's angle into the range from 0 up to 360. A slot at -45 becomes 315; with 8
    // turns the wheel ends at 8 * 360 - 315 = 2565, which is 7 full turns and 45 degrees, and 45 +
    // 315 closes the circle with the slot under the pointer.
    float slotAngle = std::fmod(rewardList[slotIndex].root->GetTransform().LocalEulerZ(), 360.f);
    if (slotAngle < 0.f) slotAngle += 360.f;
    const int turns = engine::Random::Range(8, 11);
    // An earlier spin that never reached its claim is paid before this one takes its place.
    PayPendingSpin();
    const std::string pending = PendingText(row);
    Store::SetString(PendingRewardKey, pending);
    spinning_ = true;
    engine::TweenLocalRotate(w->GetTransform(), {0.f, 0.f, Daily::WheelStopAngle(turns, slotAngle)},
                                               kSpinSeconds, engine::RotateMode::FastBeyond360);
    // A spin ends with the pop-up even when the panel closes meanwhile, so the wait belongs to
    // the screen the panel stands on, not to the panel's own (then inactive) object.
    engine::GameObject* parent = GetGameObject().Parent();
    engine::Ref<LuckyWheel> self = this;
    // 5000 ms of turning and 500 ms at rest: the pop-up opens 5.5 s after the wheel starts.
    static constexpr int waitMs = static_cast<int>(kSpinSeconds * 1000.f) + 500;
    engine::Spawn(parent ? static_cast<const engine::Object&>(*parent) : static_cast<const engine::Object&>(*this),
                  [self, row, pending]() -> engine::Task<> {
                      co_await engine::Delay(waitMs);
                      LuckyWheel* wheel = self.Get();
                      // With the panel destroyed no pop-up opens here; the reward stays stored,
                      // and PayPendingSpin can still credit it.
                      if (!wheel) co_return;
                      wheel->spinning_ = false;
                      // The claim callback carries this spin's own text, so a late claim leaves
                      // the different reward of a newer spin alone. If no pop-up loads, the reward
                      // stays owed.
                      if (UI::Panel::RewardPanel* popup = UI::Panel::RewardPanel::LoadPanel()) {
                          popup->Show(Config::RewardParam(Common::RewardType::LuckyWheel, row, true, "", false, true,
                                                          [pending] { ClearPending(pending); }));
                      }
                      if (wheel->IsShown()) wheel->Hide();
                  });
    return true;
}

}  // namespace UI
