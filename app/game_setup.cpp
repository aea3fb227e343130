#include "app/game_setup.h"

#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"

namespace app {

std::string SetUpGame(const Options& options, std::string& error) {
    // The empty start scene until the game's own scenes register.
    engine::SceneManager::Register("Start", 0, [] { engine::GameObject::Create("Start"); });
    std::string scene = options.scene.empty() ? "Start" : options.scene;
    if (!engine::SceneManager::HasScene(scene)) {
        error = "unknown scene " + scene;
        return {};
    }
    return scene;
}

}  // namespace app
