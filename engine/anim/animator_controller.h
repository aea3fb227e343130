#pragma once
// The state machine an Animator runs: layers of named states (each a clip, or just a
// length), parameters, and transitions with conditions. Shared read-only by many animators.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.f;
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.f;
};

struct AnimatorTransition {
    std::string from;  // "" from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // With an exit time the transition waits until the state's normalised time reaches it.
    bool hasExitTime = false;
    float exitTime = 1.f;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be null: the state only keeps time
    float length = 1.f;                         // used when there is no clip
    bool loop = false;
    float speed = 1.f;
    std::string speedParameter;  // a float parameter that multiplies the speed ("" for none)

    float Length() const { return clip ? clip->length : length; }
    bool Loops() const { return clip ? clip->loop : loop; }
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // "" for the first state
};

class AnimatorController {
public:
    AnimatorController() { layers.push_back({"Base Layer", {}, {}, {}}); }

    // Builders; they return the added item so callers can fill in the rest.
    AnimatorState& AddState(std::string name, float length, bool loop, int layer = 0);
    AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip, int layer = 0);
    AnimatorTransition& AddTransition(std::string from, std::string to, int layer = 0);
    AnimatorController& AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0.f);
    int AddLayer(std::string name);

    const AnimatorState* FindState(int layer, std::string_view name) const;
    const AnimatorParameter* FindParameter(std::string_view name) const;

    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorParameter> parameters;
};

}  // namespace engine
