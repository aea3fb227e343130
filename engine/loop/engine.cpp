#include "engine/loop/engine.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/task/task_scheduler.h"
#include "engine/tween/tween.h"

namespace engine {

namespace {

struct HookEntry {
    int token;
    FramePhase phase;
    int order;
    Engine::Hook hook;
};

struct LoopState {
    std::vector<HookEntry> hooks;
    int nextToken = 1;
    Engine::FrameClock clock;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    bool initialised = false;
    Application::ListenerToken noticeToken{};
    int64_t frames = 0;
};

LoopState& L() {
    static LoopState s;
    return s;
}

double SteadyDelta() {
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - L().last).count();
    L().last = now;
    return std::min(dt, 0.1);
}

void RunHooks(FramePhase phase) {
    // A copy: hooks may add or remove hooks.
    std::vector<Engine::Hook> due;
    for (auto& h : L().hooks) {
        if (h.phase == phase) due.push_back(h.hook);
    }
    for (auto& hook : due) hook();
}

}  // namespace

void Engine::Init() {
    auto& s = L();
    if (s.initialised) return;
    s.initialised = true;
    s.last = std::chrono::steady_clock::now();
    s.noticeToken = Application::AddNoticeListener([](AppNotice notice, bool value) {
        switch (notice) {
            case AppNotice::Pause: World::BroadcastPause(value); break;
            case AppNotice::Focus: World::BroadcastFocus(value); break;
            case AppNotice::LowMemory: World::BroadcastLowMemory(); break;
            case AppNotice::Quit: World::BroadcastQuit(); break;
        }
    });
}

void Engine::Tick() {
    auto& s = L();
    Time::BeginFrame(s.clock ? s.clock() : SteadyDelta());
    Input::BeginFrame();
    RunHooks(FramePhase::Input);
    World::RunStart();
    World::RunUpdate();
    TaskScheduler::ResumeUpdate();
    TweenManager::Update();
    Physics2D::Step();
    RunHooks(FramePhase::PostUpdate);
    World::RunLateUpdate();
    RunHooks(FramePhase::Render);
    TaskScheduler::ResumeEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    World::ProcessDestroys();
    SceneManager::ProcessPendingLoad();
    ++s.frames;
}

int Engine::AddHook(FramePhase phase, Hook hook, int order) {
    auto& s = L();
    int token = s.nextToken++;
    HookEntry entry{token, phase, order, std::move(hook)};
    auto it = std::upper_bound(s.hooks.begin(), s.hooks.end(), entry,
                               [](const HookEntry& a, const HookEntry& b) { return a.order < b.order; });
    s.hooks.insert(it, std::move(entry));
    return token;
}

void Engine::RemoveHook(int token) {
    auto& hooks = L().hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const HookEntry& h) { return h.token == token; }),
                hooks.end());
}

void Engine::SetFrameClock(FrameClock clock) { L().clock = std::move(clock); }

void Engine::UseFixedStep(double seconds) {
    SetFrameClock([seconds] { return seconds; });
}

int64_t Engine::FramesRun() { return L().frames; }

void Engine::Shutdown() {
    auto& s = L();
    // Tasks go first so their frames never outlive the objects they reference; the
    // second pass takes tasks that OnDestroy hooks started.
    TweenManager::KillAll(false);
    TaskScheduler::Clear();
    World::Clear();
    TaskScheduler::Clear();
    SceneManager::Reset();
    s.hooks.clear();
    s.clock = nullptr;
    if (s.initialised) Application::RemoveNoticeListener(s.noticeToken);
    s.initialised = false;
    s.frames = 0;
}

}  // namespace engine
