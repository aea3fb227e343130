/*
 * Puts the engine's process-wide state back to its start through two ordered tables, whose rows
 * pair a reset with, where the state can be observed, a step that dirties it and a check that it
 * is back. Resetting walks a table from top to bottom, so the order of rows is the order of
 * teardown. The scene table goes first and the process table last. An EngineWorld runs both when
 * the outermost world starts and again when it ends, and a shared depth counter turns nested
 * worlds into no-ops.
 */
#include "tests/support/engine_world.h"

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/random.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/console/debug_console.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/localization.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sorting_layers.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"

namespace test_world {

namespace {

// The dirtying steps register things under this one name, so a check can ask for it alone and
// ignore whatever else is registered.
constexpr const char* kMark = "TestWorldDirty";

// Serves both the data folder and the resources root. Their checks compare against this path, so
// they need not know the default one.
std::filesystem::path DirtyDataPath() { return std::filesystem::temp_directory_path() / kMark; }

// A process-wide task (no owner) waiting far ahead.
engine::Task<> WaitLong() { co_await engine::Delay(3'600'000); }

// Asked together with the component count, so that a root object left over is noticed even if no
// component is counted.
bool NoRoots() {
    bool none = true;
    engine::World::ForEachRoot([&](engine::GameObject&) { none = false; });
    return none;
}

}  // namespace

// Tweens and tasks stop before the objects they may act on are destroyed. Their dirtying steps
// wait so long that neither can finish by itself and make the check pass without a reset.
const Registries& EngineScene() {
    static const Registries registries{
        {"tweens", [] { engine::TweenManager::KillAll(false); },
         [] { engine::Tween::DelayedCall(3600.f, [] {}); },
         [] { return engine::TweenManager::ActiveCount() == 0; }},
        {"tasks", [] { engine::TaskScheduler::Clear(); }, [] { WaitLong(); },
         [] { return engine::TaskScheduler::PendingCount() == 0; }},
        // Tasks that destroy hooks start go with a second clear.
        {"scene objects",
         [] {
             // The tasks row has already run at this point, so a task started while the world is
             // cleared would otherwise outlive the whole scene reset.
             engine::World::Clear();
             engine::TaskScheduler::Clear();
         },
         [] { engine::DontDestroyOnLoad(engine::GameObject::Create(kMark)); },
         [] { return engine::World::ComponentCount() == 0 && NoRoots(); }},
        {"frame loop", [] { engine::Engine::Shutdown(); },
         [] {
             // The check reads the number of frames run, so a frame has to be ticked; initialising
             // alone would not show there. The fixed step keeps that frame independent of real
             // time.
             engine::Engine::Init();
             engine::Engine::UseFixedStep(1.0 / 60.0);
             engine::Engine::Tick();
         },
         [] { return engine::Engine::FramesRun() == 0; }},
        {"scenes", [] { engine::SceneManager::Reset(); },
         [] { engine::SceneManager::Register(kMark, 90, [] {}); },
         [] { return !engine::SceneManager::HasScene(kMark); }},
        {"templates", [] { engine::Templates::Clear(); },
         [] { engine::Templates::Register(kMark, [](engine::GameObject*) -> engine::GameObject& {
                  return engine::GameObject::Create(kMark);
              }); },
         [] { return !engine::Templates::Has(kMark); }},
    };
    return registries;
}

// Rows that only reset, such as the overlay passes, leave the other two pointers null, so code
// that dirties or checks must test them first. The debug console row exists only in builds with
// BUBBLE_DEV.
const Registries& EngineProcess() {
    static const Registries registries{
        {"physics", [] { engine::Physics2D::Reset(); },
         [] {
             // Both switches are moved to the opposite of what the check expects (true and false),
             // so a reset that forgot one of them would be noticed.
             engine::Physics2D::SetQueriesHitTriggers(false);
             engine::Physics2D::SetAutoSyncTransforms(true);
         },
         [] { return engine::Physics2D::QueriesHitTriggers() && !engine::Physics2D::AutoSyncTransforms(); }},
        {"input", [] { engine::Input::Reset(); }, [] { engine::Input::InjectKey(engine::Key::Space, true); },
         [] { return !engine::Input::GetKey(engine::Key::Space); }},
        {"audio", [] { engine::Audio::Shutdown(); },
         [] { engine::Audio::Init(engine::AudioBackendKind::Null); },
         [] { return !engine::Audio::IsInitialized(); }},
        {"sorting layers", [] { engine::SortingLayers::Reset(); }, [] { engine::SortingLayers::Add(kMark); },
         [] { return engine::SortingLayers::IndexOf(kMark) < 0; }},
        // Passes draw nothing a test reads back, and the pipeline does not list them.
        {"overlay passes", [] { engine::RenderPipeline::ResetOverlayPasses(); }},
        {"texts", [] { engine::Localization::Reset(); },
         [] { engine::Localization::Set(kMark, engine::Language::English, kMark); },
         [] { return !engine::Localization::Has(kMark); }},
#if BUBBLE_DEV
        {"debug console", [] { engine::DebugConsole::Reset(); },
         [] { engine::DebugConsole::Register(kMark, "", [](const std::vector<std::string>&) {}); },
         [] { return !engine::DebugConsole::Has(kMark); }},
#endif
        {"settings store", [] { engine::KeyValueStore::Close(); }, [] { engine::KeyValueStore::SetInt(kMark, 1); },
         [] { return !engine::KeyValueStore::HasKey(kMark); }},
        {"application",
         [] {
             engine::Application::ResetDataPath();
             engine::Application::ResetState();
         },
         [] {
             engine::Application::SetDataPath(DirtyDataPath());
             engine::Application::RaiseFocus(false);
         },
         [] {
             return engine::Application::IsFocused() &&
                    std::filesystem::path(engine::Application::DataPath()) != DirtyDataPath();
         }},
        // A scripted source answers exactly what it was given; the generator never twice in a row.
        {"random source", [] { engine::Random::ResetSource(); }, [] { engine::Random::SetSource([] { return 0.25; }); },
         [] { return engine::Random::Value() != 0.25f || engine::Random::Value() != 0.25f; }},
        {"damage drawing",
         [] {
             // Kept frames are dropped along with the switch, so the next test does not start from
             // a picture an earlier one drew.
             engine::RenderPipeline::SetDrawByDamage(true);
             engine::RenderPipeline::ForgetKeptFrames();
         }},
        {"resources root", [] { engine::Resources::ResetRoot(); },
         [] { engine::Resources::SetRoot(DirtyDataPath()); },
         [] { return engine::Resources::Root() != DirtyDataPath(); }},
        {"wall clock", [] { engine::WallClock::ResetOverride(); },
         [] { engine::WallClock::SetOverride(engine::DateTime(2001, 2, 3, 4, 5, 6)); },
         [] { return !engine::WallClock::IsOverridden(); }},
        {"game clock", [] { engine::Time::Reset(); },
         [] {
             engine::Time::SetTimeScale(0.5f);
             engine::Time::BeginFrame(1.0);
         },
         [] { return engine::Time::FrameCount() == 0 && engine::Time::TimeScale() == 1.f; }},
    };
    return registries;
}

// Calls each reset without a null test, so every row must have one.
void Reset(const Registries& registries) {
    for (const Registry& r : registries) r.reset();
}

namespace {
// A single counter behind WorldDepth serves every kind of world, which lets different kinds nest
// in each other.
int& Depth() {
    static int depth = 0;
    return depth;
}
}  // namespace

// The count is compared before it grows: the first Enter sees 0 and returns true, a second sees 1
// and returns false.
bool WorldDepth::Enter() { return Depth()++ == 0; }
// The count is compared after it shrinks, so going from 2 to 1 is false and from 1 to 0 is true.
// Each Leave must match one Enter; an extra one would leave -1, and the next outermost world would
// skip its reset.
bool WorldDepth::Leave() { return --Depth() == 0; }

// Resetting at the start as well clears what code outside any world left behind.
EngineWorld::EngineWorld() {
    if (WorldDepth::Enter()) Reset();
}

// EngineWorldTest holds its world in the base class, so this runs after the members of a derived
// fixture are gone.
EngineWorld::~EngineWorld() {
    if (WorldDepth::Leave()) Reset();
}

// Ignores the depth, so a direct call wipes the state even inside a nested world. The qualified
// name is needed because this member hides the free function.
void EngineWorld::Reset() {
    test_world::Reset(EngineScene());
    test_world::Reset(EngineProcess());
}

}  // namespace test_world
