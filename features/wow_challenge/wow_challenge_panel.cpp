/*
 * Draws the challenge from its stored progress and starts its battles. Init must run before Show:
 * it sets the stage markers, draws a level and decides whether the play button is active, and Show
 * reads that to queue the button's entrance. While a give-up lock runs, Tick refreshes the
 * countdown once a second and brings the button in when the lock ends. Two counters, generation_
 * for the countdown and entrance_ for the pop-in, let a waiting task notice that a newer one has
 * replaced it.
 */
#include "features/wow_challenge/wow_challenge_panel.h"

#include <algorithm>

#include "core/audio_manager.h"
#include "core/event_center.h"
#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/render/localization.h"
#include "engine/ui/ui_look.h"
#include "features/wow_challenge/wow_challenge.h"
#include "platform/analytics.h"
#include "shell/level/play_panel.h"
#include "shell/menu/main_menu.h"
#include "ui/ami.h"
#include "shell/level/streak_bonus_system.h"
#include "ui/util.h"

namespace UI::Panel {

using Manager::WowChallenge;

void WowChallengePanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    Common::BindButton(playBtn, *this, "Popup/Play", [this] { OnPlay(); });
    Common::BindButton(getCoinBtn, *this, "Popup/GetCoin", [this] { OnGetCoin(); });
    Common::BindButton(helpBtn, *this, "Popup/Help", [this] {
        engine::SetActive(helpPanel, true);
    });
    Common::BindButton(helpCloseBtn, *this, "HelpPanel/Close", [this] {
        engine::SetActive(helpPanel, false);
    });
    engine::ui::Bind(levelText, root, "Popup/Title");
    engine::ui::Bind(countdownBox, root, "Popup/Countdown");
    engine::ui::Bind(countdownText, root, "Popup/Countdown/Text");
    engine::ui::Bind(waitText, root, "Popup/Wait");
    engine::ui::Bind(helpPanel, root, "HelpPanel");
    engine::ui::Bind(winPanel, root, "Popup/Win");
    engine::ui::Bind(levelContainer, root, "Popup/Stages");
    engine::ui::Bind(boostersBox, root, "Popup/Boosters");
    engine::ui::Bind(boostersTitle, root, "Popup/BoostersTitle");
    // The order of the slots matters: their index is what SlotSelectedByStreak is asked about.
    shootingPropContant = Shell::BindBoosterSlots(*this);
}

void WowChallengePanel::Clear() {
    engine::GameObject* stages = levelContainer.Get();
    if (!stages) return;
    engine::Transform& t = stages->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (t.GetChild(i).ChildCount() > 0) t.GetChild(i).GetChild(0).GetGameObject().SetActive(false);
}

// Every marker is switched off first and then the first p are switched on, so a reused panel shows
// no marker from an earlier run. With process 2, the children at index 0 and 1 light up.
void WowChallengePanel::Init(const int& process) {
    engine::SetActive(helpPanel, false);
    const int p = std::clamp(process, 0, WowChallenge::Stages);
    currentProcess = p;
    ++entrance_;  // a pop-in still pending belongs to the last opening
    Clear();
    if (engine::GameObject* stages = levelContainer.Get()) {
        engine::Transform& t = stages->GetTransform();
        for (int i = 0; i < t.ChildCount() && i < p; ++i)
            if (t.GetChild(i).ChildCount() > 0) t.GetChild(i).GetChild(0).GetGameObject().SetActive(true);
    }
    const bool complete = p == WowChallenge::Stages;
    engine::SetActive(winPanel, complete);
    engine::SetActive(getCoinBtn, complete);
    engine::SetActive(playBtn, !complete);
    // A completed run has no level to take boosters into.
    engine::SetActive(boostersBox, !complete);
    engine::SetActive(boostersTitle, !complete);
    if (complete) {
        // The finished run counts as stage 0 here, and the return skips the level draw, the slots
        // and the countdown, which a completed run does not use.
        currentProcess = 0;
        return;
    }
    // The draw is repeated on each Init, so reopening the panel can offer another level of the
    // same stage's pool.
    levelId = WowChallenge::PickLevel(p);
    // OnPlay raises this flag and only Init lowers it, so after a start the play button does
    // nothing until the panel is set up again.
    starting_ = false;
    // Must follow the draw, because the slots are shown for levelId.
    InitShoitingPropBtn();
    UpdateCountdownText();
}

void WowChallengePanel::Show() {
    // The play button's entrance runs after whatever the opener asked for.
    // Only a run under way shows its play button.
    if (playBtn.Get() && playBtn->GetGameObject().IsActiveSelf()) {
        // The capture moves the opener's handler out before the assignment replaces it, so it is
        // kept and runs first, followed by the entrance.
        onShow = [this, opener = std::move(onShow)] {
            if (opener) opener();
            Entrance();
        };
    }
    Common::Panel::Show();
}

// Hides the button at once and leaves its return to the task. Raising entrance_ makes a pop-in
// that is still waiting give up, so the button does not pop twice.
void WowChallengePanel::Entrance() {
    engine::SetActive(playBtn, false);
    engine::Spawn(*this, PopPlayButton(++entrance_));
}

engine::Task<> WowChallengePanel::PopPlayButton(int generation) {
    // A positive Duration wins over the fallback. The value is in seconds and the delay in
    // milliseconds, so 0.3 waits about 300.
    const float wait = Duration > 0.f ? Duration : duration;
    co_await engine::DelayRealtime(static_cast<int>(wait * 1000.f));
    engine::Button* play = playBtn.Get();
    // Checked after the wait, since Init or another Entrance may have raised entrance_ meanwhile,
    // or the button may be gone.
    if (generation != entrance_ || !play) co_return;
    if (Common::Ami* ami = Common::Global::Object::ami.Get())
        ami->ButtonAmp({play});
    else
        play->GetGameObject().SetActive(true);
}

void WowChallengePanel::InitShoitingPropBtn() {
    const int streak = Common::StreakBonusSystem::Instance().StreakCount();
    for (size_t i = 0; i < shootingPropContant.size(); ++i) {
        Shell::BoosterItem* slot = shootingPropContant[i].Get();
        if (!slot) continue;
        slot->Show(levelId);
        // A locked slot stays unselected even when the streak would give it.
        if (!slot->IsLocked() && WowChallenge::SlotSelectedByStreak(static_cast<int>(i), streak)) slot->Get();
    }
}

void WowChallengePanel::Hide() {
    Common::Global::BattleData::GameMode = Common::GameMode::Normal;
    Common::Panel::Hide();
}

void WowChallengePanel::OnEnable() {
    UpdateCountdownText();
    // The raised number ends a Tick left from an earlier enable at its next wake, so two
    // countdowns do not run on together.
    if (WowChallenge::IsLocked(engine::WallClock::Now())) engine::Spawn(*this, Tick(++generation_));
}

engine::Task<> WowChallengePanel::Tick(int generation) {
    while (generation == generation_ && WowChallenge::IsLocked(engine::WallClock::Now())) {
        co_await engine::DelayRealtime(1000);
        UpdateCountdownText();
    }
    // A replaced loop leaves silently; only the current one, having outlasted the lock, brings the
    // button in. UpdateCountdownText has by then made it pressable again.
    if (generation == generation_) Entrance();
}

void WowChallengePanel::UpdateCountdownText() {
    // With no give-up stored the end is MinValue, so the difference is negative and the panel
    // counts as unlocked.
    const engine::TimeSpan left = WowChallenge::GetFailEndTime() - engine::WallClock::Now();
    const bool locked = left.Ticks() > 0;
    if (engine::Text* t = countdownText.Get()) {
        char text[32] = "00:00:00";
        if (locked) {
            // Whole seconds, with the fraction dropped: 3599 seconds show as 00:59:59, and the
            // last part-second shows 00:00:00 while the lock still holds.
            const int64_t s = left.Ticks() / engine::TimeSpan::kTicksPerSecond;
            std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                          static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
        }
        t->SetText(text);
    }
    if (engine::Button* b = playBtn.Get()) b->SetInteractable(!locked);
    engine::SetActive(countdownBox, locked);
    engine::SetActive(waitText, locked);
}

void WowChallengePanel::OnPlay() {
    const engine::DateTime now = engine::WallClock::Now();
    // A second press before the battle loads would spend the boosters twice.
    if (starting_ || WowChallenge::IsLocked(now) || levelId == 0) return;
    starting_ = true;
    Common::Global::BattleData::isWowchallenge = true;
    Common::Global::BattleData::GameMode = WowChallenge::GameMode;
    Common::Global::BattleData::levelId = levelId;
    // Later stages keep the end set here, so all the stages share one window instead of getting a
    // fresh one each.
    if (currentProcess == 0) WowChallenge::OpenWindow(now);
    // The selected boosters go into the battle; the streak's are free and the save is
    // written after each.
    const int streak = Common::StreakBonusSystem::Instance().StreakCount();
    Common::Save& save = Common::Global::Config::save;
    for (const auto& ref : shootingPropContant) {
        const Shell::BoosterItem* slot = ref.Get();
        if (!slot || !slot->isGet) continue;
        switch (WowChallenge::UseBooster(save, static_cast<int>(slot->assistType), streak)) {
        case 1: Common::Global::BattleData::freeBomb = true; break;
        case 2: Common::Global::BattleData::twoRocket = true; break;
        case 3: Common::Global::BattleData::addSlot = true; break;
        default: break;
        }
    }
    platform::Analytics::LogEvent("Level_Start", {{"level_id", levelId}});
    Common::Util::LoadBattle(false);
}

void WowChallengePanel::OnGetCoin() {
    Common::Save& save = Common::Global::Config::save;
    // The keys are gone after a payment, so a second press stops here.
    if (!WowChallenge::CollectReward(save)) return;
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::GetGold);
    // Sent after the coins were added, so listeners receive the new total.
    Common::EventCenter::Broadcast(Common::EventType::UpdateCoin, save.coin);
    if (::Main* menu = Common::Global::Object::main.Get()) menu->InitWowChallengeBtn();
    Common::Panel::Hide();
}

}  // namespace UI::Panel
