/*
 * Turns a level id into a ready start panel and, on a button press, into a loaded battle. Init
 * fills the texts, stars and booster slots and hides the start buttons; Update counts the pop-in
 * time down and brings in the buttons that suit the level. StartLevel then checks lives and the
 * level file, writes the choice into the shared BattleData and loads the battle.
 * BattleData::GameMode is read by both Init and StartLevel, so it has to be set before Init, and
 * Hide puts it back to Normal.
 */
#include "shell/level/play_panel.h"

#include <algorithm>

#include "battle/battle.h"
#include "core/ad_service.h"
#include "core/constant.h"
#include "core/global.h"
#include "core/level_config_table.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "core/toast_service.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/render/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "shell/level/health_system.h"
#include "shell/level/pop_in.h"
#include "shell/level/streak_bonus_system.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace Shell {

namespace {
// The tip is attached to the parent of the component's object, not to the object itself.
void Toast(const std::string& key, engine::Component& at) {
    Common::Services::Get<Common::IToastService>().ShowTip(engine::Localization::Get(key),
                                                           engine::Ref<engine::GameObject>(at.GetGameObject().Parent()));
}
}  // namespace

// Ids outside the range move to the nearest end, so 0 becomes 1 and anything above MaxLevel
// becomes MaxLevel.
int ClampLevelId(int levelId) { return std::clamp(levelId, 1, Common::Constant::GamePlayConfig::MaxLevel); }

void SetEventFlagsForStart(int levelId) {
    using BD = Common::Global::BattleData;
    // A race end that was never stored reads as MinValue, which lies before now, so no race counts
    // as running.
    const engine::DateTime raceEnd =
        Common::SettingsStoreManager::GetDate("PenguinComeHomeEndTime", engine::DateTime::MinValue());
    // Replaying an older level during the race leaves the flag off, because the id must equal the
    // player's current level.
    BD::isPenguinComeHome = levelId == Common::Util::GetCurrentLevelId() && raceEnd > engine::WallClock::Now();
    BD::isWowchallenge = false;
}

// Answers from the resource path alone and shows nothing itself; StartLevel raises the toast when
// this is false.
bool LevelFileReady(int levelId, Common::GameMode gameMode) {
    return engine::Resources::Exists(Config::LevelConfigTable::LevelPath(levelId, gameMode));
}

std::vector<engine::Ref<BoosterItem>> BindBoosterSlots(engine::Component& panel) {
    std::vector<engine::Ref<BoosterItem>> slots;
    static constexpr AssistType kOrder[] = {AssistType::Laser, AssistType::Rocket, AssistType::AddBall};
    for (int i = 0; i < 3; ++i) {
        engine::Ref<engine::GameObject> node;
        // A look without this slot is skipped, so the returned list can be shorter than three and
        // an index in it need not match the slot number. Later code tells slots apart by
        // assistType.
        if (!engine::ui::Bind(node, panel, "Popup/Boosters/Slot" + std::to_string(i))) continue;
        BoosterItem* slot = node->GetComponent<BoosterItem>();
        // A slot component already on the node keeps its own assistType; kOrder applies just to
        // one attached here.
        if (!slot) {
            slot = &Common::AttachView<BoosterItem>(*node);
            slot->assistType = kOrder[i];
        }
        slots.emplace_back(slot);
    }
    return slots;
}

void ShowBoosterSlots(const std::vector<engine::Ref<BoosterItem>>& slots, int levelId) {
    const int streak = Common::StreakBonusSystem::Instance().StreakCount();
    for (size_t i = 0; i < slots.size(); ++i) {
        BoosterItem* slot = slots[i].Get();
        if (!slot) continue;
        slot->Show(levelId);
        // Get comes after Show so that the streak's preselection lands on top of the state Show
        // leaves for this level.
        if (IsFreeByStreak(slot->assistType, streak)) slot->Get();
    }
}

std::vector<AssistType> SelectedBoosters(const std::vector<engine::Ref<BoosterItem>>& slots) {
    std::vector<AssistType> out;
    for (const auto& ref : slots)
        if (BoosterItem* slot = ref.Get(); slot && slot->isGet) out.push_back(slot->assistType);
    return out;
}

// Star and button vectors are sized before binding because the binds write by index. The three
// start buttons differ in nothing but the StartKind they pass to StartLevel.
void PlayPanel::BindLook() {
    using engine::ui::Bind;
    Bind(levelText, *this, "Popup/Title");
    Bind(description, *this, "Popup/Description");
    Bind(starsContainer, *this, "Popup/Stars");
    Bind(modeIcon, *this, "Popup/ModeIcon");
    star.resize(3);
    for (int i = 0; i < 3; ++i) Bind(star[i], *this, "Popup/Stars/Star" + std::to_string(i));
    btnList.resize(3);
    Bind(btnList[kPlain], *this, "Popup/Buttons/Plain");
    Bind(btnList[kStart], *this, "Popup/Buttons/Start");
    Bind(btnList[kAdStart], *this, "Popup/Buttons/AdStart");
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    Common::WireButton(btnList[kPlain], *this, [this] { StartLevel(StartKind::Plain); });
    Common::WireButton(btnList[kStart], *this, [this] { StartLevel(StartKind::Start); });
    Common::WireButton(btnList[kAdStart], *this, [this] { StartLevel(StartKind::AdStart); });
    shootingPropContant = BindBoosterSlots(*this);
}

void PlayPanel::Init(const int& param) {
    levelId = ClampLevelId(param);
    const Common::GameMode gameMode = Common::Global::BattleData::GameMode;
    int fileMode = static_cast<int>(gameMode);
    // The mode from the level data wins; the requested game mode stands in when the level has no
    // data. Description, icon and star row all follow this one value, and the icon and the star
    // row are never shown together.
    if (auto level = Config::LevelConfigTable::GetLevelData(levelId, gameMode)) fileMode = level->mode;
    engine::SetText(description, Battle::GameModeBanner::GetGameModeDescription(fileMode));
    engine::SetActive(modeIcon, fileMode == 4);
    engine::SetActive(starsContainer, fileMode != 4);
    engine::SetText(levelText, engine::Localization::Get("Level", {std::to_string(levelId)}));
    // Looked up by id: a save brought from elsewhere need not hold every level in order.
    int stars = 0;
    for (const auto& level : Common::Global::Config::save.levelData)
        if (level.levelId == levelId) stars = std::clamp(level.starCount, 0, 3);
    // With two stars earned, images 0 and 1 get the bright sprite and image 2 the dim one. A level
    // absent from the save shows three dim stars.
    for (int i = 0; i < 3; ++i)
        if (engine::ui::Image* img = star[i].Get()) img->SetSprite(i < stars ? starBright : starDim);
    InitShoitingPropBtn();
    // The start buttons come in once the panel has popped in.
    for (const auto& b : btnList)
        engine::SetActive(b, false);
    // A positive Duration on this panel overrides the shared default duration. Setting popIn_ also
    // arms Update, which ignores negative values.
    popIn_ = Duration > 0.f ? Duration : duration;
}

// Runs on unscaled time, so a changed time scale does not alter the wait. popIn_ goes back to -1
// before the buttons come in, which makes this happen once per Init.
void PlayPanel::Update() {
    if (popIn_ < 0.f) return;
    popIn_ -= engine::Time::UnscaledDeltaTime();
    if (popIn_ <= 0.f) {
        popIn_ = -1.f;
        PopButtons(btnList);
        // Runs after PopButtons, which is given the whole list, so that this call has the last
        // word on which buttons are active.
        BtnAddEvent(levelId);
    }
}

void PlayPanel::InitShoitingPropBtn() { ShowBoosterSlots(shootingPropContant, levelId); }

// Levels below the threshold get the plain button alone; from the threshold level itself on, the
// other two replace it.
void PlayPanel::BtnAddEvent(int currentLevel) {
    const bool plain = currentLevel < Common::Constant::GamePlayConfig::OpenAddFiveBubbleBtnLv;
    auto show = [](const engine::Ref<engine::Button>& b, bool on) {
        engine::SetActive(b, on);
    };
    show(btnList[kPlain], plain);
    show(btnList[kStart], !plain);
    show(btnList[kAdStart], !plain);
}

// Disarms the pop-in as well, so a panel hidden early does not bring its buttons in afterwards.
void PlayPanel::Hide() {
    Common::Global::BattleData::GameMode = Common::GameMode::Normal;
    popIn_ = -1.f;
    Common::PanelOf<int>::Hide();
}

void PlayPanel::StartLevel(StartKind kind) {
    using BD = Common::Global::BattleData;
    // Lives are read here but not spent. With none left the lives panel opens over this one, and
    // the player has to press start again.
    if (UI::Item::HealthSystem::Instance().Health() <= 0) {
        UI::Panel::OpenHealthPanel();
        return;
    }
    if (!LevelFileReady(levelId, BD::GameMode)) {
        Toast("LevelMissing", *this);
        return;
    }
    const int streak = Common::StreakBonusSystem::Instance().StreakCount();
    if (kind == StartKind::AdStart) {
        Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
        if (!ads.RewardedAdsIsReady()) return;
        engine::Ref<PlayPanel> self = this;
        // The reward arrives after this call has returned, so the panel is held through a Ref and
        // must still exist and be shown; otherwise no battle is loaded. Nothing is written to
        // BattleData before that point.
        ads.ShowRewardAds(Common::AdRewardType::GetItem, [self] {
            PlayPanel* panel = self.Get();
            if (!panel || !panel->IsShown()) return;
            BD::levelId = panel->levelId;
            // An ad start passes no boosters and a streak of 0, whatever the slots show.
            ApplyBoosters({}, StartKind::AdStart, 0);
            SetEventFlagsForStart(panel->levelId);
            Common::Util::LoadBattle(false);
        });
        return;
    }
    // The level id, boosters and event flags are written before LoadBattle, since they describe
    // the battle about to load.
    BD::levelId = levelId;
    ApplyBoosters(SelectedBoosters(shootingPropContant), kind, streak);
    if (kind == StartKind::Start) platform::Analytics::LogEvent("Level_Start", {{"level_id", levelId}});
    SetEventFlagsForStart(levelId);
    Common::Util::LoadBattle(false);
}

}  // namespace Shell
