/*
 * Checks the folders and the script, starts renderer, art, audio and engine, registers the frame
 * hooks, loads the start scene and ticks until a frame limit or a quit. The renderer, script,
 * pacer and result flags are locals that the hooks capture by reference, so they must live until
 * the engine is shut down. In a tick the Input hooks feed events and script steps and the Render
 * hook draws and captures; in a window run the pacer then waits. Failures before the engine starts
 * return directly, while later ones shut it down first.
 */
#include "app/runner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/game_setup.h"
#include "app/reference_frame.h"
#include "engine/audio/audio.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/console/debug_console.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/redraw.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/loop/frame_pacer.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_dump.h"
#include "platform/http_client.h"

namespace app {

namespace {

constexpr float kReferenceWidth = 1080.f;
constexpr float kReferenceHeight = 1920.f;

void Fail(const std::string& message) { std::fprintf(stderr, "bubble: %s\n", message.c_str()); }

// A variable that is set but empty counts as no display, hence the look at the first character;
// either one is enough.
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
        // With the error_code a failure becomes a message and exit code 1 instead of an exception;
        // a folder that already exists is no error.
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
    // This also covers the default root, which the check above never sees.
    if (!fs::is_directory(engine::Resources::Root())) {
        Fail("no resources folder found (looked for " + engine::Resources::Root().string() + "); use --resources DIR");
        return 1;
    }
    // Seeded before the game is set up and the scene loads, so random picks made there repeat for
    // the same seed.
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
    renderOptions.width = options.windowWidth;
    renderOptions.height = options.windowHeight;
    renderOptions.offscreen = headless;
    renderOptions.title = "Bubble Shooter";
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::Create(renderOptions);
    if (!renderer) {
        Fail("cannot start the renderer (see the log above)");
        return 1;
    }
    // No window after all (a dummy video driver): run as headless does.
    if (renderer->IsOffscreen()) headless = true;
    engine::Camera::SetScreenSize({static_cast<float>(renderer->Width()), static_cast<float>(renderer->Height())});
    // SVG art is drawn once for the window's size, and again when that changes.
    auto fitArt = [](const engine::SdlRenderer& r) {
        // The smaller ratio wins, so art fits both ways: 540 x 960 gives 0.5, while 1080 x 1200
        // gives min(1, 0.625) = 0.625.
        engine::SpriteAtlas::Shared().SetRasterScale(
            std::min(static_cast<float>(r.Width()) / kReferenceWidth, static_cast<float>(r.Height()) / kReferenceHeight));
    };
    // The scale has to be known before Preload, or the art would first be prepared for another
    // size.
    fitArt(*renderer);
    engine::SpriteAtlas::Shared().Preload();
    // A window run mixes on whatever driver SDL gives, its "dummy" one included, so its
    // cost is the player's; headless runs keep the null backend's steady time.
    engine::Audio::Init(headless ? engine::AudioBackendKind::Null : engine::AudioBackendKind::Mixer);

    engine::Engine::Init();
    // Headless runs step a fixed sixtieth flat out; a window run is paced to the display
    // and sleeps while nothing changes.
    std::unique_ptr<engine::FramePacer> pacer;
    if (headless) {
        engine::Engine::UseFixedStep(1.0 / 60.0);
    } else {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point origin = Clock::now();
        pacer = std::make_unique<engine::FramePacer>(
            [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); },
            [](double seconds, bool wakeOnInput) {
                if (wakeOnInput) {
                    // The null event leaves the input in the queue for the Input hook to poll. The
                    // wait is cut to whole milliseconds, so 0.0004 s would become 0 and return at
                    // once; the floor of 1 prevents a busy loop.
                    SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(seconds * 1000.0)));
                } else {
                    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                }
            });
        // A 60 Hz display gives a period of 1/60 s; the floor of 1 keeps a reported rate of zero
        // from dividing by zero.
        pacer->SetPeriod(1.0 / std::max(renderer->DisplayRefreshRate(), 1));
        pacer->SetPresentWaits(renderer->PresentWaitsForDisplay());
        // Events report only later changes, so the window's state at the start is read from its
        // flags.
        Uint32 flags = renderer->Window() ? SDL_GetWindowFlags(renderer->Window()) : 0;
        pacer->SetHidden((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0);
        engine::Engine::SetFrameClock([&pacer] { return pacer->BeginFrame(); });
        engine::Log::Info(std::string("[App] drawing ") + (renderer->IsSoftwareWindow() ? "in software" : "with OpenGL") +
                          " at " + std::to_string(renderer->Width()) + " x " + std::to_string(renderer->Height()));
    }

    engine::Engine::AddHook(engine::FramePhase::Input, [&renderer, &pacer, fitArt] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Quitting only raises a request: the current tick still runs to its end, and the loop
            // tests the request afterwards.
            if (event.type == SDL_QUIT) engine::Application::Quit();
            if (event.type == SDL_WINDOWEVENT) {
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The aspect is fitted first because fitArt reads the renderer's resulting
                        // width and height.
                        renderer->FitWindowToAspect();
                        fitArt(*renderer);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (pacer) pacer->SetHidden(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (pacer) pacer->SetHidden(false);
                        break;
                    default: break;
                }
                // Whatever the window went through, its picture is drawn anew.
                engine::Redraw::Mark();
            }
            engine::Input::ProcessSdlEvent(event);
            engine::InputField::ProcessSdlEvent(event);
        }
    });
    if (options.now) {
        // The development clock starts at the given moment and runs on with the frames.
        engine::WallClock::SetOverride(*options.now);
        // Starting from the present time keeps what has already elapsed out of the first step.
        // Frames at 2.00 s and 2.02 s move the clock by 0.02 s; a time that stands still or goes
        // back moves it by nothing.
        engine::Engine::AddHook(engine::FramePhase::Input, [last = engine::Time::UnscaledTime()]() mutable {
            const double time = engine::Time::UnscaledTime();
            if (time > last) engine::WallClock::Advance(engine::TimeSpan::FromSeconds(time - last));
            last = time;
        });
    }
    engine::DebugConsole::Install();
    engine::Engine::AddHook(engine::FramePhase::Input, [] { engine::DebugConsole::Update(); }, 10);
    if (script) {
        // Scripts are written in reference units; the output may be the window's size.
        engine::SdlRenderer* out = renderer.get();
        // The size is read at each call, so a resize is followed: reference x 540 on a 720 pixel
        // wide output becomes 360.
        script->SetMapping([out](engine::Vec2 reference) {
            return engine::Vec2{reference.x * out->Width() / kReferenceWidth, reference.y * out->Height() / kReferenceHeight};
        });
        engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
            // FramesRun does not yet include the frame in progress, so adding one makes script
            // frames count from 1, as screenshotFrame does.
            script->Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
        });
    }
    engine::Engine::AddHook(engine::FramePhase::PostUpdate, [] { engine::Audio::Update(); });
    bool screenshotFailed = false;
    bool dumpFailed = false;
    bool presented = false;
    engine::Engine::AddHook(engine::FramePhase::Render, [&] {
        const bool atFrame = engine::Engine::FramesRun() + 1 == options.screenshotFrame;
        bool shotFrame = !options.screenshotFile.empty() && atFrame;
        // Nothing is drawn while the window is hidden, nor when nothing visible changed.
        bool hidden = pacer && pacer->Hidden();
        // The result tells the pacer whether this tick put a picture on screen. It stays false for
        // a hidden window, where the draw is skipped altogether.
        presented = !hidden && engine::RenderPipeline::RenderFrameIfChanged(*renderer);
        // The dump follows the draw but does not depend on it, so it is also written when the
        // window is hidden or unchanged.
        if (!options.dumpUiFile.empty() && atFrame) {
            if (engine::ui::WriteUiDump(options.dumpUiFile)) {
                engine::Log::Info("[App] wrote the UI of frame " + std::to_string(options.screenshotFrame) + " to " +
                                  options.dumpUiFile);
            } else {
                dumpFailed = true;
            }
        }
        if (!shotFrame) return;
        // A headless run saves the picture it has just drawn, at the size from the options. A
        // window run draws the scene again at 1080 x 1920, so its file does not depend on the
        // window's size.
        bool saved = headless ? renderer->SavePng(options.screenshotFile)
                              : SaveFrameAtSize(options.screenshotFile, static_cast<int>(kReferenceWidth),
                                                static_cast<int>(kReferenceHeight));
        if (saved) {
            engine::Log::Info("[App] saved frame " + std::to_string(options.screenshotFrame) + " to " + options.screenshotFile);
        } else {
            screenshotFailed = true;
        }
    });

    std::string startError;
    // The returned name is the start scene; failure is told by startError alone, so that is tested
    // before the name is used.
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

    // A negative count means no limit. A headless capture without a given count stops right after
    // its frame: screenshotFrame 120 runs 120 ticks, and the last one captures. A window run goes
    // on until it is quit.
    int64_t frames = options.frames.value_or(-1);
    const bool capturing = !options.screenshotFile.empty() || !options.dumpUiFile.empty();
    if (frames < 0 && capturing && headless) frames = options.screenshotFrame;
    for (int64_t frame = 0; frames < 0 || frame < frames; ++frame) {
        // Comparing the count before and after the tick shows whether anything asked for a redraw
        // meanwhile, which tells the pacer if it may rest until the next due time.
        uint64_t marks = engine::Redraw::Count();
        presented = false;
        engine::Engine::Tick();
        // Leaving before EndFrame spares a quitting game one last wait.
        if (engine::Application::IsQuitRequested()) break;
        // A running script counts frames, so they keep their pace until it is done.
        bool scripted = script && !script->IsFinished();
        if (pacer) {
            pacer->EndFrame(engine::Redraw::Count() != marks || scripted, presented, engine::Engine::SecondsUntilDue());
        }
    }
    engine::Application::RaiseQuit();
    // Requests still under way end before the tasks waiting for them go.
    platform::HttpClient::Instance().Shutdown();
    engine::Engine::Shutdown();
    // Saving comes after the engine's shutdown, so values stored while objects are torn down still
    // reach the file.
    engine::KeyValueStore::Save();
    engine::Audio::Shutdown();
    // The renderer goes last because the engine's hooks refer to it.
    renderer.reset();
    // Capture failures are only noted during the loop and reported here, so the store is saved
    // even when the exit code is 1. If both captures failed, only the screenshot is named.
    if (screenshotFailed) {
        Fail("could not save the screenshot " + options.screenshotFile);
        return 1;
    }
    if (dumpFailed) {
        Fail("could not write the UI dump " + options.dumpUiFile);
        return 1;
    }
    return 0;
}

}  // namespace app
