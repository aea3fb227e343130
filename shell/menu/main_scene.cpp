/*
 * Registers the looks and the "Main" scene, and builds that scene from code whenever the scene
 * manager runs the registered callback. InstallShell is the way in: it registers the login scene,
 * then the main one, and then makes sure the back-key handler exists. BuildMainScene sets up the
 * camera, Ami and the event system before the menu, so they exist by the time the Main component
 * is added.
 */
#include "core/global.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_look.h"
#include "shell/login/loading_progress.h"
#include "shell/map/level_map.h"
#include "shell/menu/back_key.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/setting_panel.h"
#include "shell/shell.h"
#include "ui/ami.h"
#include "ui/tip_manager.h"

namespace Shell {

namespace {

constexpr const char* kMainMenuLook = "UI/MainMenu";

void BuildMainScene() {
    engine::GameObject& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.SetBackgroundColor(engine::Color::FromBytes(36, 58, 110));
    engine::GameObject::Create("Ami").AddComponent<Common::Ami>();
    engine::EventSystem::EnsureExists();
    engine::GameObject* menu = engine::ui::InstantiateLook(kMainMenuLook);
    // Without its look the menu gets no Main component; the load ends with an error line and the
    // objects made above stay in the scene.
    if (!menu) {
        engine::Log::Error("[Main] the main menu's look is missing");
        return;
    }
    menu->SetName("Main");
    menu->AddComponent<::Main>();
}

}  // namespace

void RegisterMainScene() {
    Common::TipManager::RegisterDefaultTemplates();
    for (const char* look : {kMainMenuLook, LevelScroll::kRowLook, "UI/LevelPath", "UI/PropBubble", "UI/NextLevelFx",
                             LevelStateController::kFlyingStar, LevelStateController::kStarCycleFx,
                             LevelStateController::kButtonCycleFx, SettingPanel::kLook, LocalizationPanel::kLook})
        engine::ui::RegisterLook(look);
    engine::SceneManager::Register("Main", 1, [] { BuildMainScene(); });
}

void InstallShell() {
    RegisterLoginScene();
    RegisterMainScene();
    AndroidInputHandler::Ensure();
}

}  // namespace Shell
