#include "app/runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/resources.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"

namespace app {

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "bubble: %s\n", message.c_str()); }

void RegisterScenes() {
    // The empty start scene until the game's own scenes register.
    engine::SceneManager::Register("Start", 0, [] { engine::GameObject::Create("Start"); });
}

}  // namespace

int Run(const Options& options, const char* argv0) {
    namespace fs = std::filesystem;
    if (!options.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(options.dataDir, ec);
        if (ec || !fs::is_directory(options.dataDir)) {
            Fail("cannot use the data folder " + options.dataDir);
            return 1;
        }
        engine::Application::SetDataPath(options.dataDir);
    }
    if (!options.resourcesDir.empty()) {
        if (!fs::is_directory(options.resourcesDir)) {
            Fail("no resources folder at " + options.resourcesDir);
            return 1;
        }
        engine::Resources::SetRoot(options.resourcesDir);
    }
    if (options.seed) engine::Random::Seed(*options.seed);
    (void)argv0;

    engine::Engine::Init();
    RegisterScenes();
    std::string start = options.scene.empty() ? "Start" : options.scene;
    if (!engine::SceneManager::LoadSceneNow(start)) {
        Fail("unknown scene " + start);
        engine::Engine::Shutdown();
        return 1;
    }

    bool headless = options.headless || options.frames.has_value();
    if (headless) engine::Engine::UseFixedStep(1.0 / 60.0);
    int64_t frames = options.frames.value_or(-1);
    for (int64_t frame = 0; frames < 0 || frame < frames; ++frame) {
        engine::Engine::Tick();
        if (engine::Application::IsQuitRequested()) break;
        if (frames < 0 && headless) break;  // nothing to show and no end given
    }
    engine::Engine::Shutdown();
    return 0;
}

}  // namespace app
