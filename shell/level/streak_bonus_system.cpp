/*
 * Keeps a win streak that loses one step per interval of wall time, and shows it. The keeper holds
 * the count and a deadline for the next loss; Load rebuilds both from the stored count and time,
 * and Update compares the clock with the deadline each frame. Changes go out through static
 * events, which the view turns into text and into calls on its row of items. An item then moves
 * its fill towards a target by itself.
 */
#include "shell/level/streak_bonus_system.h"

#include <algorithm>
#include <cstdio>

#include "core/global.h"
#include "core/settings_store_manager.h"
#include "engine/base/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Common {

namespace {
engine::DateTime StoredTime() {
    return SettingsStoreManager::GetDate(StreakBonusSystem::LastStreakBonusTime, engine::DateTime::MinValue());
}
}  // namespace

// Listeners get the clamped count, and they run before it is stored.
void StreakBonusSystem::SetStreakCount(int count) {
    streakCount = std::clamp(count, 0, kMaxStreak);
    OnStreakCountChange.Invoke(streakCount);
    SettingsStoreManager::SetInt(StreakCountKey, streakCount);
    // A count set from nothing starts its own interval.
    if (streakCount > 0 && deadline_ == engine::DateTime::MinValue()) deadline_ = engine::WallClock::Now().AddSeconds(streakInterval);
}

// Gives the number of whole intervals, with the fraction cut off: 2.5 intervals count as 2.
int StreakBonusSystem::IsPassInterval(const engine::DateTime& start, const engine::DateTime& end, double interval) {
    return static_cast<int>((end - start).TotalSeconds() / interval);
}

void StreakBonusSystem::Load() {
    streakCount = std::clamp(SettingsStoreManager::GetInt(StreakCountKey, 0), 0, kMaxStreak);
    const engine::DateTime now = engine::WallClock::Now();
    engine::DateTime last = StoredTime();
    if (now < last) {
        // The clock went back: nothing decays and the interval restarts from now.
        SettingsStoreManager::SetDate(LastStreakBonusTime, now);
        last = now;
    }
    const int passed = IsPassInterval(last, now, streakInterval);
    if (streakCount < passed) {
        SetStreakCount(0);
    } else {
        // Only the field falls: the stored count and time give the same decay next start.
        streakCount -= passed;
    }
    // The deadline stays on the grid of the stored time. A streak of 3 stored 2.5 intervals ago
    // becomes 1, and its deadline is last plus 3 intervals, half an interval from now. MinValue
    // marks that nothing is running.
    deadline_ = streakCount > 0 ? last.AddSeconds((passed + 1) * static_cast<double>(streakInterval))
                                : engine::DateTime::MinValue();
}

void StreakBonusSystem::AddStreakCount(int count) {
    // At the unlock level or below, and at a full streak, nothing happens: no event is raised and
    // the running deadline stays as it is.
    if (Global::Config::save.curLevelId <= unlockStreakLevel || streakCount > kMaxStreak - 1) return;
    SetStreakCount(streakCount + count);
    OnAddStreakCount.Invoke(streakCount);
    const engine::DateTime now = engine::WallClock::Now();
    // Each gain restarts a full interval, replacing whatever was left of the old one. The stored
    // time moves with it so that Load counts from the same start.
    deadline_ = now.AddSeconds(streakInterval);
    SettingsStoreManager::SetDate(LastStreakBonusTime, now);
}

// Fractions are dropped, so 59.9 s reads as 59, and a deadline already passed reads as 0.
int StreakBonusSystem::SecondsLeft() const {
    if (streakCount <= 0) return 0;
    return std::max(0, static_cast<int>((deadline_ - engine::WallClock::Now()).TotalSeconds()));
}

void StreakBonusSystem::OnCompleteCountdown() {
    const engine::DateTime now = engine::WallClock::Now();
    SettingsStoreManager::SetDate(LastStreakBonusTime, now);
    SetStreakCount(streakCount - 1);
    // The next interval starts from now, not from the missed deadline, so a late frame costs one
    // step and the following step gets its full time.
    deadline_ = streakCount > 0 ? now.AddSeconds(streakInterval) : engine::DateTime::MinValue();
    OnStreakBonusComplete.Invoke(streakCount);
}

void StreakBonusSystem::Awake() {
    Singleton::Awake();
    // A second copy of the keeper must not load, as that could write the settings and raise events
    // again.
    if (!IsInstance()) return;
    Load();
}

void StreakBonusSystem::Update() {
    if (streakCount <= 0) return;
    const engine::DateTime now = engine::WallClock::Now();
    // Deadline minus one interval is the start of the running interval. A clock before that start
    // can only have been set back.
    if (now < deadline_ - engine::TimeSpan::FromSeconds(streakInterval)) {
        // The clock went back while running: restart the interval from now.
        SettingsStoreManager::SetDate(LastStreakBonusTime, now);
        deadline_ = now.AddSeconds(streakInterval);
        return;
    }
    if (now >= deadline_) OnCompleteCountdown();
    // The count is tested again because the line above may just have taken the last step. The
    // event is raised per frame, so listeners have to filter repeats themselves.
    if (streakCount > 0) OnOneSecondPassEvent.Invoke(SecondsLeft());
}

}  // namespace Common

namespace UI {

// Sets fill and colour at once. As the fill then equals target_, Update has nothing to animate.
void StreakBonusItem::Init(bool isShow) {
    target_ = isShow ? 1.f : 0.f;
    if (engine::ui::Image* f = fill.Get()) f->SetFillAmount(target_);
    if (engine::ui::Image* i = icon.Get()) i->SetColor(isShow ? engine::Color::White() : engine::Color{0.5f, 0.5f, 0.5f, 1.f});
}

void StreakBonusItem::Update() {
    engine::ui::Image* f = fill.Get();
    if (!f || f->FillAmount() == target_) return;
    // The fill grows or shrinks over half a second, then the icon takes its colour.
    const float step = engine::Time::UnscaledDeltaTime() / 0.5f;
    // The min and max stop the fill exactly on target_, which the equality tests here rely on. A
    // frame of 0.1 s moves it by 0.2, so a full change takes five such frames.
    const float now = f->FillAmount() < target_ ? std::min(target_, f->FillAmount() + step)
                                                : std::max(target_, f->FillAmount() - step);
    f->SetFillAmount(now);
    if (now == target_)
        if (engine::ui::Image* i = icon.Get())
            i->SetColor(target_ > 0.f ? engine::Color::White() : engine::Color{0.5f, 0.5f, 0.5f, 1.f});
}

// Minutes are not wrapped into hours: 3725 s gives "62:05". Negative input shows as "00:00".
std::string StreakBonusView::FormatCountdown(int seconds) {
    seconds = std::max(0, seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// The events are static, so the view can subscribe before the keeper exists.
void StreakBonusView::Awake() {
    using S = Common::StreakBonusSystem;
    S::OnStreakCountChange.AddListener(*this, [this](int c) { OnStreakCountChange(c); });
    S::OnAddStreakCount.AddListener(*this, [this](int c) { OnAddStreakCount(c); });
    S::OnStreakBonusComplete.AddListener(*this, [this](int c) { OnStreakBonusComplete(c); });
    S::OnOneSecondPassEvent.AddListener(*this, [this](int s) { OnOneSecondPass(s); });
}

void StreakBonusView::Start() {
    if (Common::Global::Config::save.curLevelId <= Common::StreakBonusSystem::unlockStreakLevel) {
        GetGameObject().SetActive(false);
        return;
    }
    const int count = Common::StreakBonusSystem::Instance().StreakCount();
    // A count of 2 lights items 0 and 1 and dims the rest, without animation.
    for (size_t i = 0; i < streakBonusItems.size(); ++i)
        if (StreakBonusItem* item = streakBonusItems[i].Get()) item->Init(static_cast<int>(i) < count);
    OnStreakCountChange(count);
    if (count <= 0)
        engine::SetText(countdownText, std::string());
}

void StreakBonusView::OnStreakCountChange(int count) {
    engine::SetText(streakCountText, "Lv." + std::to_string(count));
}

void StreakBonusView::OnAddStreakCount(int count) {
    // The count is the new one, so reaching 3 lights item 2. A count of 0 would wrap to a huge
    // index, which the count test below rejects.
    const size_t i = static_cast<size_t>(count - 1);
    if (count >= 1 && i < streakBonusItems.size())
        if (StreakBonusItem* item = streakBonusItems[i].Get()) item->GetBonus();
}

void StreakBonusView::OnStreakBonusComplete(int count) {
    // The count is already lowered, so it is itself the index of the item just lost: falling from
    // 3 to 2 dims item 2.
    const size_t i = static_cast<size_t>(count);
    if (count >= 0 && i < streakBonusItems.size())
        if (StreakBonusItem* item = streakBonusItems[i].Get()) item->LostBonus();
    // With no streak left nothing counts down.
    if (count <= 0)
        engine::SetText(countdownText, std::string());
    // No real countdown value is -1, so the next tick is drawn even if it equals the last number
    // shown.
    shownSeconds_ = -1;
}

void StreakBonusView::OnOneSecondPass(int seconds) {
    // Ticks come each frame, and this rewrites the text just when the whole second changes.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    engine::SetText(countdownText, FormatCountdown(seconds));
}

}  // namespace UI
