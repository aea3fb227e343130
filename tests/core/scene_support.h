#pragma once
// A clean world with a stepped frame clock and two empty scenes, for component tests.

#include "engine/audio/audio.h"
#include "engine/base/time.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/task/main_thread_queue.h"

namespace core_test {

class SceneFixture {
public:
    SceneFixture() {
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::Templates::Clear();
        engine::Time::Reset();
        engine::SceneManager::Register("Main", 1, [] {});
        engine::SceneManager::Register("Battle", 2, [] {});
        engine::SceneManager::LoadSceneNow("Main");
    }
    ~SceneFixture() {
        engine::World::Clear();
        engine::SceneManager::Reset();
        engine::Templates::Clear();
        engine::Time::Reset();
    }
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
};

}  // namespace core_test
