#include "app/runner.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/game_setup.h"
#include "engine/audio/audio.h"
#include "engine/base/application.h"
#include "engine/console/debug_console.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/input_field.h"
#include "platform/http_client.h"

namespace app {

namespace {

constexpr float kReferenceWidth = 1080.f;
constexpr float kReferenceHeight = 1920.f;

void Fail(const std::string& message) { std::fprintf(stderr, "bubble: %s\n", message.c_str()); }

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int Run(const Options& options, const char* argv0) {
    namespace fs = std::filesystem;
    (void)argv0;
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
    if (!fs::is_directory(engine::Resources::Root())) {
        Fail("no resources folder found (looked for " + engine::Resources::Root().string() + "); use --resources DIR");
        return 1;
    }
    if (options.seed) engine::Random::Seed(*options.seed);

    std::optional<engine::InputScript> script;
    if (!options.scriptFile.empty()) {
        script = engine::InputScript::Load(options.scriptFile);
        if (!script) {
            Fail("cannot read the input script " + options.scriptFile);
            return 1;
        }
    }

    bool headless = options.headless;
    if (!headless && !HasDisplay()) {
        std::fprintf(stderr, "bubble: no display found; running offscreen\n");
        headless = true;
    }

    engine::SdlRendererOptions renderOptions;
    renderOptions.width = static_cast<int>(kReferenceWidth);
    renderOptions.height = static_cast<int>(kReferenceHeight);
    renderOptions.offscreen = headless;
    renderOptions.title = "Bubble Shooter";
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::Create(renderOptions);
    if (!renderer) {
        Fail("cannot start the renderer (see the log above)");
        return 1;
    }
    engine::Camera::SetScreenSize({static_cast<float>(renderer->Width()), static_cast<float>(renderer->Height())});
    engine::Audio::Init(headless ? engine::AudioBackendKind::Null : engine::AudioBackendKind::Auto);

    engine::Engine::Init();
    if (headless) engine::Engine::UseFixedStep(1.0 / 60.0);

    engine::Engine::AddHook(engine::FramePhase::Input, [&renderer] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) engine::Application::Quit();
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                renderer->FitWindowToAspect();
            }
            engine::Input::ProcessSdlEvent(event);
            engine::InputField::ProcessSdlEvent(event);
        }
    });
    engine::DebugConsole::Install();
    engine::Engine::AddHook(engine::FramePhase::Input, [] { engine::DebugConsole::Update(); }, 10);
    if (script) {
        float sx = static_cast<float>(renderer->Width()) / kReferenceWidth;
        float sy = static_cast<float>(renderer->Height()) / kReferenceHeight;
        script->SetMapping([sx, sy](engine::Vec2 reference) { return engine::Vec2{reference.x * sx, reference.y * sy}; });
        engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
            script->Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
        });
    }
    engine::Engine::AddHook(engine::FramePhase::PostUpdate, [] { engine::Audio::Update(); });
    bool screenshotFailed = false;
    engine::Engine::AddHook(engine::FramePhase::Render, [&] {
        engine::RenderPipeline::RenderFrame(*renderer);
        if (!options.screenshotFile.empty() && engine::Engine::FramesRun() + 1 == options.screenshotFrame) {
            if (renderer->SavePng(options.screenshotFile)) {
                engine::Log::Info("[App] saved frame " + std::to_string(options.screenshotFrame) + " to " +
                                  options.screenshotFile);
            } else {
                screenshotFailed = true;
            }
        }
    });

    std::string startError;
    std::string start = SetUpGame(options, startError);
    if (!startError.empty()) {
        Fail(startError);
        engine::Engine::Shutdown();
        return 1;
    }
    if (!engine::SceneManager::LoadSceneNow(start)) {
        Fail("unknown scene " + start);
        engine::Engine::Shutdown();
        return 1;
    }

    int64_t frames = options.frames.value_or(-1);
    if (frames < 0 && !options.screenshotFile.empty() && headless) frames = options.screenshotFrame;
    for (int64_t frame = 0; frames < 0 || frame < frames; ++frame) {
        engine::Engine::Tick();
        if (engine::Application::IsQuitRequested()) break;
    }
    engine::Application::RaiseQuit();
    // Requests still under way end before the tasks waiting for them go.
    platform::HttpClient::Instance().Shutdown();
    engine::Engine::Shutdown();
    engine::KeyValueStore::Save();
    engine::Audio::Shutdown();
    renderer.reset();
    if (screenshotFailed) {
        Fail("could not save the screenshot " + options.screenshotFile);
        return 1;
    }
    return 0;
}

}  // namespace app
