#pragma once
// Plays an AnimatorController on its object: one current state per layer, advanced by the
// scaled frame time (or unscaled) times the animator's speed, the state's speed and its
// speed parameter. A negative speed plays backwards.
//
// Normalised time runs 0..1 over the state's length. A one-shot state stops at 1 going
// forwards and at 0 going backwards, and its clip-end callback runs once when it gets
// there. A looping state's time keeps counting (the whole part is the number of loops,
// negative going backwards) and the callback runs at every wrap.
//
// Each Update advances time, fires clip events and clip ends, takes at most one
// transition per layer (no blending: the new state starts at 0), then applies the clip's
// keys. Clip events also reach AnimationEventReceiver components on the object.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/object/component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.f;
    float length = 0.f;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

// Mixin for components that hear clip events of an animator on their object.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // A clip event fired; called during the animator's Update.
    virtual void OnAnimationEvent(std::string_view eventName) = 0;
};

class Animator final : public Component {
public:
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {}

    void SetController(std::shared_ptr<const AnimatorController> controller);
    // Back to every layer's default state at time 0 and the parameters' defaults (also on enable).
    void Rebind() { ResetToDefaults(); }
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }

    // Switches the layer (-1: the first layer that has the state) to the state at this
    // normalised time. With kKeepTime the current state keeps its time and another starts at 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);

    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    bool UseUnscaledTime() const { return unscaled_; }
    void SetUseUnscaledTime(bool on) { unscaled_ = on; }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    std::string GetCurrentStateName(int layer = 0) const;
    bool IsName(std::string_view state, int layer = 0) const { return GetCurrentStateName(layer) == state; }
    float NormalizedTime(int layer = 0) const;

    // (state name, layer) when a one-shot state reaches its end or a looping one wraps.
    void SetClipEndCallback(std::function<void(std::string_view state, int layer)> callback) {
        onClipEnd_ = std::move(callback);
    }
    void SetEventCallback(std::function<void(std::string_view eventName)> callback) { onEvent_ = std::move(callback); }

    // Advances by dt seconds of animation time now (Update calls it with the frame's time).
    void Advance(float dt);

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct LayerState {
        int state = -1;  // index into the controller layer's states (the controller may still grow)
        float normalizedTime = 0.f;
    };
    const AnimatorState* Current(size_t layer) const;
    void Enter(size_t layer, const AnimatorState* state, float normalizedTime);
    struct Param {
        std::string name;
        AnimatorParameterType type;
        float value;
    };
    Param* FindParam(std::string_view name, AnimatorParameterType type);
    const Param* FindParam(std::string_view name) const;
    void ResetToDefaults();
    float StateSpeed(const AnimatorState& s) const;
    void FireEvents(const AnimatorState& s, float from, float to);
    bool TryTransition(int layer);
    void ApplyPose(size_t layer);
    bool Conditions(const AnimatorTransition& t) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<LayerState> layers_;
    std::vector<Param> params_;
    float speed_ = 1.f;
    bool unscaled_ = false;
    std::function<void(std::string_view, int)> onClipEnd_;
    std::function<void(std::string_view)> onEvent_;
};

}  // namespace engine
