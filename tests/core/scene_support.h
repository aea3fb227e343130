#pragma once
// A clean test world with a stepped frame clock and two empty scenes, for component tests.

#include "engine/audio/audio.h"
#include "engine/base/time.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/task/main_thread_queue.h"
#include "tests/support/test_world.h"

namespace core_test {

class SceneFixture {
public:
    SceneFixture() {
        engine::SceneManager::Register("Main", 1, [] {});
        engine::SceneManager::Register("Battle", 2, [] {});
        engine::SceneManager::LoadSceneNow("Main");
    }
    // Its scenes end with it, also inside a world that outlives it.
    ~SceneFixture() { test_world::Reset(test_world::EngineScene()); }
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    // One frame of dt seconds: start, update, the main-thread queue, late update, then the
    // end-of-frame work.
    void Step(double dt = 1.0 / 60.0, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Time::BeginFrame(dt);
            engine::World::RunStart();
            engine::World::RunUpdate();
            engine::MainThreadQueue::Drain();
            if (withAudio) engine::Audio::Update();
            engine::World::RunLateUpdate();
            engine::World::ProcessDestroys();
            engine::SceneManager::ProcessPendingLoad();
        }
    }
    // Runs the audio module's per-frame work too (tests that opened the null backend).
    bool withAudio = false;

    void SwitchScene(const char* name) {
        engine::SceneManager::LoadScene(name);
        Step();
    }

private:
    test_world::TestWorld world_;
};

}  // namespace core_test
