#include "shell/level/battle_panels.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/player_bubbles.h"
#include "core/ad_service.h"
#include "core/audio_manager.h"
#include "core/constant.h"
#include "core/counters.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/services.h"
#include "shell/menu/menu_services.h"
#include "core/settings_store_manager.h"
#include "core/toast_service.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/render/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "shell/level/health_system.h"
#include "shell/level/play_panel.h"
#include "shell/level/streak_bonus_system.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace Shell {

namespace {
using BD = Common::Global::BattleData;

Battle::Battle* CurrentBattle() { return Common::Global::Object::battle.Get(); }
int PlayedMode() {
    Battle::Battle* battle = CurrentBattle();
    return battle ? battle->levelData.mode : BD::GameMode;
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
void NoAdToast(engine::Component& at) {
    Common::Services::Get<Common::IToastService>().ShowTip(
        "The Ad is loading. Please try again later.",
        engine::Ref<engine::GameObject>(at.GetGameObject().Parent()));
}
bool LivesLeft() {
    if (UI::Item::HealthSystem::Instance().Health() > 0) return true;
    UI::Panel::OpenHealthPanel();
    return false;
}
std::string Coins() { return std::to_string(Common::Global::Config::save.coin); }
}  // namespace

void LeaveBattleForHome() {
    BD::isWowchallenge = false;
    BD::isPenguinComeHome = false;
    Common::Util::LoadMain(true);
}

// ---- pause ----

void LevelPausePanel::BindLook() {
    using engine::ui::Bind;
    Common::BindButton(HomeButton, *this, "Popup/Home", [this] { Home(); });
    Common::BindButton(RetryButton, *this, "Popup/Retry", [this] { Retry(); });
    Common::BindButton(GuideButton, *this, "Popup/Guide", [] {
        if (GuidePanel* guide = Common::PanelManager::Instance().Obtain<GuidePanel>()) {
            guide->GetTransform().SetAsLastSibling();
            guide->Show();
        }
    });
    Common::BindButton(ResumeButton, *this, "Popup/Resume", [this] { Hide(); });
    Common::BindButton(CloseButton, *this, "Popup/Close", [this] { Hide(); });
    Common::BindButton(MusicButton, *this, "Popup/Music", [this] { BgmController(); });
    Common::BindButton(SoundButton, *this, "Popup/Sound", [this] { SoundController(); });
    Bind(StopBgmImage, *this, "Popup/Music/Off");
    Bind(StopsoundImage, *this, "Popup/Sound/Off");
}

void LevelPausePanel::Init() {
    isHaveBgm = Common::MusicSwitch();
    isHaveSound = Common::SoundSwitch();
    SetActive(StopBgmImage, !isHaveBgm);
    SetActive(StopsoundImage, !isHaveSound);
    GetTransform().SetAsLastSibling();
    Show();
}

void LevelPausePanel::Home() {
    UI::Item::HealthSystem::Instance().AddHealth(-1);
    platform::Analytics::LogEvent("Level_Fail", {{"level_id", BD::levelId}});
    LeaveBattleForHome();
}

void LevelPausePanel::Retry() {
    if (!LivesLeft()) return;
    UI::Item::HealthSystem::Instance().AddHealth(-1);
    BD::GameMode = PlayedMode();
    platform::Analytics::LogEvent("Level_Retry", {{"level_id", BD::levelId}});
    Common::Util::LoadBattle(true);
}

void LevelPausePanel::BgmController() {
    Common::SetMusicSwitch(!Common::MusicSwitch());
    isHaveBgm = Common::MusicSwitch();
    SetActive(StopBgmImage, !isHaveBgm);
}

void LevelPausePanel::SoundController() {
    // The click is heard when switching off only.
    Battle::PlaySound(Common::MusicName::Button);
    Common::SetSoundSwitch(!Common::SoundSwitch());
    isHaveSound = Common::SoundSwitch();
    SetActive(StopsoundImage, !isHaveSound);
}

void GuidePanel::BindLook() { Common::BindButton(closeButton, *this, "Popup/Close", [this] { Hide(); }); }

// ---- continue ----

void ContinuePanel::BindLook() {
    using engine::ui::Bind;
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(costText, *this, "Popup/PlayOn/Cost");
    Common::BindButton(playOnCoinsBtn, *this, "Popup/PlayOn", [this] { PlayOnCoins(); });
    Common::BindButton(continueBtn, *this, "Popup/Ad", [this] { PlayOnAd(); });
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Close(); });
}

void ContinuePanel::Init() {
    ++openCount;
    SetText(coinText, Coins());
    SetText(costText, std::to_string(Cost()));
    const bool affordable = Common::Global::Config::save.coin >= Cost();
    if (engine::Button* b = playOnCoinsBtn.Get()) b->SetInteractable(affordable);
    if (!affordable) platform::Analytics::LogEvent("Bankrupt");
    GetTransform().SetAsLastSibling();
    Show();
}

void ContinuePanel::PlayOnCoins() {
    Common::Save& save = Common::Global::Config::save;
    if (save.coin < Cost()) return;
    save.coin -= Cost();
    save.WriteData();
    SetText(coinText, Coins());
    if (Battle::Battle* battle = CurrentBattle(); battle && battle->playerBubbles.Live())
        battle->playerBubbles->AddPlayerBubbles(5);
    TrackLevelContinue();
    Hide();
}

void ContinuePanel::PlayOnAd() {
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) {
        NoAdToast(*this);
        return;
    }
    engine::Ref<ContinuePanel> self = this;
    ads.ShowRewardAds(Common::AdRewardType::AddBubble, [self] {
        ContinuePanel* panel = self.Get();
        if (!panel || !panel->IsShown()) return;
        if (Battle::Battle* battle = CurrentBattle(); battle && battle->playerBubbles.Live())
            battle->playerBubbles->AddPlayerBubbles(3);
        TrackLevelContinue();
        panel->Hide();
    });
}

void ContinuePanel::TrackLevelContinue() {
    Common::Services::Get<Battle::ILevelTracking>().TrackLevelStart(BD::levelId);
    engine::Log::Info("[OPPO Analytics] Level continue (start) tracked: Level " + std::to_string(BD::levelId));
}

void ContinuePanel::Close() {
    switch (PlayedMode()) {
        case 4:
            BD::GameMode = 4;
            Common::EventCenter::Broadcast(Common::EventType::LevelRetry);
            break;
        case 3:
            UI::Item::HealthSystem::Instance().AddHealth(-1);
            Common::Global::ResetBattleResult();
            LeaveBattleForHome();
            break;
        default: Common::EventCenter::Broadcast(Common::EventType::LevelRetry); break;
    }
}

// ---- retry ----

void RetryPanel::BindLook() {
    using engine::ui::Bind;
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(levelText, *this, "Popup/Title");
    Common::BindButton(retryBtn, *this, "Popup/Buttons/Retry", [this] { OnRetry(); });
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { OnClose(); });
    shootingPropContant = BindBoosterSlots(*this);
    Common::EventCenter::AddEventListener<int>(Common::EventType::UpdateCoin, *this,
                                               [this](const int& coins) { SetText(coinText, std::to_string(coins)); });
}

void RetryPanel::Init() {
    SetText(coinText, Coins());
    leveId = BD::levelId;
    SetText(levelText, BD::isWowchallenge ? engine::Localization::Get("Wow Challenge")
                                          : engine::Localization::Get("Level", {std::to_string(leveId)}));
    GetTransform().SetAsLastSibling();
    Show();
    ShowBoosterSlots(shootingPropContant, leveId);
    Battle::Battle* battle = CurrentBattle();
    const int left = battle && battle->board.Live() ? battle->board->GetBubbleCount() : 0;
    platform::Analytics::LogEvent("Level_Fail", {{"level_id", leveId}, {"remaining_bubbles", left}});
}

void RetryPanel::OnRetry() {
    if (!LivesLeft()) return;
    ApplyBoosters(SelectedBoosters(shootingPropContant), StartKind::Start,
                  Common::StreakBonusSystem::Instance().StreakCount());
    Common::Util::LoadBattle(true);
}

void RetryPanel::OnClose() {
    Common::Global::ResetBattleResult();
    Shell::IEventProgress& events = Common::Services::Get<Shell::IEventProgress>();
    if (BD::isWowchallenge) {
        events.OnWowGiveUp();
        LeaveBattleForHome();
    } else if (BD::isPenguinComeHome) {
        BD::isPenguinComeHome = false;
        events.OnRaceGiveUp();
        Hide();
        Common::EventCenter::Broadcast(Common::EventType::LevelFailed);
    } else {
        LeaveBattleForHome();
    }
}

// ---- win ----

void WinPanel::BindLook() {
    using engine::ui::Bind;
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(levelText, *this, "Popup/Title");
    Bind(scoresText, *this, "Popup/Score");
    Bind(addCoinCount, *this, "Popup/Reward/Text");
    stars.resize(3);
    for (int i = 0; i < 3; ++i) Bind(stars[i], *this, "Popup/Stars/Star" + std::to_string(i));
    Common::BindButton(claimBtn, *this, "Popup/Buttons/Claim", [this] { Claim(); });
    Common::BindButton(doubleBtn, *this, "Popup/Buttons/Double", [this] { DoubleClaim(); });
    if (engine::ui::LookValues* values = GetGameObject().GetComponent<engine::ui::LookValues>())
        starTime = values->Number("starTime", starTime);
}

void WinPanel::Init(const ::WinPanel::LevelWinResult& result) {
    starCount = std::clamp(result.starCount, 0, 3);
    scores = std::max(0, result.scores);
    leveId = BD::levelId;
    paid = false;
    elapsed_ = 0.f;
    jumpIn_ = -1.f;
    adWait_ = -1.f;
    buttonsIn_ = false;
    buttonsAt_ = starTime * static_cast<float>(starCount) + 0.5f;
    SetText(coinText, Coins());
    SetText(levelText, engine::Localization::Get("Level", {std::to_string(leveId)}));
    SetText(scoresText, "0");
    SetText(addCoinCount, "0");
    for (auto& s : stars)
        if (engine::ui::Image* img = s.Get()) img->SetSprite("star_empty");
    Battle::PlaySound(Common::MusicName::ScoreUpdate);
    for (engine::Button* b : {claimBtn.Get(), doubleBtn.Get()})
        if (b) b->GetGameObject().SetActive(false);
    if (BD::isWowchallenge) {
        BD::isWowchallenge = false;
        Common::Services::Get<Shell::IEventProgress>().OnWowLevelWon();
        SetText(levelText, engine::Localization::Get("Wow Challenge"));
    } else if (BD::isPenguinComeHome) {
        Common::Services::Get<Shell::IEventProgress>().OnRaceLevelWon();
    }
    GetTransform().SetAsLastSibling();
    Show();
}

void WinPanel::Update() {
    const float dt = engine::Time::UnscaledDeltaTime();
    if (!buttonsIn_) {
        const int before = static_cast<int>(elapsed_ / starTime);
        elapsed_ += dt;
        const float done = std::min(1.f, elapsed_ / std::max(0.01f, buttonsAt_ - 0.5f));
        SetText(scoresText, std::to_string(static_cast<int>(static_cast<float>(scores) * done)));
        const int reached = std::min(3, static_cast<int>(elapsed_ / starTime));
        for (int k = before; k < reached; ++k) {
            static constexpr Common::MusicName kSounds[] = {Common::MusicName::GameStar1, Common::MusicName::GameStar2,
                                                            Common::MusicName::GameStar3};
            Battle::PlaySound(kSounds[k]);
        }
        const int filled = std::min(starCount, reached);
        for (int k = 0; k < 3; ++k)
            if (engine::ui::Image* img = stars[k].Get()) img->SetSprite(k < filled ? "star" : "star_empty");
        SetText(addCoinCount, std::to_string(filled * addCount));
        if (elapsed_ >= buttonsAt_) ButtonAmi();
    }
    if (adWait_ >= 0.f && !paid) {
        // Game time stands still while an ad plays: a second of it without the payment
        // means the ad was closed unpaid.
        adWait_ += engine::Time::DeltaTime();
        if (adWait_ > 1.f) {
            adWait_ = -1.f;
            SetButtons(true);
        }
    }
    if (jumpIn_ >= 0.f) {
        jumpIn_ -= dt;
        if (jumpIn_ < 0.f) JumpScene();
    }
}

void WinPanel::ButtonAmi() {
    buttonsIn_ = true;
    SetText(scoresText, std::to_string(scores));
    SetText(addCoinCount, std::to_string(starCount * addCount));
    for (engine::Button* b : {claimBtn.Get(), doubleBtn.Get()})
        if (b) b->GetGameObject().SetActive(true);
    SetButtons(true);
    if (Common::Global::BattleResult::isPlayAmi) Common::StreakBonusSystem::Instance().AddStreakCount(1);
}

void WinPanel::SetButtons(bool usable) {
    for (engine::Button* b : {claimBtn.Get(), doubleBtn.Get()})
        if (b) b->SetInteractable(usable && !paid);
}

bool WinPanel::ButtonsUsable() const {
    const engine::Button* b = claimBtn.Get();
    return buttonsIn_ && b && b->IsInteractable();
}

void WinPanel::Claim() {
    if (paid) return;
    Battle::PlaySound(Common::MusicName::GetGold);
    Pay(starCount * addCount);
}

void WinPanel::DoubleClaim() {
    if (paid) return;
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) {
        NoAdToast(*this);
        return;
    }
    SetButtons(false);
    adWait_ = 0.f;
    engine::Ref<WinPanel> self = this;
    ads.ShowRewardAds(Common::AdRewardType::DoubleReward, [self] {
        WinPanel* panel = self.Get();
        if (!panel || panel->paid) return;
        Battle::PlaySound(Common::MusicName::GetGold);
        panel->Pay(2 * panel->starCount * addCount);
    });
}

void WinPanel::Pay(int coins) {
    if (paid) return;
    paid = true;
    adWait_ = -1.f;
    SetButtons(false);
    Common::Save& save = Common::Global::Config::save;
    Common::AddTo(save.coin, coins);
    save.WriteData();
    SetText(coinText, Coins());
    jumpIn_ = 0.8f;
}

void WinPanel::JumpScene() {
    Common::Global::BattleResult::starCount = starCount;
    Common::Util::LoadMain(true);
}

// ---- special victory ----

void SpecialVictoryPanel::BindLook() {
    using engine::ui::Bind;
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(rewardNum, *this, "Popup/Reward/Text");
    Bind(rewardIcon, *this, "Popup/Reward/Icon");
    Bind(coinsIcon, *this, "Popup/Reward/Coin");
    Bind(dropsIcon, *this, "Popup/Reward/Drop");
    Common::BindButton(claim, *this, "Popup/Claim", [] { LeaveBattleForHome(); });
}

void SpecialVictoryPanel::Init(const int& mode) {
    const bool coins = mode == 3;
    if (coins) {
        Common::Global::BattleResult::isChallenge = true;
    } else {
        Common::Global::Misc::isPlantLevel = true;
        Common::Global::Misc::playPlantAnim = true;
    }
    SetActive(coinsIcon, coins);
    SetActive(dropsIcon, !coins);
    SetText(rewardNum, "x" + std::to_string(coins ? Common::Constant::GameRewardConfig::ChallengeModeRewardCount
                                                  : Common::Constant::GameRewardConfig::PlantModeRewardCount));
    if (engine::ui::Image* img = rewardIcon.Get()) img->SetSprite(coins ? "icon_coin" : "icon_drop");
    SetText(coinText, Coins());
    GetTransform().SetAsLastSibling();
    Show();
}

}  // namespace Shell
