/*
 * Connects the limited-time events to the menu, the battle and the development scenes.
 * ProvideEventFeatures registers an opener and, for most events, a badge test in the menu table,
 * and installs services through which menu and battle report wins, give-ups and passed levels to
 * the event managers. The openers are shared: a menu button and a development scene run the same
 * function, so its preparation happens in both. The battle panel service wraps the one provided
 * earlier, so that one must exist before ProvideEventFeatures runs.
 */
#include "features/events/event_features.h"

#include <memory>

#include "battle/battle_services.h"
#include "core/global.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "features/collect_bubble/collect_bubble_event.h"
#include "features/collect_bubble/collect_bubble_task_manager.h"
#include "features/collect_bubble/collect_bubbles_panel.h"
#include "features/penguin_race/penguin_race.h"
#include "features/penguin_race/penguin_race_panels.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "features/planet/guard_bubble_planet_panel.h"
#include "features/plant/plant_panel.h"
#include "features/wow_challenge/wow_challenge.h"
#include "features/wow_challenge/wow_challenge_panel.h"
#include "ui/ami.h"
#include "ui/menu_services.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "ui/tip_manager.h"

namespace Features {

namespace {

using Common::Global;
using Common::SettingsStoreManager;
using Shell::MenuFeature;

// Fails before the login date is stored, so a missing panel leaves the old date in place. Unlike
// the other openers it obtains the panel and calls Init itself instead of going through Show.
bool OpenPlant() {
    auto* panel = Common::PanelManager::Instance().Obtain<UI::Panel::PlantPanel>();
    if (!panel) return false;
    SettingsStoreManager::SetDate(Manager::PlantEvent::LastPlantLogin, engine::WallClock::Now());
    panel->Init();
    return true;
}

bool OpenCollectBubbles() {
    return Common::PanelManager::Instance().Show<UI::Panel::CollectBubblesPanel>() != nullptr;
}

bool OpenWowChallenge() {
    // A window that has ended drops the run before the panel shows it.
    Manager::WowChallenge::CheckWindowEnded(engine::WallClock::Now());
    // The battle flag is cleared on opening, so a value left from an earlier challenge level does
    // not carry over. GetProcess is read after the window check because that check can drop the
    // run.
    Common::Global::BattleData::isWowchallenge = false;
    return Common::PanelManager::Instance().Show<UI::Panel::WowChallengePanel>(Manager::WowChallenge::GetProcess()) !=
           nullptr;
}

bool OpenPenguinEntry() {
    return Common::PanelManager::Instance().Show<UI::Panel::PenguinComeHomePanel>() != nullptr;
}

// The default parameter opens the race without a result; ShowPenguinRaceFailed below is the caller
// that sets showResult.
bool OpenPenguinRace() {
    return Common::PanelManager::Instance().Show<UI::Panel::PenguinRacePanel>(UI::Panel::PenguinRaceParam{}) != nullptr;
}

// The manager is initialised before the panel is shown, at each opening.
bool OpenPlanet() {
    Manager::GuardBubblePlanetManager::Instance().Init();
    return Common::PanelManager::Instance().Show<UI::Panel::GuardBubblePlanetPanel>() != nullptr;
}

// Due when a current step exists, the event has not ended and enough bubbles are collected: a step
// asking for 20 lights up at 20, not at 19. The null check comes first because step is read last.
bool CollectBubblesBadgeDue() {
    const auto* step = Manager::CollectBubbleEvent::CurrentStep(Global::Config::collectBubbleTaskDataList);
    return step && Manager::CollectBubbleEvent::GetEndTime() >= engine::WallClock::Now() &&
           Manager::CollectBubbleEvent::GetNum() >= step->collectNum;
}

// Both tests include equality: the final stage count is enough, and the end moment itself still
// counts as open.
bool WowChallengeBadgeDue() {
    return Manager::WowChallenge::GetProcess() >= Manager::WowChallenge::Stages &&
           Manager::WowChallenge::GetEndTime() >= engine::WallClock::Now();
}

// Either reason is enough: some stored water, or a list of claimable rewards that has reached its
// maximum. Fewer waiting rewards do not light the badge by themselves.
bool PlantBadgeDue() {
    return Global::Config::save.plantStoreWater > 0 ||
           Global::Config::save.plantCanClaimRewardInfos.size() >=
               static_cast<size_t>(Manager::PlantRewardSchedule::MaxCanRewardCount);
}

// Each event's menu entry: the panel its button opens and the badge of a prize to claim.
void RegisterEventEntries(Shell::IMenuFeatures& table) {
    // The table passes an int to each opener, while these functions take none; the wrapper drops
    // it.
    const auto open = [](bool (*opener)()) { return [opener](int) { return opener(); }; };
    table.Register(MenuFeature::Plant, {open(OpenPlant), PlantBadgeDue, {}});
    table.Register(MenuFeature::CollectBubbles, {open(OpenCollectBubbles), CollectBubblesBadgeDue, {}});
    table.Register(MenuFeature::WowChallenge, {open(OpenWowChallenge), WowChallengeBadgeDue, {}});
    table.Register(MenuFeature::PenguinComeHome, {open(OpenPenguinEntry), Manager::PenguinRace::PrizeDue, {}});
    table.Register(MenuFeature::PenguinComeHomeRacing, {open(OpenPenguinRace), Manager::PenguinRace::PrizeDue, {}});
    table.Register(MenuFeature::GuardBubblePlanet, {open(OpenPlanet), {}, {}});
}

// The collecting event's view on its menu button, and the fly-in of a first win's bubbles.
class EventButtonViews final : public Shell::IMenuButtonViews {
public:
    // Other features keep their plain button. The view component is reused when the button already
    // has one, so repeated draws do not stack components, and Init refreshes it each time.
    void DrawButton(MenuFeature feature, engine::Button& menuButton) override {
        if (feature != MenuFeature::CollectBubbles) return;
        engine::GameObject& go = menuButton.GetGameObject();
        auto* view = go.GetComponent<UI::Panel::CollectBubblesMainUI>();
        if (!view) view = &go.AddComponent<UI::Panel::CollectBubblesMainUI>();
        view->Init();
        collectView_ = view;
    }

    void LevelPassed(engine::Vec3 from) override {
        // Only a collecting event the menu shows takes the counted bubbles; a passed level
        // empties the counters either way, so nothing piles up before the event opens.
        UI::Panel::CollectBubblesMainUI* view = collectView_.Get();
        if (view && view->GetGameObject().IsActiveInHierarchy())
            view->DoAnimation(from);
        else
            Manager::CollectBubbleTaskManager::Instance().GetCountAndReset(0);
    }

private:
    // Set by DrawButton and empty until then, so a level passed earlier takes the branch that just
    // empties the counters. As a Ref it is checked again on each use, since the button can go with
    // its scene.
    engine::Ref<UI::Panel::CollectBubblesMainUI> collectView_;
};

// The battle's panels: the race panel with the fall after a lost race level; the rest are
// handed on.
class EventBattlePanels final : public Battle::IBattlePanels {
public:
    // next is borrowed, not owned, and has to outlive this object. With a null next the forwarded
    // calls return false, meaning no panel was shown.
    explicit EventBattlePanels(Battle::IBattlePanels* next) : next_(next) {}
    bool ShowContinuePanel() override { return next_ && next_->ShowContinuePanel(); }
    bool ShowRetryPanel() override { return next_ && next_->ShowRetryPanel(); }
    bool ShowPausePanel() override { return next_ && next_->ShowPausePanel(); }
    bool ShowShoppingPanel(Battle::IPropInfo& prop) override { return next_ && next_->ShowShoppingPanel(prop); }
    bool OpenWinPanel(const WinPanel::LevelWinResult& result) override { return next_ && next_->OpenWinPanel(result); }
    bool OpenSpecialVictory(int mode) override { return next_ && next_->OpenSpecialVictory(mode); }
    // Answered here and not passed to next_. The floe and penguin count come from the race's
    // record of the last loss, not from its current state.
    bool ShowPenguinRaceFailed() override {
        UI::Panel::PenguinRaceParam param;
        param.showResult = true;
        param.floe = Manager::PenguinRace::LastLostFloe();
        param.penguins = Manager::PenguinRace::LastLostPenguins();
        return Common::PanelManager::Instance().Show<UI::Panel::PenguinRacePanel>(param) != nullptr;
    }

private:
    Battle::IBattlePanels* next_;
};

// Sets up what a panel needs when no menu is there: a camera, the event system for taps and a
// canvas to lie on. The panel manager gets the canvas last, and callers must open their panel
// after this returns, as the openers go through that manager.
engine::GameObject& BuildPanelScene(const char* name) {
    engine::GameObject& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.AddComponent<engine::Camera>().SetBackgroundColor(engine::Color::FromBytes(36, 58, 110));
    engine::GameObject::Create("Ami").AddComponent<Common::Ami>();
    engine::EventSystem::EnsureExists();
    engine::GameObject& canvas = engine::GameObject::Create(name);
    engine::EnsureRect(canvas);
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<engine::GraphicRaycaster>();
    Common::PanelManager::Instance().Init(canvas);
    return canvas;
}

}  // namespace

// A given value is stored first and then read back, so it also holds on later starts that give
// none. With 2 given once, the switch is 2 now and 2 next time; with nothing given and nothing
// stored, the target keeps its present value.
void ApplyEventSwitches(const EventSwitches& given) {
    auto apply = [](const char* key, const std::optional<int>& value, int& target) {
        if (value) SettingsStoreManager::SetInt(key, *value);
        if (SettingsStoreManager::HasKey(key)) target = SettingsStoreManager::GetInt(key, target);
    };
    apply(kPlantConfigKey, given.plantConfig, Common::Global::abSwitches.plantConfig);
    apply(kPlantDataKey, given.plantData, Common::Global::abSwitches.plantData);
    apply(kActivityKey, given.activity, Common::Global::abSwitches.abActivity);
}

namespace {

// The level panels and the menu step the race and the wow challenge by these rules.
class EventProgress final : public Shell::IEventProgress {
public:
    void OnWowLevelWon() override { Manager::WowChallenge::OnLevelWon(); }
    void OnRaceLevelWon() override { Manager::PenguinRace::OnLevelWon(); }
    void OnWowGiveUp() override { Manager::WowChallenge::OnGiveUp(engine::WallClock::Now()); }
    void OnRaceGiveUp() override { Manager::PenguinRace::OnGiveUp(engine::WallClock::Now()); }
    // Returns true when the reward panel was opened for a due race prize, and false when nothing
    // is due or the panel cannot be loaded.
    bool PayRaceAtMenuStart() override {
        const engine::DateTime now = engine::WallClock::Now();
        // Both time checks run on each menu start, before the prize test, so runs that have ended
        // are settled even when no prize follows. One reading of the clock serves both.
        Manager::WowChallenge::CheckWindowEnded(now);
        Manager::PenguinRace::CheckRunOut(now);
        if (!Manager::PenguinRace::PrizeDue()) return false;
        // The count goes into the {0} of the message: 12 gives "Share rewards with 12 other
        // players" where the text is not translated.
        const int penguins = Manager::PenguinRace::PrizePenguins();
        UI::Panel::RewardPanel* panel = UI::Panel::RewardPanel::LoadPanel();
        if (!panel) return false;
        panel->Show(Manager::PenguinRace::PrizeParam(
            engine::Localization::Get("Share rewards with {0} other players", {std::to_string(penguins)})));
        return true;
    }
};

}  // namespace

void ProvideEventFeatures() {
    Common::Services::Provide<Shell::IEventProgress, EventProgress>();
    Common::Services::Provide<Shell::IMenuButtonViews, EventButtonViews>();
    RegisterEventEntries(Shell::MenuTable());
    // Taken before the next line replaces the service; fetched afterwards, it would be the wrapper
    // itself and each forwarded call would loop.
    Battle::IBattlePanels* panels = &Common::Services::Get<Battle::IBattlePanels>();
    Common::Services::Provide<Battle::IBattlePanels, EventBattlePanels>(panels);
}

void RegisterEventScenes() {
    // Registering the looks is a second job of this function beside the scenes. PlantRewardItem is
    // listed too, although it has no start of its own below.
    for (const char* look : {UI::Panel::PlantPanel::kLook, UI::Panel::PlantRewardItem::kLook,
                             UI::Panel::CollectBubblesPanel::kLook, UI::Panel::WowChallengePanel::kLook,
                             UI::Panel::PenguinComeHomePanel::kLook, UI::Panel::PenguinRacePanel::kLook,
                             UI::Panel::GuardBubblePlanetPanel::kLook})
        engine::ui::RegisterLook(look);
    struct DevStart {
        const char* scene;
        bool (*open)();
    };
    static constexpr DevStart starts[] = {
        {"PlantPanel", OpenPlant},
        {"CollectBubblesPanel", OpenCollectBubbles},
        {"WowChallengePanel", OpenWowChallenge},
        {"PenguinComeHomePanel", OpenPenguinEntry},
        {"PenguinRacePanel", OpenPenguinRace},
        {"GuardBubblePlanetPanel", OpenPlanet},
    };
    for (const DevStart& start : starts) {
        // The lambda runs later, when the scene is loaded, so it copies start. The scene name also
        // names the canvas, and the canvas is built before the opener asks for its panel.
        engine::SceneManager::Register(start.scene, -1, [start] {
            BuildPanelScene(start.scene);
            // A failed opener is logged and the scene stays up with an empty canvas.
            if (!start.open()) engine::Log::Error(std::string("[Events] cannot open ") + start.scene);
        });
    }
}

}  // namespace Features
