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
#include "engine/task/main_thread_queue.h"
#include "engine/task/task_scheduler.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_due.h"

namespace engine {

namespace {

struct HookEntry {
    int token;
    FramePhase phase;
    int order;
    Engine::Hook hook;
};

struct LoopState {
    // Sorted by order, then registration. A hook removed while hooks run is only blanked
    // and dropped after the pass; one added meanwhile waits in `added` for the next pass.
    std::vector<HookEntry> hooks;
    std::vector<HookEntry> added;
    int running = 0;
    int nextToken = 1;
    Engine::FrameClock clock;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    bool initialised = false;
    ListenerId noticeToken = kNoListener;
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

void Insert(std::vector<HookEntry>& hooks, HookEntry entry) {
    auto it = std::upper_bound(hooks.begin(), hooks.end(), entry,
                               [](const HookEntry& a, const HookEntry& b) { return a.order < b.order; });
    hooks.insert(it, std::move(entry));
}

void RunHooks(FramePhase phase) {
    auto& s = L();
    ++s.running;
    // Indexed: the list neither grows nor shrinks while hooks run, so entries stay put.
    for (size_t i = 0; i < s.hooks.size(); ++i) {
        if (s.hooks[i].phase != phase || s.hooks[i].token == 0) continue;
        s.hooks[i].hook();
    }
    if (--s.running > 0) return;
    std::erase_if(s.hooks, [](const HookEntry& h) { return h.token == 0; });
    for (auto& entry : s.added) Insert(s.hooks, std::move(entry));
    s.added.clear();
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
    MainThreadQueue::Drain();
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
    if (s.running > 0) s.added.push_back(std::move(entry));
    else Insert(s.hooks, std::move(entry));
    return token;
}

void Engine::RemoveHook(int token) {
    auto& s = L();
    std::erase_if(s.added, [&](const HookEntry& h) { return h.token == token; });
    if (s.running == 0) {
        std::erase_if(s.hooks, [&](const HookEntry& h) { return h.token == token; });
        return;
    }
    // Kept alive until the pass ends: it may be the hook that is running.
    for (auto& h : s.hooks) {
        if (h.token == token) h.token = 0;
    }
}

void Engine::SetFrameClock(FrameClock clock) { L().clock = std::move(clock); }

void Engine::UseFixedStep(double seconds) {
    SetFrameClock([seconds] { return seconds; });
}

int64_t Engine::FramesRun() { return L().frames; }

double Engine::SecondsUntilDue() {
    // Tweens that only move switched-off objects keep no frames coming.
    if (AnyTweenCanChange()) return 0.0;
    return TaskScheduler::SecondsUntilDue();
}

void Engine::Shutdown() {
    auto& s = L();
    // Work handed over by other threads is dropped unrun and refused while the world goes.
    MainThreadQueue::Shutdown();
    // Tasks go first so their frames never outlive the objects they reference; the
    // second pass takes tasks that OnDestroy hooks started.
    TweenManager::KillAll(false);
    TaskScheduler::Clear();
    World::Clear();
    TaskScheduler::Clear();
    SceneManager::Reset();
    s.hooks.clear();
    s.added.clear();
    s.running = 0;
    s.clock = nullptr;
    if (s.initialised) Application::RemoveNoticeListener(s.noticeToken);
    s.initialised = false;
    s.frames = 0;
    MainThreadQueue::Reopen();
}

}  // namespace engine
