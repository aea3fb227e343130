/*
 * Keeps the player's lives and gives them back over time, and drives the life counter and the
 * panel that sells or grants a life. Only the start of the current interval is stored, as
 * wall-clock time, so lives also return while the game is closed: CatchUp turns the elapsed time
 * into whole intervals at Awake and on each Update while counting down. Life changes go through
 * SetHealth, which clamps, saves and broadcasts HealthChange. HealthView listens to that event and
 * to the countdown, and HealthPanel adds its lives through AddHealth.
 */
#include "shell/level/health_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/constant.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/settings_store_manager.h"
#include "engine/object/scene_manager.h"
#include "engine/render/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "ui/panel_manager.h"

namespace UI::Item {

namespace {
using Config = Common::Constant::GamePlayConfig;
constexpr std::string_view kTimeKey = Common::Constant::DailyPrefs::HealthConsumptionTime;

void StoreIntervalStart(const engine::DateTime& t) { Common::SettingsStoreManager::SetDate(kTimeKey, t); }
}  // namespace

int HealthSystem::Health() const { return Common::Global::Config::save.health; }

// Clamping here lets callers add or subtract freely: a gain at the maximum or a loss at 0 leaves
// the number unchanged, though the save is still written and the event still sent.
void HealthSystem::SetHealth(int health) {
    Common::Save& save = Common::Global::Config::save;
    save.health = std::clamp(health, 0, Config::MaxHealth);
    save.WriteData();
    Common::EventCenter::Broadcast<int>(Common::EventType::HealthChange, save.health);
}

// Although const, this may write the store. A stored text that does not parse as a date is treated
// like a missing one.
engine::DateTime HealthSystem::IntervalStart() const {
    // A save brought from elsewhere may miss lives without a stored start: the interval
    // starts now.
    if (!Common::SettingsStoreManager::HasKey(kTimeKey) ||
        !Common::SettingsStoreManager::TextToDate(Common::SettingsStoreManager::GetString(kTimeKey))) {
        const engine::DateTime now = engine::WallClock::Now();
        StoreIntervalStart(now);
        return now;
    }
    return Common::SettingsStoreManager::GetDate(kTimeKey, engine::WallClock::Now());
}

void HealthSystem::AddHealth(int count) {
    // Losing a life from full starts a new interval. A loss below full keeps the running one, so
    // time already waited is not lost. The test needs the old health and so must come before
    // SetHealth.
    if (count < 0 && Health() >= Config::MaxHealth) StoreIntervalStart(engine::WallClock::Now());
    SetHealth(Health() + count);
    isCountingDown = Health() < Config::MaxHealth;
}

void HealthSystem::CatchUp() {
    if (Health() >= Config::MaxHealth) {
        isCountingDown = false;
        return;
    }
    const engine::DateTime now = engine::WallClock::Now();
    const engine::DateTime start = IntervalStart();
    const double elapsed = (now - start).TotalSeconds();
    if (elapsed < 0) {
        // The clock went back: no lives are taken and the interval restarts from now.
        StoreIntervalStart(now);
        isCountingDown = true;
        return;
    }
    // Only whole intervals count, and the start moves forward by exactly those. After 2.5
    // intervals, n is 2, two lives are added, and the start moves two intervals on, leaving the
    // half already waited to count towards the next life.
    const int n = static_cast<int>(elapsed / Config::HealthRestorationInterval);
    if (n >= 1) StoreIntervalStart(start.AddSeconds(static_cast<double>(n) * Config::HealthRestorationInterval));
    if (n >= 1) AddHealth(n);
    isCountingDown = Health() < Config::MaxHealth;
}

// Reads the start without storing one: if none is there, now is used and a full interval is shown.
// The cast drops fractions, and the result does not go below 0.
int HealthSystem::SecondsLeft() const {
    if (!isCountingDown || Health() >= Config::MaxHealth) return 0;
    const engine::DateTime start = Common::SettingsStoreManager::GetDate(kTimeKey, engine::WallClock::Now());
    const double left = Config::HealthRestorationInterval - (engine::WallClock::Now() - start).TotalSeconds();
    return std::max(0, static_cast<int>(left));
}

void HealthSystem::Awake() {
    Singleton::Awake();
    // A duplicate keeper stops here, so only the one instance changes the lives and listens.
    if (!IsInstance()) return;
    // Writing the health back to itself clamps an out-of-range value from the save before CatchUp
    // compares it with the maximum.
    SetHealth(Health());
    CatchUp();
    // The event hub is emptied at most scene switches (not all of them): the keeper listens
    // again after each load, and in this scene too, so the first battle's give-up costs its
    // life; it never holds more than one listener.
    ListenForGiveUps();
    engine::SceneManager::AddSceneLoadedListener(*this, [this](const std::string&) { ListenForGiveUps(); });
}

void HealthSystem::ListenForGiveUps() {
    // A token the hub has dropped is unknown to it, and removing it changes nothing.
    Common::EventCenter::RemoveListener(Common::EventType::LevelRetry, retryToken_);
    retryToken_ = Common::EventCenter::AddEventListener(Common::EventType::LevelRetry, *this, [this] { OnLevelRetry(); });
}

void HealthSystem::Update() {
    if (!isCountingDown) return;
    CatchUp();
    // CatchUp may have just filled the last life, hence the second check. The event goes out on
    // every Update while counting, not once a second; HealthView drops the repeats.
    if (isCountingDown) OnOneSecondPassEvent.Invoke(SecondsLeft());
}

}  // namespace UI::Item

namespace UI {

// 125 seconds give "02:05" and negative input gives "00:00". Minutes wrap at 60, so whole hours do
// not show.
std::string HealthView::FormatCountdown(int seconds) {
    seconds = std::max(0, seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
    return buf;
}

void HealthView::OnHealthChange(int health) {
    const bool missing = health < Common::Constant::GamePlayConfig::MaxHealth;
    engine::SetActive(countdown, missing);
    engine::SetActive(addBtn, missing);
    engine::SetText(healthText, missing ? std::to_string(health) : engine::Localization::Get("Max"));
    // No real countdown is -1, so the next tick rewrites the label even if its seconds equal the
    // last ones shown.
    shownSeconds_ = -1;
}

void HealthView::Start() {
    Common::EventCenter::AddEventListener<int>(Common::EventType::HealthChange, *this, [this](const int& h) { OnHealthChange(h); });
    // Painted once by hand, because a broadcast sent before this listener was added does not reach
    // it.
    OnHealthChange(Item::HealthSystem::Instance().Health());
    Item::HealthSystem::OnOneSecondPassEvent.AddListener(*this, [this](int s) { OnOneSecondPass(s); });
    Common::WireButton(addBtn, *this, [] { Panel::OpenHealthPanel(); });
}

void HealthView::OnOneSecondPass(int seconds) {
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    engine::SetText(countdown, FormatCountdown(seconds));
}

}  // namespace UI

namespace UI::Panel {

void HealthPanel::BindLook() {
    engine::ui::Bind(text, *this, "Popup/Text");
    Common::BindButton(coinBtn, *this, "Popup/Coin", [this] { OnCoinBtnClick(); });
    Common::BindButton(adsBtn, *this, "Popup/Ads", [this] { OnAdsBtnClick(); });
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
}

void OpenHealthPanel() {
    HealthPanel* panel = Common::PanelManager::Instance().Obtain<HealthPanel>();
    if (!panel) return;
    panel->GetTransform().SetAsLastSibling();
    panel->Init();
    panel->Show();
}

// Must run at each opening, since the lives and coins may have changed. At full health both offers
// are hidden and only the text and the close button remain.
void HealthPanel::Init() {
    const bool full = Item::HealthSystem::Instance().Health() >= Common::Constant::GamePlayConfig::MaxHealth;
    if (engine::Button* b = coinBtn.Get()) {
        b->GetGameObject().SetActive(!full);
        b->SetInteractable(Common::Global::Config::save.coin >= Common::Constant::GamePlayConfig::HealthRestorationCoin);
    }
    engine::SetActive(adsBtn, !full);
    engine::SetText(text, engine::Localization::Get(full ? "Max Health!" : "Get a life"));
}

void HealthPanel::OnCoinBtnClick() {
    Common::Save& save = Common::Global::Config::save;
    // The coins are checked again at the press, because the button's state dates from Init.
    if (save.coin < Common::Constant::GamePlayConfig::HealthRestorationCoin) {
        platform::Analytics::LogEvent("Bankrupt");
        return;
    }
    save.coin -= Common::Constant::GamePlayConfig::HealthRestorationCoin;
    save.WriteData();
    Common::EventCenter::Broadcast<int>(Common::EventType::UpdateCoin, save.coin);
    Item::HealthSystem::Instance().AddHealth(1);
    Hide();
}

// The life is credited even if the panel is gone when the ad pays; the handle only guards the call
// to Hide.
void HealthPanel::OnAdsBtnClick() {
    engine::Ref<HealthPanel> self = this;
    Common::Global::RewardAdsCommonMethod(
        [self] {
            Item::HealthSystem::Instance().AddHealth(1);
            if (HealthPanel* p = self.Get()) p->Hide();
        },
        engine::Ref<engine::GameObject>(GetGameObject().Parent()));
}

}  // namespace UI::Panel
