/*
 * Builds a playable garden from nothing: camera and canvas first, then the panel manager, the free
 * seeds, the screen and its reward pop-up. The canvas comes early because the later objects are
 * created under it. The newcomer's guide starts last, once the screen it points into is showing.
 */
#include "garden/garden_scene.h"

#include "core/global.h"
#include "core/settings_store_manager.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "garden/garden_newbie_guide.h"
#include "garden/nurturing_main_panel.h"
#include "ui/ami.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "ui/tip_manager.h"

namespace UI::NurturingSystem {

void RegisterGardenScene() {
    Common::TipManager::RegisterDefaultTemplates();
    // Registration builds nothing yet; the lambda creates the objects when the scene manager calls
    // it.
    engine::SceneManager::Register(kGardenSceneName, kGardenSceneIndex, [] { BuildGardenScene(); });
}

void GrantFreeSeedsOnce() {
    // The stored flag, not the bag's contents, decides, so a player who has used up the seeds gets
    // no second gift.
    if (Common::SettingsStoreManager::GetSendFreeSeeds() != 0) return;
    Common::SettingsStoreManager::SetSendFreeSeeds(1);
    Common::Save& save = Common::Global::Config::save;
    save.AddBagItems({1, Common::BagItemData::kSeed, 1, 0});
    save.AddBagItems({2, Common::BagItemData::kSeed, 1, 0});
    save.AddBagItems({1, Common::BagItemData::kFertilizer, 1, 0});
    save.WriteData();
}

void BuildGardenScene() {
    engine::GameObject& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.AddComponent<engine::Camera>().SetBackgroundColor(engine::Color::FromBytes(120, 190, 110));

    engine::EventSystem::EnsureExists();
    engine::GameObject& canvasGo = engine::GameObject::Create("Canvas");
    canvasGo.AddComponent<engine::Canvas>();
    canvasGo.AddComponent<engine::CanvasScaler>();
    canvasGo.AddComponent<engine::GraphicRaycaster>();
    engine::GameObject::Create("Ami", &canvasGo).AddComponent<Common::Ami>();
    Common::PanelManager::Instance().Init(canvasGo);

    // Comes before the screen is created, so the gift is already in the save when the garden first
    // shows.
    GrantFreeSeedsOnce();
    NurturingMainPanel* screen = NurturingMainPanel::Create(canvasGo);
    if (!screen) return;
    // The scene's reward pop-up lies over the garden.
    if (auto* popup = Common::CreatePanel<UI::Panel::RewardPanel>(&canvasGo)) {
        // Created hidden, so that it doesn't cover the garden before there is a reward to show.
        popup->GetGameObject().SetActive(false);
    }
    screen->Show();
    if (Common::SettingsStoreManager::GetGardenNewbie() == 0) {
        // The guide is reached through the screen, which may not hold one; the garden then opens
        // without guidance.
        if (GardenNewbieGuide* guide = screen->newbieGuide.Get()) guide->Init(nullptr);
    }
}

}  // namespace UI::NurturingSystem
