/*
 * Shows the seven sign-in cells and pays the one open today, once or doubled after an ad. Init
 * derives boundCell_ from the stored state, both buttons pass a cell to Claim, and Claim stores
 * the signing through Daily::SignCell before it hands the reward to RewardManager. The panel hides
 * itself when the reward machinery calls back. Start must open the day before the first Init, and
 * OnDisable undoes the button reveal that OnEnable sets up.
 */
#include "features/daily_bonus/daily_bonus.h"

#include <string>
#include <utility>
#include <vector>

#include "core/audio_manager.h"
#include "core/coin_notice.h"
#include "core/global.h"
#include "core/settings_store_manager.h"
#include "engine/base/log.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "features/daily_bonus/sign_in_rules.h"
#include "features/daily_common/daily_panel_kit.h"
#include "platform/analytics.h"
#include "ui/view_copy.h"
#include "ui/reward_manager.h"

namespace UI::Panel {

namespace {
const std::vector<Config::RewardData>& Table() { return Common::Global::Config::dailyBonusConfigTable; }

// A copy of a reward slot (icon and amount) beside it, so the slot can redraw while the copy flies.
engine::GameObject* FlyingCopy(engine::GameObject& slot) {
    engine::Transform* parent = slot.GetTransform().Parent();
    engine::GameObject& copy = UI::CopyView(slot, parent ? &parent->GetGameObject() : nullptr);
    copy.SetName(slot.Name() + "Fly");
    copy.SetActive(true);
    return &copy;
}
}  // namespace

void DailyRewardItem::BindLook() {
    engine::ui::Bind(selected, *this, "Selected");
    engine::ui::Bind(locked, *this, "Locked");
    engine::ui::Bind(dayText, *this, "Day");
    for (size_t k = 0; k < dailyRewards.size(); ++k) {
        const std::string path = "Reward" + std::to_string(k);
        // The root and the icon are the same node, "Reward0" to "Reward2"; the amount is the text
        // beneath it.
        engine::ui::Bind(dailyRewards[k].root, *this, path);
        engine::ui::Bind(dailyRewards[k].icon, *this, path);
        engine::ui::Bind(dailyRewards[k].amount, *this, path + "/Text");
    }
}

void DailyRewardItem::Init(const Config::RewardData& row) {
    for (size_t k = 0; k < dailyRewards.size(); ++k) {
        // Reward slots are numbered from 1, so array entry 0 shows Slot(1).
        const auto [code, number] = row.Slot(static_cast<int>(k) + 1);
        Daily::ShowRewardSlot(dailyRewards[k].root.Get(), dailyRewards[k].icon.Get(), dailyRewards[k].amount.Get(), code,
                              number);
    }
    if (auto* t = dayText.Get()) t->SetArgs({std::to_string(row.id)});
}

bool DailyBonus::CanReceiveRewards() {
    // A short table answers false here, in line with ClaimableCell, which gives no cell for it
    // either.
    return Table().size() >= static_cast<size_t>(Daily::kSignInDays) &&
           Daily::CanReceiveRewards(Daily::ReadSignIn(), engine::WallClock::Now());
}

void DailyBonus::BindLook() {
    engine::ui::Bind(bag, *this, "Popup/Bag");
    engine::ui::Bind(coinText, *this, "Popup/Coins/Text");
    engine::ui::Bind(claimContainer, *this, "Popup/ClaimContainer");
    engine::ui::Bind(adsContainer, *this, "Popup/AdsContainer");
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    Common::BindButton(claimBtn, *this, "Popup/ClaimContainer/Claim", [this] { Claim(boundCell_, 1); });
    Common::BindButton(doubleClaimBtn, *this, "Popup/AdsContainer/Double", [this] {
        // The cell is fixed when the ad is requested, as boundCell_ may change while the ad plays.
        // If cell 3 is claimed plainly in the meantime, the late Claim(3, 2) is refused by
        // SignCell and pays nothing.
        const int cell = boundCell_;
        engine::Ref<DailyBonus> self = this;
        Common::Services::Get<Common::IAdService>().ShowRewardAds(Common::AdRewardType::DoubleReward, [self, cell] {
            if (DailyBonus* panel = self.Get()) panel->Claim(cell, 2);
        });
    });
    for (size_t i = 0; i < rewardList.size(); ++i) {
        engine::Ref<engine::GameObject> cell;
        // A missing node leaves an empty entry in rewardList, which Init and Claim both check for.
        if (!engine::ui::Bind(cell, *this, "Popup/Cells/Day" + std::to_string(i))) continue;
        rewardList[i] = &Common::AttachView<DailyRewardItem>(*cell);
    }
    targets_.emplace(*this);
}

void DailyBonus::Start() {
    today = engine::WallClock::Now();
    // Must run before Init: after a full week signNum is 7 and no cell can be claimed until this
    // clears the stored week on a later date.
    signNum = Daily::BeginSignInDay(today).signNum;
    Init();
}

void DailyBonus::Show() {
    Common::Panel::Show();
    platform::Analytics::LogEvent("Daily_Open");
}

void DailyBonus::Init() {
    const Daily::SignInState state = Daily::ReadSignIn();
    signNum = state.signNum;
    const auto& rows = Table();
    if (rows.size() < static_cast<size_t>(Daily::kSignInDays))
        engine::Log::Error("[DailyBonus] the day table has fewer than seven rows; no cell can be claimed");
    // Uses the date last set by Start or Claim; SignCell checks the cell again against the clock
    // when a button is pressed.
    boundCell_ = Daily::ClaimableCell(state, today, rows.size());
    for (size_t i = 0; i < rewardList.size(); ++i) {
        DailyRewardItem* item = rewardList[i].Get();
        if (!item) continue;
        if (i < rows.size()) item->Init(rows[i]);
        // The locked mark goes on days already signed, not on days to come: with signNum 3 it
        // shows on cells 0..2, and cell 3 is selected if today is still open.
        engine::SetActive(item->locked, static_cast<int>(i) < signNum);
        engine::SetActive(item->selected, static_cast<int>(i) == boundCell_);
    }
    SetButtons(boundCell_ >= 0);
}

void DailyBonus::SetButtons(bool shown) {
    // This switches the buttons themselves, while OnEnable reveals the boxes around them; a button
    // is seen only when both are active.
    engine::SetActive(claimBtn, shown);
    engine::SetActive(doubleClaimBtn, shown);
}

bool DailyBonus::Claim(int cell, int rewardRatio) {
    const auto& rows = Table();
    // The signing is stored before anything is paid, so a second press or a late ad finds the day
    // taken. Success also proves that the cell is a valid index into both rows and rewardList.
    if (!Daily::SignCell(cell, engine::WallClock::Now(), rows.size())) return false;
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::GetGold);
    today = engine::WallClock::Now();
    const Config::RewardData row = rows[static_cast<size_t>(cell)];
    Init();
    // Hides the buttons whichever cell Init has just bound, because the panel closes once the
    // reward has been paid.
    SetButtons(false);
    std::vector<std::pair<int, engine::Ref<engine::GameObject>>> flying;
    if (DailyRewardItem* item = rewardList[static_cast<size_t>(cell)].Get()) {
        for (size_t k = 0; k < item->dailyRewards.size(); ++k) {
            const int code = row.Slot(static_cast<int>(k) + 1).first;
            engine::GameObject* slot = item->dailyRewards[k].root.Get();
            // Each copy travels with its reward code; slots without a reward or without a node add
            // nothing to the flight.
            if (code > 0 && slot) flying.emplace_back(code, FlyingCopy(*slot));
        }
    }
    engine::Ref<DailyBonus> self = this;
    Common::RewardManager::Instance().Claim(
        Common::RewardType::DailyBonus, row, rewardRatio,
        [self] {
            // The main menu's coin label shows the new total as the panel closes.
            Common::AnnounceCoins();
            // The coins are announced first because that does not depend on the panel, which may
            // be gone, or already closed by the player, when the flight ends.
            DailyBonus* panel = self.Get();
            if (!panel) return;
            if (panel->IsShown()) panel->Hide();
        },
        flying);
    return true;
}

void DailyBonus::OnEnable() {
    engine::SetText(coinText, std::to_string(Common::Global::Config::save.coin));
    // The doubled claim shows first and pulses; the plain claim a second later.
    engine::GameObject* adsBox = adsContainer.Get();
    engine::GameObject* claimBox = claimContainer.Get();
    if (adsBox) {
        adsBox->SetActive(false);
        // An earlier pulse may have been stopped at any size up to 1.2, so the scale is put back
        // to 1.
        adsBox->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    }
    if (claimBox) claimBox->SetActive(false);
    engine::Ref<engine::GameObject> adsRef = adsBox;
    engine::Ref<engine::GameObject> claimRef = claimBox;
    opening_ = engine::Sequence::Create();
    // The doubled claim appears after 0.5 seconds, grows from 0 to 1 in 0.2 and then pulses
    // between 1 and 1.2. The plain claim follows at 1.5 seconds from the start.
    opening_.AppendInterval(0.5f).AppendCallback([adsRef] {
        if (engine::GameObject* box = adsRef.Get()) {
            box->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
            box->SetActive(true);
            engine::TweenScale(box->GetTransform(), 1.f, 0.2f).OnComplete([adsRef] {
                // The pulse loops without end and is not part of opening_, so it runs until
                // OnDisable kills it.
                if (engine::GameObject* b = adsRef.Get())
                    engine::TweenScale(b->GetTransform(), 1.2f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
            });
        }
    });
    opening_.AppendInterval(1.f).AppendCallback([claimRef] {
        engine::SetActive(claimRef, true);
    });
    opening_.SetTarget(GetGameObject());
}

void DailyBonus::OnDisable() {
    // Stops the reveals that have not happened yet. The growth and the pulse are tweens of their
    // own, started from a callback, so they are killed through the box.
    opening_.Kill();
    if (engine::GameObject* box = adsContainer.Get()) {
        engine::TweenManager::Kill(*box);
        box->SetActive(false);
    }
    engine::SetActive(claimContainer, false);
}

// Ends the registration made in BindLook, so the panel is no longer offered as the flight target.
void DailyBonus::OnDestroy() { targets_.reset(); }

}  // namespace UI::Panel
