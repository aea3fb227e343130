#pragma once
// Stand-ins for the services the battle reaches, each forwarding to a test's lambda.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/bubbles/bubble_anim.h"
#include "core/services.h"

namespace battle_test {

struct TaskSinkFn final : Battle::ITaskSink {
    std::function<void(const Manager::TaskEventArg&)> fn;
    void OnTriggerTask(const Manager::TaskEventArg& arg) override {
        if (fn) fn(arg);
    }
};

struct TrackingFn final : Battle::ILevelTracking {
    std::function<void(int)> start, success, failed;
    void TrackLevelStart(int id) override {
        if (start) start(id);
    }
    void TrackLevelSuccess(int id) override {
        if (success) success(id);
    }
    void TrackLevelFailed(int id) override {
        if (failed) failed(id);
    }
};

struct StartFailureFn final : Battle::IBattleStartFailure {
    std::function<void(const std::string&)> fn;
    void OnStartFailed(const std::string& why) override {
        if (fn) fn(why);
    }
};

// Records the bubble sound effects by name.
struct SoundRecorder final : Battle::Bubble::BubbleAnim::ISoundEffects {
    std::vector<std::string>* sounds = nullptr;
    void Play(std::string_view name) override {
        if (sounds) sounds->emplace_back(name);
    }
};

// A service provided for as long as the holder lives.
template <class I, class Impl>
struct Provided {
    Impl impl;
    Common::Services::Scope<I> scope{impl};
    Impl* operator->() { return &impl; }
};

}  // namespace battle_test
