/*
 * Runs the panels that open over a battle: pause, guide, continue, retry, win and special victory.
 * BindLook ties nodes and buttons to fields; Init, where a panel has one here, refreshes them from
 * the globals and shows the panel. The handlers then change the save, the lives or the globals
 * before they hide the panel, broadcast an event or switch scene. The win panel is a chain: Show,
 * AmiShow and ButtonAmi follow by delayed calls, then a claim leads to Pay and JumpScene. The
 * panels share the save's coins, the event flags in BattleData and the BattleResult globals.
 */
#include "shell/level/battle_panels.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubbles/prefab_map.h"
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
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/object/templates.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "shell/level/health_system.h"
#include "shell/level/play_panel.h"
#include "shell/level/pop_in.h"
#include "shell/level/streak_bonus_system.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace Shell {

namespace {
using BD = Common::Global::BattleData;

Battle::Battle* CurrentBattle() { return Common::Global::Object::battle.Get(); }
// The live battle's level data comes before the global mode, which is used only when no battle
// exists.
Common::GameMode PlayedMode() {
    Battle::Battle* battle = CurrentBattle();
    return battle ? battle->levelData.mode : BD::GameMode;
}
// Has a side effect: with no lives left it opens the health panel, so callers just return on
// false.
bool LivesLeft() {
    if (UI::Item::HealthSystem::Instance().Health() > 0) return true;
    UI::Panel::OpenHealthPanel();
    return false;
}
std::string Coins() { return std::to_string(Common::Global::Config::save.coin); }
}  // namespace

// Both event flags are cleared before the scene loads, so the next level is not taken for an event
// level. Code that needs the flags must read them before calling this.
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
        // The pause panel makes itself the last sibling, and later siblings draw on top, so the
        // guide has to move behind it in the order to be seen.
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
    // These four pop in on each Show; the close, music and sound buttons take no part.
    btnList = {HomeButton, RetryButton, GuideButton, ResumeButton};
}

// Reads both switches again on every opening, as they may have changed since the last one. The
// "Off" images show the opposite of the switch.
void LevelPausePanel::Init() {
    isHaveBgm = Common::MusicSwitch();
    isHaveSound = Common::SoundSwitch();
    engine::SetActive(StopBgmImage, !isHaveBgm);
    engine::SetActive(StopsoundImage, !isHaveSound);
    GetTransform().SetAsLastSibling();
    Show();
}

void LevelPausePanel::Show() {
    Common::PanelOf<void>::Show();
    PopInButtons(*this, btnList);
}

// Leaving from the pause menu costs a life and is logged as a failed level. Unlike Retry it needs
// no life left.
void LevelPausePanel::Home() {
    UI::Item::HealthSystem::Instance().AddHealth(-1);
    platform::Analytics::LogEvent("Level_Fail", {{"level_id", BD::levelId}});
    LeaveBattleForHome();
}

void LevelPausePanel::Retry() {
    // The check comes before the life is taken. With one life left the retry goes ahead and uses
    // it; the next attempt opens the health panel instead.
    if (!LivesLeft()) return;
    UI::Item::HealthSystem::Instance().AddHealth(-1);
    // The mode is copied from the running battle to the global, so the reloaded battle keeps it.
    BD::GameMode = PlayedMode();
    platform::Analytics::LogEvent("Level_Retry", {{"level_id", BD::levelId}});
    Common::Util::LoadBattle(true);
}

void LevelPausePanel::BgmController() {
    // As with the sound switch, the click is heard when switching off only.
    Battle::PlaySound(Common::MusicName::Button);
    Common::SetMusicSwitch(!Common::MusicSwitch());
    // The field is read back from the setting instead of being flipped by itself, so the icon
    // cannot drift from the setting.
    isHaveBgm = Common::MusicSwitch();
    engine::SetActive(StopBgmImage, !isHaveBgm);
}

void LevelPausePanel::SoundController() {
    // The click is heard when switching off only.
    Battle::PlaySound(Common::MusicName::Button);
    Common::SetSoundSwitch(!Common::SoundSwitch());
    isHaveSound = Common::SoundSwitch();
    engine::SetActive(StopsoundImage, !isHaveSound);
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
    // Counted before the price is first asked for below; keep this order if Cost() depends on the
    // count.
    ++openCount;
    engine::SetText(coinText, Coins());
    engine::SetText(costText, std::to_string(Cost()));
    // Having exactly the price is enough and leaves 0 coins. Otherwise the button is disabled and
    // each such opening logs "Bankrupt".
    const bool affordable = Common::Global::Config::save.coin >= Cost();
    if (engine::Button* b = playOnCoinsBtn.Get()) b->SetInteractable(affordable);
    if (!affordable) platform::Analytics::LogEvent("Bankrupt");
    GetTransform().SetAsLastSibling();
    Show();
}

void ContinuePanel::PlayOnCoins() {
    Common::Save& save = Common::Global::Config::save;
    // Checked again at the click, because the button state dates from Init and the coins may have
    // changed since.
    if (save.coin < Cost()) return;
    save.coin -= Cost();
    // The payment is saved before the five shots are handed out.
    save.WriteData();
    engine::SetText(coinText, Coins());
    if (Battle::Battle* battle = CurrentBattle(); battle && battle->playerBubbles.Live())
        battle->playerBubbles->AddPlayerBubbles(5);
    TrackLevelContinue();
    Hide();
}

void ContinuePanel::PlayOnAd() {
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) return;
    // The reward arrives later, when the panel may be hidden or gone; then no shots are added. The
    // battle is also looked up inside the callback instead of being kept from before the ad.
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
    // Tracking never holds up the shots the player paid for.
    try {
        // A continue is reported with the same call as a level start.
        Common::Services::Get<Battle::ILevelTracking>().TrackLevelStart(BD::levelId);
        engine::Log::Info("[OPPO Analytics] Level continue (start) tracked: Level " + std::to_string(BD::levelId));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[Analytics] Failed to track level continue: ") + e.what());
    }
}

// Declining to continue depends on the mode. The coin mode costs a life and goes home, while the
// others broadcast a retry.
void ContinuePanel::Close() {
    switch (PlayedMode()) {
        case Common::GameMode::CollectDrops:
            // Puts the mode into the global before the broadcast, so its listeners find the drop
            // mode there.
            BD::GameMode = Common::GameMode::CollectDrops;
            Common::EventCenter::Broadcast(Common::EventType::LevelRetry);
            break;
        case Common::GameMode::CollectCoins:
            UI::Item::HealthSystem::Instance().AddHealth(-1);
            // The result is reset before home loads, so nothing of this attempt is carried over.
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
    btnList = {retryBtn};
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { OnClose(); });
    shootingPropContant = BindBoosterSlots(*this);
    // Registered once at binding, this keeps the label current when coins change while the panel
    // is open.
    Common::EventCenter::AddEventListener<int>(Common::EventType::UpdateCoin, *this,
                                               [this](const int& coins) { engine::SetText(coinText, std::to_string(coins)); });
}

void RetryPanel::Init() {
    engine::SetText(coinText, Coins());
    leveId = BD::levelId;
    // An event level shows its name without a number.
    engine::SetText(levelText, BD::isWowchallenge ? engine::Localization::Get("Wow Challenge")
                                          : engine::Localization::Get("Level", {std::to_string(leveId)}));
    GetTransform().SetAsLastSibling();
    Show();
    ShowBoosterSlots(shootingPropContant, leveId);
    Battle::Battle* battle = CurrentBattle();
    // Without a battle or a board the event reports 0 remaining bubbles. Each opening of this
    // panel logs one failure.
    const int left = battle && battle->board.Live() ? battle->board->GetBubbleCount() : 0;
    platform::Analytics::LogEvent("Level_Fail", {{"level_id", leveId}, {"remaining_bubbles", left}});
}

void RetryPanel::Show() {
    Common::PanelOf<void>::Show();
    PopInButtons(*this, btnList);
}

void RetryPanel::OnRetry() {
    if (!LivesLeft()) return;
    // The chosen boosters and the streak are applied before the battle scene loads. No life is
    // taken in this method, unlike the pause panel's Retry.
    ApplyBoosters(SelectedBoosters(shootingPropContant), StartKind::Start,
                  Common::StreakBonusSystem::Instance().StreakCount());
    Common::Util::LoadBattle(true);
}

// Giving up has three outcomes. The Wow challenge tells its service and goes home, the race tells
// its service and broadcasts the failure without leaving, and an ordinary level goes home.
void RetryPanel::OnClose() {
    Common::Global::ResetBattleResult();
    Shell::IEventProgress& events = Common::Services::Get<Shell::IEventProgress>();
    if (BD::isWowchallenge) {
        events.OnWowGiveUp();
        LeaveBattleForHome();
    } else if (BD::isPenguinComeHome) {
        // This branch does not pass through LeaveBattleForHome, so it clears the race flag itself.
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
    for (const char* look : {StarAmi::kCoinLook, StarAmi::kStarFxLook})
        if (!engine::Templates::Has(look)) engine::ui::RegisterLook(look);
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(coin, *this, "Popup/Coins/Icon");
    Bind(levelText, *this, "Popup/Title");
    Bind(scoresText, *this, "Popup/Score");
    Bind(addCoinCount, *this, "Popup/Reward/Text");
    Bind(RewardItem, *this, "Popup/Reward/Icon");
    stars.resize(3);
    // The star animation is added at run time, so its nodes and amounts are handed over below
    // instead of coming from the look.
    StarAmi& ami = GetGameObject().AddComponent<StarAmi>();
    starAmi = &ami;
    // Sized before the loop, because Bind writes into the elements by index. Star 1 binds
    // "Popup/Stars/Star1" and its "/Full" child.
    ami.star.resize(3);
    for (int i = 0; i < 3; ++i) {
        const std::string path = "Popup/Stars/Star" + std::to_string(i);
        Bind(stars[i], *this, path);
        Bind(ami.star[i], *this, path + "/Full");
    }
    Bind(ami.panel, *this, "Popup");
    ami.addCoinCount = addCoinCount;
    ami.coinCenterPos = RewardItem;
    ami.addCount = addCount;
    // The look may override coinAdd; without a value the component keeps its own. ButtonsAfter
    // uses it as well, so the buttons follow the changed timing.
    if (engine::ui::LookValues* values = GetGameObject().GetComponent<engine::ui::LookValues>())
        ami.coinAdd = values->Number("coinAdd", ami.coinAdd);
    Common::BindButton(claimBtn, *this, "Popup/Buttons/Claim", [this] { Claim(); });
    Common::BindButton(doubleBtn, *this, "Popup/Buttons/Double", [this] { DoubleClaim(); });
    btnList = {claimBtn, doubleBtn};
    btnTarget.resize(2);
    Bind(btnTarget[0], *this, "Popup/Buttons/ClaimTarget");
    Bind(btnTarget[1], *this, "Popup/Buttons/DoubleTarget");
}

// Prepares the panel for a new win; the same panel can be opened again, so the state of the last
// payment is undone first. Out-of-range results are limited: 5 stars become 3 and a score of -200
// becomes 0.
void WinPanel::Init(const ::WinPanel::LevelWinResult& result) {
    starCount = std::clamp(result.starCount, 0, 3);
    scores = std::max(0, result.scores);
    if (StarAmi* ami = starAmi.Get()) {
        ami->Reset();
        // Set after Reset, so it holds whatever Reset clears.
        ami->starCount = starCount;
    }
    leveId = BD::levelId;
    paid = false;
    adWait_ = -1.f;
    buttonsIn_ = false;
    // Stops a delayed step left over from an earlier opening, which would otherwise act on the new
    // result.
    pending_.Kill();
    engine::SetText(coinText, Coins());
    engine::SetText(levelText, engine::Localization::Get("Level", {std::to_string(leveId)}));
    engine::SetText(addCoinCount, "0");
    engine::SetText(scoresText, "0");
    Battle::PlaySound(Common::MusicName::ScoreUpdate);
    if (engine::Text* score = scoresText.Get()) {
        const StarAmi* ami = starAmi.Get();
        // The score's count-up is stretched with the stars: without a StarAmi the factor is 1, so
        // three stars give 3 and no stars give 0.
        const float perStar = ami ? ami->starAmp + ami->starReduce : 1.f;
        SceneAmi().TextAmi(*score, scores, perStar * static_cast<float>(starCount), {});
    }
    std::vector<engine::Button*> buttons{claimBtn.Get(), doubleBtn.Get()};
    SceneAmi().ButtonHide(buttons);
    if (BD::isWowchallenge) {
        // The flag is cleared here, before the service hears of the win, and the level title set
        // above is replaced. The race branch leaves its flag set.
        BD::isWowchallenge = false;
        Common::Services::Get<Shell::IEventProgress>().OnWowLevelWon();
        engine::SetText(levelText, engine::Localization::Get("Wow Challenge"));
    } else if (BD::isPenguinComeHome) {
        Common::Services::Get<Shell::IEventProgress>().OnRaceLevelWon();
    }
    BtnAddEvent();
    GetTransform().SetAsLastSibling();
    Show();
}

void WinPanel::BtnAddEvent() {
    // The listeners are wired once when the look binds; here both buttons start unusable.
    SetButtons(false);
}

void WinPanel::Show() {
    Common::PanelOf<::WinPanel::LevelWinResult>::Show();
    engine::Ref<WinPanel> self(this);
    pending_.Kill();
    // A positive Duration takes the place of duration. The link ties the delay to this panel, and
    // the callback does nothing if the panel was hidden meanwhile.
    pending_ = engine::Tween::DelayedCall(
                   Duration > 0.f ? Duration : duration,
                   [self] {
                       if (WinPanel* me = self.Get(); me && me->IsShown()) me->AmiShow();
                   },
                   true)
                   .SetLink(*this);
}

// The buttons wait for the star sequence and a further quarter second: a coinAdd of 0.5 and a
// sequence of 2 seconds give 2.75.
float WinPanel::ButtonsAfter() const {
    const StarAmi* ami = starAmi.Get();
    return ami ? ami->coinAdd + ami->SequenceSeconds() + 0.25f : 0.25f;
}

void WinPanel::AmiShow() {
    if (StarAmi* ami = starAmi.Get()) ami->Show();
    engine::Ref<WinPanel> self(this);
    // When Show's delayed call leads here, pending_ holds that finished call, so it is replaced
    // without a Kill.
    pending_ = engine::Tween::DelayedCall(ButtonsAfter(), [self] {
                   if (WinPanel* me = self.Get(); me && me->IsShown()) me->ButtonAmi();
               }).SetLink(*this);
}

void WinPanel::Update() {
    // A negative adWait_ means no ad is awaited; DoubleClaim sets it to 0, which starts the count
    // here.
    if (adWait_ >= 0.f && !paid) {
        // Game time stands still while an ad plays: a second of it without the payment
        // means the ad was closed unpaid.
        adWait_ += engine::Time::DeltaTime();
        if (adWait_ > 1.f) {
            adWait_ = -1.f;
            SetButtons(true);
        }
    }
}

void WinPanel::ButtonAmi() {
    buttonsIn_ = true;
    // The buttons start moving in while still disabled.
    SetButtons(false);
    std::vector<engine::Button*> buttons{claimBtn.Get(), doubleBtn.Get()};
    std::vector<engine::GameObject*> targets{btnTarget[0].Get(), btnTarget[1].Get()};
    SceneAmi().ButtonAmp(buttons, targets);
    // The streak grows by one when the buttons come in, not when the coins are claimed, and only
    // if the result has its flag set.
    if (Common::Global::BattleResult::isPlayAmi) Common::StreakBonusSystem::Instance().AddStreakCount(1);
}

// Once paid is set no call can enable the buttons again, whatever it passes.
void WinPanel::SetButtons(bool usable) {
    for (engine::Button* b : {claimBtn.Get(), doubleBtn.Get()})
        if (b) b->SetInteractable(usable && !paid);
}

// Checking the claim button is enough for both, because SetButtons treats them alike. buttonsIn_
// excludes the time before they have started to move in.
bool WinPanel::ButtonsUsable() const {
    const engine::Button* b = claimBtn.Get();
    return buttonsIn_ && !paid && b && b->GetGameObject().IsActiveInHierarchy() && b->IsInteractable();
}

void WinPanel::Claim() {
    if (paid) return;
    Battle::PlaySound(Common::MusicName::GetGold);
    // With three stars and an addCount of 10 this pays 30; the double claim pays 60.
    Pay(starCount * addCount);
}

void WinPanel::DoubleClaim() {
    if (paid) return;
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    // Checked before the buttons are disabled, so they keep working when no ad is ready.
    if (!ads.RewardedAdsIsReady()) return;
    SetButtons(false);
    adWait_ = 0.f;
    engine::Ref<WinPanel> self = this;
    ads.ShowRewardAds(Common::AdRewardType::DoubleReward, [self] {
        WinPanel* panel = self.Get();
        // paid is tested again because the reward can come after Update has given the buttons back
        // and the player has used Claim.
        if (!panel || panel->paid) return;
        Battle::PlaySound(Common::MusicName::GetGold);
        panel->Pay(2 * panel->starCount * addCount);
    });
}

// Both claims end here, and paid lets only the first through. It is set before anything else
// happens, and adWait_ is stopped so that Update leaves the buttons alone.
void WinPanel::Pay(int coins) {
    if (paid) return;
    paid = true;
    adWait_ = -1.f;
    SetButtons(false);
    // Either branch adds the coins and saves exactly once; without a reward icon only the coin
    // flight is missing.
    if (engine::GameObject* from = RewardItem.Get()) {
        ButtonCoinAmi(*from, coins);
    } else {
        Common::Save& save = Common::Global::Config::save;
        Common::AddTo(save.coin, coins);
        save.WriteData();
        engine::SetText(coinText, Coins());
    }
    engine::Ref<WinPanel> self(this);
    pending_.Kill();
    // The scene changes half a second after the time set by addCoinbutton, which leaves the coins
    // room to land. Kill first removes any earlier step still waiting.
    pending_ = engine::Tween::DelayedCall(
                   SceneAmi().addCoinbutton + 0.5f,
                   [self] {
                       if (WinPanel* me = self.Get()) me->JumpScene();
                   },
                   true)
                   .SetLink(*this);
}

void WinPanel::ButtonCoinAmi(engine::GameObject& coinStart, int addcount) {
    Common::Save& save = Common::Global::Config::save;
    Common::AddTo(save.coin, addcount);
    // The coins are saved before they fly, so leaving during the animation loses none. Without the
    // label or the target icon, the new total is shown at once.
    save.WriteData();
    engine::Text* label = coinText.Get();
    engine::GameObject* target = coin.Get();
    if (label && target) SceneAmi().ButtonCoinAmi(coinStart, *target, *label, addcount, {});
    else engine::SetText(coinText, Coins());
}

void WinPanel::JumpScene() {
    // Home is loaded last, so the star count is already in the result by then.
    if (const StarAmi* ami = starAmi.Get()) Common::Global::BattleResult::starCount = ami->starCount;
    else Common::Global::BattleResult::starCount = starCount;
    Common::Util::LoadMain(true);
}

// ---- special victory ----

void SpecialVictoryPanel::BindLook() {
    using engine::ui::Bind;
    Bind(coinText, *this, "Popup/Coins/Text");
    Bind(rewardNum, *this, "Popup/Reward/Text");
    Bind(rewardIcon, *this, "Popup/Reward/Icon");
    Bind(banner, *this, "Popup/Banner");
    Bind(coinsIcon, *this, "Popup/Reward/Coin");
    Bind(dropsIcon, *this, "Popup/Reward/Drop");
    // Claiming only leaves the battle; it adds no coins here.
    Common::BindButton(claim, *this, "Popup/Claim", [] { LeaveBattleForHome(); });
}

// Mode 3 is the coin challenge and any other value is treated as the drop mode. The flags record
// which kind was won; the reward count is only displayed, as nothing here changes the save.
void SpecialVictoryPanel::Init(const int& mode) {
    const bool coins = mode == 3;
    if (coins) {
        Common::Global::BattleResult::isChallenge = true;
    } else {
        Common::Global::Misc::isPlantLevel = true;
        Common::Global::Misc::playPlantAnim = true;
    }
    engine::SetActive(coinsIcon, coins);
    engine::SetActive(dropsIcon, !coins);
    engine::SetText(rewardNum, "x" + std::to_string(coins ? Common::Constant::GameRewardConfig::ChallengeModeRewardCount
                                                  : Common::Constant::GameRewardConfig::PlantModeRewardCount));
    const Battle::PrefabMap* map = Battle::PrefabMap::Current();
    // Without a prefab map an empty icon map stands in, so the lookup below needs no null check.
    const Battle::PrefabMap::GameModeIconMap icons = map ? map->gameModeIconMap : Battle::PrefabMap::GameModeIconMap{};
    engine::ui::Image* icon = rewardIcon.Get();
    if (icon) icon->SetSprite(icons.GetSpriteByMode(mode));
    // The banner widens, then the reward grows in, then the claim button.
    engine::Sequence seq = engine::Sequence::Create();
    if (engine::GameObject* b = banner.Get()) {
        engine::Transform& t = b->GetTransform();
        // The starting scale is set at once, so the banner is narrow from the first frame. The
        // three steps take 0.2, 0.3 and 0.2 seconds, 0.7 in all; a missing node just drops its
        // step.
        t.SetLocalScale({0.3f, t.LocalScale().y, t.LocalScale().z});
        seq.Append(engine::TweenScaleX(t, 1.f, 0.2f).SetEase(engine::Ease::OutBack));
    }
    // Scales the icon's parent, so the icon, the coin or drop and the count grow together.
    if (engine::GameObject* reward = icon ? icon->GetGameObject().Parent() : nullptr) {
        engine::Transform& t = reward->GetTransform();
        t.SetLocalScale({0.f, 0.f, 0.f});
        seq.Append(engine::TweenScale(t, 1.f, 0.3f).SetEase(engine::Ease::OutBack));
    }
    if (engine::Button* c = claim.Get()) {
        engine::Transform& t = c->GetTransform();
        t.SetLocalScale({0.f, 0.f, 0.f});
        seq.Append(engine::TweenScale(t, 1.f, 0.2f).SetEase(engine::Ease::OutBack));
    }
    // Ties the sequence to the panel, so it does not go on with nodes that are gone.
    seq.SetLink(*this);
    engine::SetText(coinText, Coins());
    GetTransform().SetAsLastSibling();
    Show();
}

}  // namespace Shell
