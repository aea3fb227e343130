/*
 * Steps a headless engine frame by frame and checks what runs in a frame and in which order.
 * Components, hooks, tasks, tweens and posted closures append labels to the shared gSteps, which
 * is then compared with the expected list. That vector outlives the engines, so a test that reads
 * it clears it first. Objects, hooks and posts are reached through static calls and need a live
 * HeadlessEngine, which each test creates for itself.
 */
#include "engine/loop/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/task/main_thread_queue.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"

namespace engine {
namespace {

std::vector<std::string> gSteps;

class Recorder : public Component {
protected:
    void Start() override { gSteps.push_back("Start"); }
    void Update() override { gSteps.push_back("Update"); }
    void LateUpdate() override { gSteps.push_back("LateUpdate"); }
    void OnDestroy() override { gSteps.push_back("OnDestroy"); }
    void OnApplicationPause(bool paused) override { gSteps.push_back(paused ? "Pause" : "Resume"); }
};

// Both waits end within one frame when the task is spawned before it: the first in the task pass
// after Update, the second after the Render hooks.
Task<> NextFrameThenEndOfFrame() {
    co_await NextFrame();
    gSteps.push_back("task:NextFrame");
    co_await EndOfFrame();
    gSteps.push_back("task:EndOfFrame");
}

TEST(FrameLoop, RunsPhasesInTheDocumentedOrder) {
    test::HeadlessEngine eng;
    gSteps.clear();
    Engine::AddHook(FramePhase::Input, [] { gSteps.push_back("hook:Input"); });
    Engine::AddHook(FramePhase::PostUpdate, [] { gSteps.push_back("hook:PostUpdate"); });
    Engine::AddHook(FramePhase::Render, [] { gSteps.push_back("hook:Render"); });
    Engine::AddHook(FramePhase::EndOfFrame, [] { gSteps.push_back("hook:EndOfFrame"); });
    auto& go = GameObject::Create("recorder");
    go.AddComponent<Recorder>();
    float value = 0.f;
    // Ten seconds is far longer than one step, so the tween is still running and its setter logs
    // once in this frame.
    Tween::To([&] { return value; }, [&](float v) {
        value = v;
        gSteps.push_back("tween");
    }, 1.f, 10.f);
    Spawn(go, NextFrameThenEndOfFrame());
    // Destroy takes effect at the end of the frame. The object still gets Start, Update and
    // LateUpdate, its task still runs to the end, and OnDestroy comes last.
    Destroy(go);
    eng.Step();
    const std::vector<std::string> expected = {
        "hook:Input", "Start", "Update", "task:NextFrame", "tween", "hook:PostUpdate", "LateUpdate",
        "hook:Render", "task:EndOfFrame", "hook:EndOfFrame", "OnDestroy",
    };
    EXPECT_EQ(gSteps, expected);
}

// Posts from other threads run at the frame's one drain: after the components' Update,
// before the tasks' pass, and nowhere else in the frame.
TEST(FrameLoop, MainThreadWorkRunsAtTheOneDrainPoint) {
    test::HeadlessEngine eng;
    gSteps.clear();
    Engine::AddHook(FramePhase::PostUpdate, [] { gSteps.push_back("hook:PostUpdate"); });
    auto& go = GameObject::Create("recorder");
    go.AddComponent<Recorder>();
    Spawn(go, NextFrameThenEndOfFrame());
    // Joining the thread before the step makes sure both posts are queued, in a fixed order. The
    // inner post is made later, while the frame drains the queue.
    std::thread sdk([] {
        MainThreadQueue::Post([] {
            gSteps.push_back("posted 1");
            MainThreadQueue::Post([] { gSteps.push_back("posted during the drain"); });
        });
        MainThreadQueue::Post([] { gSteps.push_back("posted 2"); });
    });
    sdk.join();
    eng.Step();
    // Work posted during the drain waits for the next frame's drain, so a closure that keeps
    // posting itself cannot hold up a frame.
    const std::vector<std::string> first = {
        "Start", "Update", "posted 1", "posted 2", "task:NextFrame", "hook:PostUpdate", "LateUpdate", "task:EndOfFrame",
    };
    EXPECT_EQ(gSteps, first);
    gSteps.clear();
    // The second frame has no Start and no task labels, because the component has started and the
    // task has finished.
    eng.Step();
    EXPECT_EQ(gSteps, (std::vector<std::string>{"Update", "posted during the drain", "hook:PostUpdate", "LateUpdate"}));
}

// Work waiting at shutdown, and work posted while the world is torn down, never runs.
TEST(FrameLoop, ShutdownDropsMainThreadWork) {
    struct PostsOnDestroy : Component {
        void OnDestroy() override { MainThreadQueue::Post([] { gSteps.push_back("posted by OnDestroy"); }); }
    };
    gSteps.clear();
    {
        // Leaving this scope shuts the engine down with one closure still queued, and destroying
        // the world makes OnDestroy post another.
        test::HeadlessEngine eng;
        GameObject::Create("poster").AddComponent<PostsOnDestroy>();
        eng.Step();
        MainThreadQueue::Post([] { gSteps.push_back("waiting at shutdown"); });
    }
    test::HeadlessEngine next;
    // Stepping a new engine would run any closure that survived the shutdown. The post after it
    // shows that the queue accepts work again.
    next.Step(2);
    EXPECT_TRUE(gSteps.empty());
    MainThreadQueue::Post([] { gSteps.push_back("after"); });
    next.Step();
    EXPECT_EQ(gSteps, (std::vector<std::string>{"after"}));
}

TEST(FrameLoop, HookOrderAndRemoval) {
    test::HeadlessEngine eng;
    std::vector<int> seen;
    Engine::AddHook(FramePhase::PostUpdate, [&] { seen.push_back(2); }, 5);
    // A lower order number runs first, so this hook goes before the one added earlier with 5.
    // Frame one gives 1, 2 and, once it is removed, frame two gives 2.
    int early = Engine::AddHook(FramePhase::PostUpdate, [&] { seen.push_back(1); }, -5);
    eng.Step();
    Engine::RemoveHook(early);
    eng.Step();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
}

TEST(FrameLoop, TaskOfDestroyedOwnerNeverResumes) {
    test::HeadlessEngine eng;
    bool resumed = false;
    auto& go = GameObject::Create("owner");
    // A coroutine lambda's captures live in the lambda object, not in the coroutine. It is
    // therefore handed to Spawn and not called here, where the temporary would die with the
    // statement.
    Spawn(go, [&resumed]() -> Task<> {
        co_await Delay(100);
        resumed = true;
    });
    eng.Step();
    Destroy(go);
    // 500 ms is well past the 100 ms delay, so the task would have resumed by now if it had
    // outlived its owner.
    eng.StepMs(500);
    EXPECT_FALSE(resumed);
}

TEST(FrameLoop, StepMsAdvancesGameTime) {
    test::HeadlessEngine eng(0.02);
    // At 0.02 s a frame, 1000 ms takes 1000 / 20 = 50 frames.
    eng.StepMs(1000);
    EXPECT_NEAR(Time::TimeSinceStart(), 1.0, 1e-6);
    EXPECT_EQ(Engine::FramesRun(), 50);
}

TEST(FrameLoop, PauseNoticesReachComponents) {
    test::HeadlessEngine eng;
    gSteps.clear();
    GameObject::Create("recorder").AddComponent<Recorder>();
    // Pause notices are delivered at once, without a step, and even to a component whose Start has
    // not run yet.
    Application::RaisePause(true);
    Application::RaisePause(false);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"Pause", "Resume"}));
}

}  // namespace
}  // namespace engine
