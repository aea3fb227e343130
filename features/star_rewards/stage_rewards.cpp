/*
 * Runs the star reward panel from one calculation: Walk() combines the stage table, the saved star
 * counts and the last claimed stage. Init() copies the resulting rows and the reached flag into
 * the panel, and the receive button follows that flag, either to claim or to go and play. The flag
 * can grow stale while the panel is open, so claiming takes its row from a fresh walk. Nothing
 * here writes the save.
 */
#include "features/star_rewards/stage_rewards.h"

#include <string>

#include "core/global.h"
#include "core/services.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_look.h"
#include "features/daily_common/daily_panel_kit.h"
#include "features/star_rewards/stage_walk.h"
#include "platform/analytics.h"
#include "ui/reward_manager.h"
#include "ui/util.h"

namespace UI {

namespace {

// Computed from the save on each call with no cache, so stars or claims stored since the last call
// count at once.
Daily::StageWalk Walk() {
    const Common::Save& save = Common::Global::Config::save;
    return Daily::WalkStages(Common::Global::Config::stageRewardDataList, Daily::TotalStars(save.levelData),
                             save.receivedStageRewardsIndex);
}

// Slot objects are numbered from 0 in the look: base "Popup/Next" gives "Popup/Next/Slot0" to
// "Popup/Next/Slot2".
void BindSlots(std::array<StageRewards::Slot, 3>& slots, engine::GameObject& root, const std::string& base) {
    for (size_t k = 0; k < slots.size(); ++k) {
        const std::string path = base + "/Slot" + std::to_string(k);
        engine::ui::Bind(slots[k].root, root, path);
        engine::ui::Bind(slots[k].icon, root, path + "/Icon");
        engine::ui::Bind(slots[k].amount, root, path + "/Num");
    }
}

void DrawSlots(std::array<StageRewards::Slot, 3>& slots, const Config::StageRewardData& row) {
    for (size_t k = 0; k < slots.size(); ++k) {
        // The row counts its slots from 1, so array index 0 draws Slot(1) and index 2 draws
        // Slot(3).
        const auto [code, number] = row.Slot(static_cast<int>(k) + 1);
        Daily::ShowRewardSlot(slots[k].root.Get(), slots[k].icon.Get(), slots[k].amount.Get(), code, number, "{0}");
    }
}

}  // namespace

bool StageRewards::CanReceiveRewards() {
    const Daily::StageWalk walk = Walk();
    return walk.current >= 0 && walk.reached;
}

void StageRewards::ButtonJitterAnim(engine::Transform& button) {
    engine::KillTweens(button);
    engine::TweenShakePosition(button, 0.5f, 50.f, 10, 90.f, true).SetLoops(-1).SetTarget(button.GetGameObject());
}

bool StageRewards::IsOpenStagePanel() {
    const auto& rows = Common::Global::Config::stageRewardDataList;
    const Common::Save& save = Common::Global::Config::save;
    // The match is exact: with a first stage of 5 stars this holds at 5 and turns false at 6, even
    // if nothing is claimed yet. The empty check must stay before front().
    return save.receivedStageRewardsIndex == 0 && !rows.empty() && Daily::TotalStars(save.levelData) == rows.front().star;
}

void StageRewards::BindLook() {
    BindSlots(curStageRewardList, GetGameObject(), "Popup/Current");
    BindSlots(nextStageRewardList, GetGameObject(), "Popup/Next");
    engine::ui::Bind(fill, *this, "Popup/Bar/Fill");
    engine::ui::Bind(processText, *this, "Popup/Bar/Process");
    engine::ui::Bind(nextStageTarget, *this, "Popup/Next/Target");
    engine::ui::Bind(receiveLabel, *this, "Popup/Receive/Text");
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    // reached_ is read at the press, not at binding, so one handler serves both labels that Init()
    // can set.
    Common::BindButton(receiveBtn, *this, "Popup/Receive", [this] {
        if (reached_) {
            ReceiveRewards();
        } else {
            CollectStars();
        }
    });
}

void StageRewards::Show() {
    Init();
    Common::Panel::Show();
    platform::Analytics::LogEvent("Stage_Open");
}

void StageRewards::Init() {
    const Daily::StageWalk walk = Walk();
    const auto& rows = Common::Global::Config::stageRewardDataList;
    // Cleared first because the walk gives a negative index when there is no such stage; a reused
    // panel would otherwise keep the rows of its previous drawing.
    currentRewardData.reset();
    nextRewardData.reset();
    if (walk.current >= 0) currentRewardData = rows[static_cast<size_t>(walk.current)];
    if (walk.next >= 0) nextRewardData = rows[static_cast<size_t>(walk.next)];
    if (currentRewardData) {
        reached_ = walk.reached;
        if (auto* label = receiveLabel.Get()) label->SetKey(walk.reached ? "Receive" : "Collect Stars");
        if (auto* t = processText.Get())
            t->SetText(std::to_string(walk.gathered) + " / " + std::to_string(currentRewardData->star));
        if (auto* f = fill.Get()) f->SetFillAmount(walk.fill);
        DrawSlots(curStageRewardList, *currentRewardData);
    }
    if (nextRewardData) {
        engine::SetText(nextStageTarget, "x" + std::to_string(nextRewardData->star));
        DrawSlots(nextStageRewardList, *nextRewardData);
    }
}

void StageRewards::ReceiveRewards() {
    // The walk is asked again: the pop-up of an earlier press may have claimed the stage.
    const Daily::StageWalk walk = Walk();
    if (walk.current >= 0 && walk.reached) {
        // currentRewardData is not used here, as it still holds the stage of the last Init().
        const Config::StageRewardData& row = Common::Global::Config::stageRewardDataList[static_cast<size_t>(walk.current)];
        Common::RewardManager::Instance().Show(Common::RewardType::StageRewards, row, true);
    }
    Hide();
}

void StageRewards::CollectStars() {
    Common::Services::Get<IPlayPanelOpener>().OpenPlayPanel(Common::Util::GetCurrentLevelId());
    Hide();
}

}  // namespace UI
