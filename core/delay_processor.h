#pragma once
// Fire-and-forget delayed calls hosted by the root object "_DelayProcessor" of the active
// scene. The host dies with its scene, and every call still waiting dies with it.

#include <functional>

#include "core/common_tools.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"

namespace Common::detail {

// Shared body of both host kinds; a host runs any number of independent delays.
class DelayProcessorBase : public engine::Component {
public:
    // Runs action after time seconds of scaled game time, on this component.
    void DelayProcessFunc(float time, std::function<void()> action);
    engine::Task<> IDelayProcess(float time, std::function<void()> action);

protected:
    template <class Kind>
    static void DelayOnSharedHost(float time, std::function<void()> action) {
        engine::GameObject* host = Assets::Scripts::Common::CommonTools::FindSceneRoot("_DelayProcessor");
        if (!host) host = &engine::GameObject::Create("_DelayProcessor");
        Kind* kind = host->GetComponent<Kind>();
        if (!kind) kind = &host->AddComponent<Kind>();
        kind->DelayProcessFunc(time, std::move(action));
    }
};

}  // namespace Common::detail

namespace Tools {

class DelayProcessor final : public Common::detail::DelayProcessorBase {
public:
    static void DelayProcess(float time, std::function<void()> action) {
        DelayOnSharedHost<DelayProcessor>(time, std::move(action));
    }
};

}  // namespace Tools

namespace Assets::Scripts::Common {

class DelayProcessor final : public ::Common::detail::DelayProcessorBase {
public:
    static void DelayProcess(float time, std::function<void()> action) {
        DelayOnSharedHost<DelayProcessor>(time, std::move(action));
    }
};

}  // namespace Assets::Scripts::Common
