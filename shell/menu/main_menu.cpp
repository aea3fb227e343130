/*
 * Builds and runs the main menu: it binds the scene's nodes, adds the bars and the level map, and
 * decides which feature buttons show and what they open. Awake creates the parts and their
 * references; Start then applies the test switches, wires the buttons, runs the daily reset and
 * opens whatever the last battle or a first visit calls for. The state behind this lives in the
 * save, the key-value store and global flags, so several steps depend on running before or after
 * one another. Timed buttons run on a coroutine or a looping tween, each of which replaces its
 * predecessor when restarted.
 */
#include "shell/menu/main_menu.h"

#include <algorithm>
#include <cstdio>

#include "core/ad_service.h"
#include "core/audio_manager.h"
#include "core/banner_strip.h"
#include "core/config_tables.h"
#include "core/constant.h"
#include "core/daily_shop.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "core/toast_service.h"
#include "core/unlock_prop_table.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"
#include "battle/bubbles/prefab_map.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_task/daily_task.h"
#include "features/daily_task/daily_task_manager.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "shell/level/health_system.h"
#include "shell/level/streak_bonus_system.h"
#include "shell/map/level_map.h"
#include "shell/menu/setting_panel.h"
#include "shell/menu/static_ui.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/reward_manager.h"
#include "ui/reward_panel.h"
#include "ui/tip_manager.h"
#include "ui/util.h"

namespace {

using Shell::MenuFeature;
using Store = Common::SettingsStoreManager;

// A feature that reports it could not open leads to the "coming soon" tip, so a click gets an
// answer either way.
void OpenFeature(MenuFeature feature, int param = 0) {
    if (!Common::Services::Get<Shell::IMenuFeatures>().Open(feature, param)) Main::FeatureMissing();
}

// The tip is parented to the menu while one is alive; otherwise the service receives an empty
// reference.
void ShowTip(const std::string& text) {
    engine::Ref<engine::GameObject> parent;
    if (::Main* main = Common::Global::Object::main.Get()) parent = &main->GetGameObject();
    Common::Services::Get<Common::IToastService>().ShowTip(text, parent);
}

// The path of each button in the menu's look, in Main::Button order.
constexpr const char* kButtonPaths[Main::kButtonCount] = {
    "Left/DailyBonusBtn",   "Left/LuckyWheelBtn",      "Left/StageRewardBtn",     "Left/DailyTaskBtn",
    "Left/GetCoinsBtn",     "Bars/Bottom/OpenShopBtn", "Bars/Top/ShopBtn",        "Right/DailyChallengeBtn",
    "Right/WowChallengeBtn", "Right/PenguinComeHomeBtn", "Right/CollectBubblesBtn", "Right/GuardBubblePlanetBtn",
    "Right/PlantBtn",
};

engine::DateTime StoredDate(std::string_view key, engine::DateTime fallback) { return Store::GetDate(key, fallback); }

}  // namespace

// The comparisons mix > and >=: "cur > 3" first shows the daily bonus at level 4 and "cur > 5" the
// stage reward at level 6, the same levels on which InitAbTest guides the player to them. The last
// two buttons depend on events instead of levels, so they answer false here and are switched on by
// Start and InitPlantBtn.
bool Main::ButtonShown(Button button, int cur) {
    switch (button) {
        case Button::DailyBonus: return cur > 3;
        case Button::LuckyWheel: return cur >= LuckyWheelOpenLv;
        case Button::StageReward: return cur > 5;
        case Button::DailyTask: return cur >= DailyTaskOpenLv;
        case Button::GetCoins: return cur >= DailyCoinsOpenLv;
        case Button::OpenShop:
        case Button::Shop: return true;
        case Button::DailyChallenge: return cur >= DailyChallengeOpenLv;
        case Button::WowChallenge: return cur >= WowChallengeOpenLv;
        case Button::PenguinComeHome: return cur >= PenguinComeHomeOpenLv;
        case Button::CollectBubbles: return cur >= CollectBubblesOpenLv;
        case Button::GuardBubblePlanet:
        case Button::Plant: return false;
    }
    return false;
}

// Replaces the opening levels that ButtonShown, InitAbTest and ResetDailyData compare against, so
// it has to run before them. A switch of 0 or less keeps the defaults.
void Main::ApplyAbTest(int abTestSwitch) {
    if (abTestSwitch <= 0) return;
    DailyTaskOpenLv = 15;
    LuckyWheelOpenLv = 8;
    DailyCoinsOpenLv = 12;
    // Index 19 is written below, so the list needs at least 20 rows; a shorter or absent table is
    // left as it is.
    if (auto& table = Common::Global::Config::unlockPropTable; table && table->propList.size() > 19) {
        table->propList[18].levelId = 11;
        table->propList[19].levelId = 14;
    }
}

// Returns null before Awake has filled the list and for a button whose node was not bound, so
// callers check the result.
engine::Button* Main::ButtonOf(Button b) const {
    const size_t i = static_cast<size_t>(b);
    return i < buttons.size() ? buttons[i].Get() : nullptr;
}

void Main::FeatureMissing() { ShowTip(engine::Localization::Get("FeatureComingSoon")); }

// Negative input counts as 0, and the minutes wrap at 100 to keep two digits: 125 gives "02:05",
// 5999 gives "99:59" and 6000 gives "00:00".
std::string Main::MinutesSeconds(int seconds) {
    seconds = std::max(0, seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 100, seconds % 60);
    return text;
}

// The unit changes just above one minute: 45 seconds give "00m:45s", exactly 60 give "01m:00s" and
// 90 give "00h:01m". A negative remainder, which is also what an event with no stored end date
// produces, gets a fixed text.
std::string Main::EventCountdownText(engine::TimeSpan remaining) {
    char text[24];
    if (remaining.Ticks() < 0) return "7h:0m";
    if (remaining.TotalSeconds() <= 60.0) {
        std::snprintf(text, sizeof text, "%02dm:%02ds", remaining.Minutes(), remaining.Seconds());
    } else {
        std::snprintf(text, sizeof text, "%02dh:%02dm", remaining.Hours(), remaining.Minutes());
    }
    return text;
}

// Configuration is loaded first, and the menu publishes itself before any child part is set up.
// The bars come before the map, because the scroll receives staticUi, and the parts' own Show and
// Init calls wait until all references are in place.
void Main::Awake() {
    Common::Loader::LoadConfig();
    Common::Global::Object::main = this;
    Common::Services::ProvideObject<UI::IMainMenuTargets>(*this);
    using engine::ui::Bind;

    buttons.clear();
    for (const char* path : kButtonPaths) {
        engine::Ref<engine::Button> b;
        Bind(b, *this, path);
        // Pushed even when the node was not found: ButtonOf uses the enum value as an index, so a
        // skipped entry would shift all later buttons onto the wrong feature.
        buttons.push_back(b);
    }
    Bind(getCoinsCountText, *this, "Left/GetCoinsBtn/Count");
    Bind(getCoinsTimerText, *this, "Left/GetCoinsBtn/Timer");
    Bind(dailyChallengeDateText, *this, "Right/DailyChallengeBtn/Date");
    Bind(plantText, *this, "Right/PlantBtn/Label");
    Bind(wowChallengeCountdownText, *this, "Right/WowChallengeBtn/Countdown");
    Bind(penguinComeHomeCountdownText, *this, "Right/PenguinComeHomeBtn/Countdown");
    Bind(mask, *this, "Mask");
    Bind(exitPage, *this, "ExitPage");
    Bind(exitPageButton, *this, "ExitPage/Popup/Quit");
    Bind(exitPageCancel, *this, "ExitPage/Popup/Cancel");
    engine::SetActive(exitPage, false);

    // The bars.
    engine::Ref<engine::GameObject> bars;
    if (Bind(bars, *this, "Bars")) {
        StaticUI& ui = bars->AddComponent<StaticUI>();
        engine::Ref<engine::GameObject> topBar, bottomBar;
        Bind(topBar, *bars, "Top");
        Bind(bottomBar, *bars, "Bottom");
        if (topBar) ui.upObj.push_back(topBar);
        if (bottomBar) {
            ui.downObj.push_back(bottomBar);
            Common::KeepClear(bottomBar.Get());
        }
        ui.top = topBar;
        Bind(ui.coinObj, *bars, "Top/Coins");
        Bind(ui.coinText, *bars, "Top/Coins/Text");
        Bind(ui.levelText, *bars, "Top/LevelBtn/Text");
        Bind(ui.levelBtn, *bars, "Top/LevelBtn");
        Bind(ui.settingBtn, *bars, "Top/SettingBtn");
        Bind(ui.loginBtn, *bars, "Bottom/LoginBtn");
        Bind(ui.loginOutBtn, *bars, "Bottom/LoginOutBtn");
        Bind(ui.gardenBtn, *bars, "Bottom/GardenBtn");
        engine::Ref<engine::GameObject> lives;
        if (Bind(lives, *bars, "Top/Lives")) {
            UI::HealthView& view = lives->AddComponent<UI::HealthView>();
            Bind(view.healthText, *lives, "Heart/Count");
            Bind(view.countdown, *lives, "Countdown");
            Bind(view.addBtn, *lives, "Add");
        }
        engine::Ref<engine::GameObject> streak;
        if (Bind(streak, *bars, "Top/Streak")) {
            UI::StreakBonusView& view = streak->AddComponent<UI::StreakBonusView>();
            Bind(view.streakCountText, *streak, "Level");
            Bind(view.countdownText, *streak, "Countdown");
            for (int k = 0; k < 4; ++k) {
                engine::Ref<engine::GameObject> step;
                // A missing step is left out of the view's list, which then holds fewer than four
                // items with no empty entry between them.
                if (!Bind(step, *streak, "Step" + std::to_string(k))) continue;
                UI::StreakBonusItem& item = step->AddComponent<UI::StreakBonusItem>();
                Bind(item.fill, *step, "Fill");
                Bind(item.icon, *step, "Icon");
                view.streakBonusItems.emplace_back(&item);
            }
        }
        Bind(ui.left, *this, "Left");
        Bind(ui.right, *this, "Right");
        staticUi = &ui;
    }

    // The level map.
    engine::Ref<engine::GameObject> map;
    if (Bind(map, *this, "Map")) {
        Shell::LevelScroll& scroll = map->AddComponent<Shell::LevelScroll>();
        // Level 1 sits above the bottom bar.
        scroll.layout.lineOffset = 650.f;
        Bind(scroll.scrollRect, *map, "");
        Bind(scroll.content, *map, "Viewport/Content");
        Bind(scroll.Paths, *map, "Viewport/Content/Paths");
        scroll.staticUi = staticUi;
        levelScroll = &scroll;
        Shell::LevelStateController& state = map->AddComponent<Shell::LevelStateController>();
        state.content = scroll.content;
        Bind(state.starFxParent, *this, "StarFx");
        for (int k = 1; k <= 3; ++k) {
            engine::Ref<engine::GameObject> start;
            Bind(start, *this, "StarFx/Start" + std::to_string(k));
            // An unbound start point still takes its slot, so index 0 stays Start1 and index 2
            // stays Start3.
            state.passStarStart.push_back(start);
        }
        if (engine::Button* planet = ButtonOf(Button::GuardBubblePlanet)) state.guardBubblePlanetBtn = &planet->GetGameObject();
        levelStateController = &state;
    }

    // The bars are shown first, then the scroll is initialised and the state controller last. The
    // controller works on the scroll's content object, assigned above.
    if (StaticUI* ui = staticUi.Get()) ui->Show();
    if (Shell::LevelScroll* scroll = levelScroll.Get()) scroll->Init();
    if (Shell::LevelStateController* state = levelStateController.Get()) state->Init();
}

// The order carries meaning. ApplyAbTest sets the levels before MainBtnInit reads them. InitAbTest
// looks at showPlaypanel and isPlantLevel to hold back the garden guide, so both flags are
// consumed after it. FinishPenguinRace may clear showPlaypanel and so must come before the check
// that opens the level. The battle result is reset at the end, once the race check has read it.
void Main::Start() {
    Common::PanelManager::Instance().Init(GetGameObject());
    ApplyAbTest(Common::Global::abSwitches.abTestSwitch);
    Common::Loader::LoadDefaultConfiguration();
    MainBtnInit();
    ResetDailyData();
    Manager::GuardBubblePlanetManager::Instance().Init();
    // MainBtnInit has just hidden this button, since ButtonShown answers false for it; the event's
    // own state now decides, after the manager's Init.
    if (engine::Button* planet = ButtonOf(Button::GuardBubblePlanet))
        planet->GetGameObject().SetActive(Manager::GuardBubblePlanetManager::Instance().IsActivityOpen());
    UpdateMainBtn();
    InitAbTest();
    GiveFreeGardenItems();
    FinishPenguinRace();
    if (Common::Global::Misc::showPlaypanel) {
        Common::Global::Misc::showPlaypanel = false;
        Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(Common::Util::GetCurrentLevelId());
    }
    if (Common::Global::Misc::isPlantLevel) {
        Common::Services::Get<Shell::IMenuFeatures>().Open(MenuFeature::Plant);
        Common::Global::Misc::isPlantLevel = false;
    }
    Common::Global::ResetBattleResult();
}

void Main::OnDestroy() {
    // Raising the sign makes the daily coins callbacks of a countdown still running return without
    // touching the label or the button.
    ++countdownSign_;
}

void Main::MainBtnInit() {
    const int cur = Common::Global::Config::save.curLevelId;
    // Sets both visibility and click for a plain feature button, skipping one that is not bound.
    // The feature is captured by value because the click comes long after this call has ended.
    auto wire = [&](Button b, MenuFeature feature) {
        engine::Button* button = ButtonOf(b);
        if (!button) return;
        button->GetGameObject().SetActive(ButtonShown(b, cur));
        Common::RewireButton(button, *this, [feature] { OpenFeature(feature); });
    };
    wire(Button::DailyBonus, MenuFeature::DailyBonus);
    wire(Button::LuckyWheel, MenuFeature::LuckyWheel);
    // The first child is the part that turns, one full turn every 4 seconds without end. The child
    // count is checked because GetChild(0) needs at least one child, and the link ties the endless
    // tween to the icon's life.
    if (engine::Button* wheel = ButtonOf(Button::LuckyWheel); wheel && wheel->GetTransform().ChildCount() > 0) {
        engine::Transform& icon = wheel->GetTransform().GetChild(0);
        engine::TweenLocalRotate(icon, {0.f, 0.f, 360.f}, 4.f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart)
            .SetLink(icon.GetGameObject());
    }
    wire(Button::StageReward, MenuFeature::StageRewards);
    wire(Button::DailyTask, MenuFeature::DailyTask);
    // This button does not go through wire: its click depends on the cooldown, which
    // InitDailyCoinsBtn evaluates, so just its visibility is set here.
    if (engine::Button* coins = ButtonOf(Button::GetCoins)) coins->GetGameObject().SetActive(ButtonShown(Button::GetCoins, cur));
    InitDailyCoinsBtn();
    wire(Button::OpenShop, MenuFeature::Shop);
    wire(Button::Shop, MenuFeature::Shop);
    wire(Button::DailyChallenge, MenuFeature::DailyChallenge);
    if (engine::Text* date = dailyChallengeDateText.Get()) {
        const engine::DateTime now = engine::WallClock::Now();
        char text[8];
        std::snprintf(text, sizeof text, "%02d/%02d", now.Month(), now.Day());
        date->SetText(text);
    }
    if (engine::Button* wow = ButtonOf(Button::WowChallenge)) {
        wow->GetGameObject().SetActive(ButtonShown(Button::WowChallenge, cur));
        Common::RewireButton(wow, *this, [] {
            // The end date is read at the click, so the decision fits that moment. With no stored
            // date the fallback lies in the past, so the progress is set to 0 and the challenge
            // opens from its beginning. The progress key has to match the one
            // UpdateWowChallengeBtn gives to EventCountdown.
            const engine::DateTime end = StoredDate("WowChallengeEndTime", engine::DateTime::MinValue());
            if (end < engine::WallClock::Now()) engine::KeyValueStore::SetInt("WowChallengProcess", 0);
            OpenFeature(MenuFeature::WowChallenge, engine::KeyValueStore::GetInt("WowChallengProcess", 0));
        });
    }
    InitWowChallengeBtn();
    if (engine::Button* race = ButtonOf(Button::PenguinComeHome))
        race->GetGameObject().SetActive(ButtonShown(Button::PenguinComeHome, cur));
    InitPenguinComeHomeBtn();
    wire(Button::CollectBubbles, MenuFeature::CollectBubbles);
    if (engine::Button* collect = ButtonOf(Button::CollectBubbles); collect && ButtonShown(Button::CollectBubbles, cur))
        Common::Services::Get<Shell::IMenuButtonViews>().DrawButton(MenuFeature::CollectBubbles, *collect);
    wire(Button::GuardBubblePlanet, MenuFeature::GuardBubblePlanet);
    // Quitting is silent: the sound would be cut off by the quit.
    Common::RewireButton(exitPageButton, *this, [] { engine::Application::Quit(); }, Common::ClickSound::Silent);
    Common::WireButton(exitPageCancel, *this, [this] { ChangeExitPage(false); });
    InitPlantBtn();
}

// Shows the plant button while its event runs. Otherwise, whether through a low level, no active
// configuration, an unusable start date, no matching row or a day outside the window, control
// falls through to the end, where the plant data is reset and the button hidden.
void Main::InitPlantBtn() {
    engine::Button* plant = ButtonOf(Button::Plant);
    const int cur = Common::Global::Config::save.curLevelId;
    const int config = Common::Global::abSwitches.plantConfig;
    if (config > 0 && cur > PlantOpenLv) {
        const int value = Common::Global::abSwitches.plantData;
        // The switch packs the date into one integer: dividing by 10000 gives the year, the next
        // two digits the month and the last two the day. TryCreate yields nothing for an
        // impossible combination, such as a month of 13.
        const std::optional<engine::DateTime> start = engine::DateTime::TryCreate(value / 10000, value / 100 % 100, value % 100);
        const auto& configs = Common::Global::Config::plantConfig.open_config;
        auto found = std::find_if(configs.begin(), configs.end(), [config](const auto& c) { return c.activity == config; });
        const Config::PlantOpenConfigData* open = found == configs.end() ? nullptr : &*found;
        if (start && open) {
            const engine::DateTime end = start->AddDays(open->keep);
            // A last visit before this event's start belongs to an earlier run or never took place
            // (the fallback is the minimum date), so NewPlant goes back to 0. A visit during the
            // current run leaves it alone.
            if (StoredDate("lastPlantLogin", engine::DateTime::MinValue()) < *start) engine::KeyValueStore::SetInt("NewPlant", 0);
            const engine::DateTime today = engine::WallClock::Now().Date();
            // The start day counts and the end day does not: with keep at 7, the event is open on
            // its start day and the six days after it. Comparing whole days keeps the time of day
            // out of it.
            if (*start <= today && today < end) {
                if (plant) {
                    plant->GetGameObject().SetActive(true);
                    engine::TweenScale(plant->GetTransform(), 0.9f, 1.f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*plant);
                    // The plant button opens its panel without a click sound.
                    Common::RewireButton(plant, *this, [] {
                        Store::SetDate("lastPlantLogin", engine::WallClock::Now());
                        OpenFeature(MenuFeature::Plant);
                    }, Common::ClickSound::Silent);
                    const engine::TimeSpan left = end - engine::WallClock::Now();
                    if (engine::Text* label = plantText.Get())
                        label->SetText(std::to_string(left.Days()) + "d " + std::to_string(left.Hours()) + "h");
                }
                // Returns even when no button is bound: leaving this out would run the closing
                // code below and reset the plant data in the middle of the event.
                return;
            }
        } else if (!start) {
            engine::Log::Error("[Main] the plant event's start " + std::to_string(value) + " is not a date; the event stays closed");
        }
    }
    engine::KeyValueStore::SetInt("NewPlant", 0);
    Common::Global::Config::save.ResetPlantData();
    if (plant) plant->GetGameObject().SetActive(false);
}

// Each test compares for equality, so a guide belongs to one level and does not come back on later
// ones. The badge checks keep a guide away when its feature has nothing due, and the daily bonus
// is guided only after its panel has really opened.
void Main::InitAbTest() {
    const int cur = Common::Global::Config::save.curLevelId;
    Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();
    // First-time guides: each points at a feature on the one level where it is new.
    if (cur == 4 && features.BadgeDue(MenuFeature::DailyBonus) && features.Open(MenuFeature::DailyBonus))
        features.Guide(MenuFeature::DailyBonus, ButtonOf(Button::DailyBonus));
    if (cur == 6 && features.BadgeDue(MenuFeature::StageRewards))
        features.Guide(MenuFeature::StageRewards, ButtonOf(Button::StageReward));
    if (cur == LuckyWheelOpenLv && features.BadgeDue(MenuFeature::LuckyWheel))
        features.Guide(MenuFeature::LuckyWheel, ButtonOf(Button::LuckyWheel));
    // Opens on the exact level at which tasks unlock; ResetDailyData covers the levels above it,
    // so the two do not both open the panel on one start.
    if (cur == DailyTaskOpenLv) features.Open(MenuFeature::DailyTask);
    // A first garden visit is guided from the menu, on a start that shows nothing else over it.
    const bool othersNew = cur == 4 || cur == 6 || cur == LuckyWheelOpenLv || cur == DailyTaskOpenLv;
    if (StaticUI* ui = staticUi.Get(); ui && !othersNew && Common::SettingsStoreManager::GetGardenNewbie() == 0 &&
                                       !Common::Global::Misc::showPlaypanel && !Common::Global::Misc::isPlantLevel)
        features.Guide(MenuFeature::Garden, ui->gardenBtn.Get());
}

void Main::GiveFreeGardenItems() {
    // The stored mark makes this a one-time gift: one each of seed 1, seed 2 and fertilizer 1.
    // Later starts find the mark and leave at once.
    if (engine::KeyValueStore::GetInt("sendFreeSeeds", 0) != 0) return;
    Common::Save& save = Common::Global::Config::save;
    for (auto [id, type] : {std::pair{1, Common::BagItemData::kSeed}, std::pair{2, Common::BagItemData::kSeed},
                            std::pair{1, Common::BagItemData::kFertilizer}}) {
        Common::BagItemData item;
        item.id = id;
        item.itemType = type;
        item.number = 1;
        save.AddBagItems(item);
    }
    // Written before the mark, so a crash in between cannot lose the items.
    save.WriteData();
    engine::KeyValueStore::SetInt("sendFreeSeeds", 1);
    engine::KeyValueStore::Save();
}

void Main::FinishPenguinRace() {
    // The keys go only with the prize's claim, so a prize left open at a quit is still due at
    // a later start, when no race level was just played.
    const bool prizeLeft = engine::KeyValueStore::GetInt("PenguinComeHomeProcess", 0) >= 7;
    // Goes on when a race level was just played or when the stored progress has reached 7. A
    // progress of 6 with no race level played therefore ends here.
    if (!Common::Global::BattleData::isPenguinComeHome && !prizeLeft) return;
    // When nothing was paid, the button and the flags stay as they are.
    if (!Common::Services::Get<Shell::IEventProgress>().PayRaceAtMenuStart()) return;
    // The countdown captured the stored end date when it was made, so it is rebuilt to follow what
    // the payout left in the store. Clearing showPlaypanel then stops Start from opening a level
    // on top of the prize.
    InitPenguinComeHomeBtn();
    Common::Global::Misc::showPlaypanel = false;
}

// Acts only on a real change, so repeated calls, as from several back presses, do not restart the
// animation. The popup is the page's first child; a page without children appears at once, without
// the pop-in.
void Main::ChangeExitPage(bool enable) {
    engine::GameObject* page = exitPage.Get();
    if (!page) return;
    const bool shown = page->IsActiveSelf();
    if (enable && !shown) {
        engine::Transform* child = page->GetTransform().ChildCount() > 0 ? &page->GetTransform().GetChild(0) : nullptr;
        if (child) child->SetLocalScale({0.f, 0.f, 1.f});
        // Panels open under the same root after it; the question stands over all of them.
        page->GetTransform().SetAsLastSibling();
        page->SetActive(true);
        // The scale was set to 0 above, and an older tween still running would fight the new one
        // over it. The popup then grows to full size in half a second.
        exitPageTween.Kill();
        if (child) exitPageTween = engine::TweenScale(*child, 1.f, 0.5f).SetLink(*page);
    } else if (!enable && shown) {
        exitPageTween.Kill();
        page->SetActive(false);
    }
}

bool Main::ExitPageShown() const {
    const engine::GameObject* page = exitPage.Get();
    return page && page->IsActiveSelf();
}

void Main::UpdateCoins(int coins) {
    if (StaticUI* ui = staticUi.Get()) ui->UpdateCoinText(coins);
}

void Main::UpdateLevelText(int level) {
    if (StaticUI* ui = staticUi.Get()) ui->UpdateLevelText(level);
}

void Main::OpenSettings() {
    // The panel is filled on each opening, and nothing happens when the manager returns none.
    if (Shell::SettingPanel* panel = Common::PanelManager::Instance().Obtain<Shell::SettingPanel>()) panel->Init();
}

// Null when the bars or their coin label are not bound, so callers have to check.
engine::Text* Main::MainCoinText() {
    StaticUI* ui = staticUi.Get();
    return ui ? ui->coinText.Get() : nullptr;
}

void Main::HighlightCoinObj(engine::GameObject& newParent) {
    if (StaticUI* ui = staticUi.Get()) ui->HighlightCoinObj(newParent);
}

void Main::RestoreHighlightCoinObj() {
    if (StaticUI* ui = staticUi.Get()) ui->RestoreHighlightCoinObj();
}

// ---- Daily reset, badges and timers ----

void Main::ResetDailyData() {
    using Common::Global;
    // Read once, so the moment compared with the last login is the same one stored below. Two
    // separate reads could fall on either side of midnight and skip a reset.
    const engine::DateTime now = engine::WallClock::Now();
    const engine::DateTime last = StoredDate(Store::LoginData, engine::DateTime::MinValue());
    // With no stored login the fallback is the minimum date, so a first run counts as a new day
    // and receives its daily values here.
    newDay_ = !Common::Util::IsOneDay(now, last);
    if (newDay_) {
        engine::KeyValueStore::SetInt(Store::WheelFreeTimes, Global::Config::luckyWheelConfig.freeTimes);
        engine::KeyValueStore::SetInt(Store::WheelTotalTimes, Global::Config::luckyWheelConfig.totalTimes);
        // The same 5 serves as the fallback wherever this count is read, so a missing key and a
        // fresh day look alike.
        engine::KeyValueStore::SetInt(Store::DailyCoinsCount, 5);
        Common::Save& save = Global::Config::save;
        Common::ResetDailyShop(save, Global::Config::nurturingConfigTable);
        save.isClaimDailyTaskReward = false;
        save.WriteData();
        Manager::DailyTaskManager::Instance().ResetTask();
        // Stored last: a crash before this point runs the reset again at the next start.
        Store::SetDate(Store::LoginData, now);
        engine::KeyValueStore::Save();
    }
    // Runs on every start, and after ResetTask on a new day, so the manager and the panel filled
    // next work with the reset tasks.
    Manager::DailyTaskManager::Instance().Init();
    // Filled while hidden too: it stores the saved progress clamped to each target.
    if (UI::DailyTask* tasks = Common::PanelManager::Instance().Obtain<UI::DailyTask>()) tasks->Init();
    if (newDay_) {
        const int cur = Global::Config::save.curLevelId;
        Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();
        // Strictly above the opening level: on that level itself InitAbTest opens the panel. The
        // challenge has no such counterpart there and first opens by itself on a later level.
        if (cur > DailyTaskOpenLv) features.Open(MenuFeature::DailyTask);
        if (cur > DailyChallengeOpenLv) features.Open(MenuFeature::DailyChallenge);
    }
}

void Main::SetBadge(engine::Button* button, bool due) {
    if (!button) return;
    engine::GameObject* dot = engine::ui::FindNode(button->GetGameObject(), "Dot");
    if (!dot) return;
    // UpdateMainBtn can run several times in one menu, so the old pulse is removed and the scale
    // restored first. Otherwise tweens would pile up on the dot, and it could stay at whatever
    // size the last one had reached.
    engine::KillTweens(dot->GetTransform());
    dot->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    dot->SetActive(due);
    if (due) engine::TweenScale(dot->GetTransform(), 0.8f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*dot);
}

// Redraws the badges and the daily coins count from stored state. It has to be called again after
// that state changes, as the ad reward does once it has lowered the count.
void Main::UpdateMainBtn() {
    Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();
    SetBadge(ButtonOf(Button::StageReward), features.BadgeDue(MenuFeature::StageRewards));
    SetBadge(ButtonOf(Button::DailyBonus), features.BadgeDue(MenuFeature::DailyBonus));
    SetBadge(ButtonOf(Button::LuckyWheel), features.BadgeDue(MenuFeature::LuckyWheel));
    SetBadge(ButtonOf(Button::DailyTask), features.BadgeDue(MenuFeature::DailyTask));
    const std::string coinsLeft = std::to_string(engine::KeyValueStore::GetInt(Store::DailyCoinsCount, 5));
    engine::SetText(getCoinsCountText, coinsLeft);
    // Repeats the count in the shop panel so that both places agree; when no such panel is found,
    // only the menu is updated.
    if (auto* shop = dynamic_cast<UI::Panel::ShopPanel*>(Common::PanelManager::Instance().Find(Common::PanelType::ShopPanel)))
        engine::SetText(shop->viewsLeftText, coinsLeft);
    UpdateDailyTaskBtn();
    // The event badges depend on the key's presence and not on its value: they show until an end
    // date has been stored, even if that date has since passed.
    SetBadge(ButtonOf(Button::WowChallenge), !engine::KeyValueStore::HasKey("WowChallengeEndTime"));
    SetBadge(ButtonOf(Button::PenguinComeHome), !engine::KeyValueStore::HasKey("PenguinComeHomeEndTime"));
}

// Shows the first unclaimed task in list order. Claimed tasks before it set the completed look,
// which the unclaimed one then undoes, so that look remains only when the whole list is claimed.
// An empty list changes nothing, and an unclaimed task without a table row ends the update with
// the look reached so far.
void Main::UpdateDailyTaskBtn() {
    engine::Button* button = ButtonOf(Button::DailyTask);
    if (!button) return;
    engine::GameObject& root = button->GetGameObject();
    engine::GameObject* progress = engine::ui::FindNode(root, "Progress");
    engine::GameObject* icon = engine::ui::FindNode(root, "Icon");
    engine::GameObject* completed = engine::ui::FindNode(root, "Icon_Completed");
    auto completedLook = [&] {
        if (progress) progress->SetActive(false);
        if (icon) icon->SetActive(false);
        if (completed) completed->SetActive(true);
    };
    for (Common::DailyTaskInfo& task : Common::Global::Config::save.dailyTaskInfoList) {
        if (task.isClaim) {
            completedLook();
            continue;
        }
        const auto& rows = Common::Global::Config::dailyTaskDataList;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Config::DailyTaskData& r) { return r.id == task.id; });
        if (row == rows.end()) return;
        if (progress) progress->SetActive(true);
        if (icon) icon->SetActive(true);
        if (completed) completed->SetActive(false);
        if (engine::ui::Image* image = icon ? icon->GetComponent<engine::ui::Image>() : nullptr) {
            // There may be no current prefab map; an empty icon map is asked instead, so the
            // lookup needs no second path.
            const Battle::PrefabMap* map = Battle::PrefabMap::Current();
            const Battle::PrefabMap::TaskIconMap icons = map ? map->taskIconMap : Battle::PrefabMap::TaskIconMap{};
            image->SetSprite(icons.GetSpriteByIndex(row->taskType));
        }
        const int target = std::max(0, row->targetNum);
        // The task is a reference into the save's list, so the clamp corrects the stored progress
        // as well as the text: 12 of 10 becomes 10 and shows "10/10". Raising a negative target to
        // 0 beforehand keeps the clamp's bounds in order, which std::clamp requires.
        task.taskProgress = std::clamp(task.taskProgress, 0, target);
        if (engine::GameObject* fill = engine::ui::FindNode(root, "Progress/Fill")) {
            if (auto* rect = fill->GetComponent<engine::RectTransform>()) {
                const float width = rect->Size().x;
                // A target of 0 shows the bar full.
                const float share = target > 0 ? static_cast<float>(task.taskProgress) / static_cast<float>(target) : 1.f;
                // The fill is shifted and not resized: at 3 of 10 with a width of 200 it sits at x
                // = 60. The width is read from the rect, so the code follows the layout.
                rect->SetAnchoredPosition({width * share, 0.f});
            }
        }
        if (engine::GameObject* text = engine::ui::FindNode(root, "Progress/Text"))
            if (auto* t = text->GetComponent<engine::Text>())
                t->SetText(std::to_string(task.taskProgress) + "/" + std::to_string(target));
        // Stops at the first open task; going on would let a later one overwrite the button.
        return;
    }
}

void Main::InitDailyCoinsBtn() {
    engine::Button* button = ButtonOf(Button::GetCoins);
    if (!button) return;
    // The old click goes first, so a repeated call cannot leave two handlers on the button. One of
    // the two paths below then installs the new one.
    button->onClick.RemoveAllListeners();
    // Without a stored claim the fallback is the Unix epoch, far enough back for the cooldown to
    // count as over, so a new player can click at once.
    const engine::DateTime last = StoredDate(Store::DailyCoinsTimeSpan, engine::DateTime::FromUnixSeconds(0));
    if (Common::Util::IsCountdownOver(last, kDailyCoinsCooldown)) {
        Common::WireButton(button, *this, [this] { OnClickGetDailyCoinsBtn(); });
        return;
    }
    StartDailyCoinsCountdown(last, false);
}

// Puts the button into its waiting state: a click shows a tip, the label counts down, and at the
// end both return to the ready state. The flag chooses between the translated tip, used after an
// ad, and the plain text, used at menu start.
void Main::StartDailyCoinsCountdown(engine::DateTime from, bool localisedTip) {
    engine::Button* button = ButtonOf(Button::GetCoins);
    if (!button) return;
    Common::RewireButton(button, *this, [localisedTip] {
        static constexpr const char* kMinting = "Coins are being minted, please try later!";
        ShowTip(localisedTip ? engine::Localization::Get(kMinting) : std::string(kMinting));
    });
    // One countdown per label: a newer start makes the older one stop at its next tick.
    const int sign = ++countdownSign_;
    engine::Ref<Main> self(this);
    StartRoutine(Countdown(
        from, kDailyCoinsCooldown,
        [self, sign](const std::string& text) {
            Main* me = self.Get();
            if (!me || me->countdownSign_ != sign) return;
            engine::SetText(me->getCoinsTimerText, text);
        },
        [self, sign] {
            Main* me = self.Get();
            if (!me || me->countdownSign_ != sign) return;
            // The label changes from remaining time to the number of coins on offer, and the click
            // leads to the ad again.
            engine::SetText(me->getCoinsTimerText, std::to_string(Common::Constant::GamePlayConfig::DailyCoinsNum));
            if (engine::Button* b = me->ButtonOf(Button::GetCoins)) {
                Common::RewireButton(b, *me, [self] {
                    if (Main* m = self.Get()) m->OnClickGetDailyCoinsBtn();
                });
            }
        }));
}

void Main::OnClickGetDailyCoinsBtn() {
    // The count is captured for the reward callback, which stores one less than was seen at the
    // click: 5 becomes 4.
    const int count = engine::KeyValueStore::GetInt(Store::DailyCoinsCount, 5);
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (count > 0 && ads.RewardedAdsIsReady()) {
        engine::Ref<Main> self(this);
        // The menu may be gone when the ad finishes, hence the reference in place of this. Reward,
        // count and cooldown are recorded in any case; only the visible updates depend on the menu
        // still being there.
        ads.ShowRewardAds(Common::AdRewardType::GetMoney, [self, count] {
            Config::RewardData data;
            data.id = 100;
            data.reward1 = static_cast<int>(Common::RewardsPropType::Coin);
            data.number1 = Common::Constant::GamePlayConfig::DailyCoinsNum;
            Common::RewardManager::Instance().Show(Common::RewardType::DailyCoins, data, false);
            engine::KeyValueStore::SetInt(Store::DailyCoinsCount, count - 1);
            const engine::DateTime now = engine::WallClock::Now();
            Store::SetDate(Store::DailyCoinsTimeSpan, now);
            if (Main* me = self.Get()) {
                // The same moment is stored and counted from, so a later start resumes the same
                // cooldown. UpdateMainBtn comes after the count was written and shows the lowered
                // value.
                me->StartDailyCoinsCountdown(now, true);
                me->UpdateMainBtn();
            }
        });
        return;
    }
    // The daily limit is named first: with no views left, the state of the ad does not matter.
    ShowTip(count <= 0 ? "Today has reached the limit. Please come back tomorrow!" : "The Ad is loading. Please try again later.");
}

// Reports the remaining time once per second and then completes; if the time is already over, it
// completes without reporting. Either callback may be empty. A moment 120 seconds ago with 300
// needed starts at 180, reported as "03:00".
engine::Task<> Main::Countdown(engine::DateTime preTime, int needSeconds, std::function<void(std::string)> onPerSecond,
                               std::function<void()> onCompleted) {
    if (Common::Util::IsCountdownOver(preTime, needSeconds)) {
        if (onCompleted) onCompleted();
        co_return;
    }
    // 64-bit seconds: a stored moment far in the past or future cannot overflow.
    const int64_t passed = (engine::WallClock::Now() - preTime).Ticks() / engine::TimeSpan::kTicksPerSecond;
    int64_t left = static_cast<int64_t>(needSeconds) - passed;
    // A stored moment in the future (a clock set back) counts from now.
    if (left > needSeconds) left = needSeconds;
    // Zero is reported too: starting from 2, the texts are "00:02", "00:01" and "00:00", and
    // completion follows a second after the last. The clock is read just once, so the count
    // advances by delays and not by the wall clock.
    while (left >= 0) {
        if (onPerSecond) onPerSecond(MinutesSeconds(static_cast<int>(left)));
        co_await engine::Delay(1000);
        --left;
    }
    if (onCompleted) onCompleted();
}

// Uses a looping one-second tween as a repeating timer; the tweened value itself is ignored. Each
// update works out the remainder from the wall clock, but the end date is read once, so a changed
// date needs a new call, and the caller must kill the old tween first.
engine::Tween Main::EventCountdown(engine::Text* label, std::string_view endKey, std::string_view processKey, bool penguin) {
    const engine::DateTime end = StoredDate(endKey, engine::DateTime::MinValue());
    engine::Ref<engine::Text> labelRef(label);
    const std::string process(processKey);
    // The callback has to kill the very tween it belongs to, which does not exist yet when the
    // lambda is made. The shared pointer is captured empty and filled by the assignment, so the
    // callback finds the finished tween through it.
    auto tween = std::make_shared<engine::Tween>();
    *tween = engine::Tween::Value(0.f, 1.f, 1.f, [labelRef, end, process, penguin, tween](float) {
                 const engine::TimeSpan remaining = end - engine::WallClock::Now();
                 engine::SetText(labelRef, EventCountdownText(remaining));
                 // Once the end has passed, the battle flag is cleared, the progress returns to 0
                 // and the timer stops. With no stored end date this happens on the first update.
                 if (remaining.Ticks() < 0) {
                     if (penguin) Common::Global::BattleData::isPenguinComeHome = false;
                     else Common::Global::BattleData::isWowchallenge = false;
                     engine::KeyValueStore::SetInt(process, 0);
                     tween->Kill();
                 }
             })
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Restart)
                 .SetLink(*this);
    return *tween;
}

// Can be called again, as FinishPenguinRace does, because the old timer is killed before a new one
// starts. Below the opening level no timer is made, so the stored progress is not touched.
void Main::InitPenguinComeHomeBtn() {
    if (Common::Global::Config::save.curLevelId < PenguinComeHomeOpenLv) return;
    engine::Button* button = ButtonOf(Button::PenguinComeHome);
    penguincomehomeTweener.Kill();
    penguincomehomeTweener = EventCountdown(penguinComeHomeCountdownText.Get(), "PenguinComeHomeEndTime",
                                            "PenguinComeHomeProcess", true);
    if (!button) return;
    Common::RewireButton(button, *this, [] {
        const engine::DateTime end = StoredDate("PenguinComeHomeEndTime", engine::DateTime::MinValue());
        // Decided at the click: an end date that has passed or was never stored opens
        // PenguinComeHome, and one still ahead opens PenguinComeHomeRacing.
        OpenFeature(end < engine::WallClock::Now() ? MenuFeature::PenguinComeHome : MenuFeature::PenguinComeHomeRacing);
    });
}

void Main::InitWowChallengeBtn() {
    if (Common::Global::Config::save.curLevelId >= WowChallengeOpenLv) UpdateWowChallengeBtn();
}

// Restarts the countdown from the stored end date without a level check, which InitWowChallengeBtn
// makes beforehand. The click is not touched, since MainBtnInit wires it.
void Main::UpdateWowChallengeBtn() {
    wowChallengeCountdownTweener.Kill();
    wowChallengeCountdownTweener =
        EventCountdown(wowChallengeCountdownText.Get(), "WowChallengeEndTime", "WowChallengProcess", false);
}
