/*
 * Runs a controller's state machine and writes the resulting pose to the object and its children.
 * The controller stays read-only; the current state index and time of each layer, and the
 * parameter values, are kept here. A step handles the layers in order: move time, fire events and
 * clip ends, try a transition, then apply the pose. Parameters are shared by the layers, so a
 * trigger used up by one layer is already clear for the next. User callbacks run in the middle of
 * a step and may destroy the animator, hence the checks after them.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_bindings.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"

namespace engine {

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    ResetToDefaults();
}

const AnimatorState* Animator::Current(size_t layer) const {
    // The controller can have a different number of layers than the runtime list, for example
    // before the first reset, so both sizes are checked.
    if (!controller_ || layer >= layers_.size() || layer >= controller_->layers.size()) return nullptr;
    const auto& states = controller_->layers[layer].states;
    int i = layers_[layer].state;
    return i >= 0 && i < static_cast<int>(states.size()) ? &states[static_cast<size_t>(i)] : nullptr;
}

void Animator::Enter(size_t layer, const AnimatorState* state, float normalizedTime) {
    const auto& states = controller_->layers[layer].states;
    // The index comes from pointer subtraction, so state must point into this same layer's states
    // vector. Null stores -1, which Current turns back into null.
    layers_[layer].state = state ? static_cast<int>(state - states.data()) : -1;
    layers_[layer].normalizedTime = normalizedTime;
}

void Animator::ResetToDefaults() {
    layers_.clear();
    params_.clear();
    if (!controller_) return;
    for (const AnimatorLayer& layer : controller_->layers) {
        LayerState ls;
        if (!layer.states.empty()) {
            ls.state = 0;
            for (size_t i = 0; i < layer.states.size(); ++i) {
                // Index 0 stands when the default name is empty or matches nothing. A layer
                // without states keeps -1 and is skipped by Advance.
                if (!layer.defaultState.empty() && layer.states[i].name == layer.defaultState) ls.state = static_cast<int>(i);
            }
        }
        layers_.push_back(ls);
    }
    for (const AnimatorParameter& p : controller_->parameters) params_.push_back({p.name, p.type, p.defaultValue});
}

void Animator::OnEnable() { ResetToDefaults(); }

void Animator::Update() { Advance(unscaled_ ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!controller_) {
        Log::Warning("[Animator] Play without a controller on " + GetGameObject().Name());
        return;
    }
    // Covers a Play before the first enable, when the runtime layers are still empty, and a
    // controller that gained layers since. The reset also returns the parameters to their
    // defaults.
    if (layers_.size() != controller_->layers.size()) ResetToDefaults();
    const AnimatorState* target = nullptr;
    if (layer < 0) {
        for (int l = 0; l < static_cast<int>(layers_.size()) && !target; ++l) {
            // Storing the layer found replaces the negative request, so the code below can use it
            // as an index.
            if ((target = controller_->FindState(l, state))) layer = l;
        }
    } else {
        target = controller_->FindState(layer, state);
    }
    if (!target) {
        Log::Warning("[Animator] no state \"" + std::string(state) + "\" on " + GetGameObject().Name());
        return;
    }
    auto l = static_cast<size_t>(layer);
    // kKeepTime is negative infinity and must become a real time before it is stored. States are
    // compared by address, so replaying the current state continues it, while a different one
    // starts at 0.
    if (normalizedTime == kKeepTime) normalizedTime = Current(l) == target ? layers_[l].normalizedTime : 0.f;
    if (!target->Loops()) normalizedTime = std::clamp(normalizedTime, 0.f, 1.f);
    Enter(l, target, normalizedTime);
    // Shows the new state at once instead of at the next step; no events fire for the jump.
    ApplyPose(l);
}

float Animator::StateSpeed(const AnimatorState& s) const {
    float v = speed_ * s.speed;
    if (!s.speedParameter.empty()) {
        // A missing parameter counts as 1. For example, animator speed 2, state speed 0.5 and
        // parameter -1 give -1, which is normal speed backwards.
        const Param* p = FindParam(s.speedParameter);
        v *= p ? p->value : 1.f;
    }
    return v;
}

void Animator::Advance(float dt) {
    // With no time passing, as when the time scale is 0, the pose is still written, but no events,
    // clip ends or transitions are processed.
    if (!controller_ || dt == 0.f) {
        if (controller_) {
            for (size_t l = 0; l < layers_.size(); ++l) ApplyPose(l);
        }
        return;
    }
    // Goes null if a callback destroys this animator, so it is tested after each one before
    // members are touched again.
    Ref<Animator> self(this);
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorState* s = Current(l);
        if (!s) continue;
        LayerState& ls = layers_[l];
        float len = s->Length();
        float spd = StateSpeed(*s);
        float prev = ls.normalizedTime;
        float next = prev;
        // At speed 2, a 0.1 s step in a 0.5 s state adds 0.1 * 2 / 0.5 = 0.4. A one-shot of zero
        // length jumps straight to its end instead of dividing by zero, and a looping one stays
        // where it is.
        if (len > 0.f) next = prev + dt * spd / len;
        else if (!s->Loops()) next = spd >= 0.f ? 1.f : 0.f;
        int ends = 0;
        if (!s->Loops()) {
            next = std::clamp(next, 0.f, 1.f);
            // Counts only the step that arrives at the end, so a state resting at 1 or 0 doesn't
            // report again every frame.
            if ((spd > 0.f && prev < 1.f && next >= 1.f) || (spd < 0.f && prev > 0.f && next <= 0.f)) ends = 1;
        } else {
            // Counts the whole numbers passed: 0.8 to 2.1 gives 2 ends, and 0.2 to -0.3 gives 1.
            ends = static_cast<int>(std::fabs(std::floor(next) - std::floor(prev)));
        }
        // Stored before any callback runs, so callbacks read the new time and a Play made from one
        // isn't overwritten afterwards.
        ls.normalizedTime = next;
        FireEvents(*s, prev, next);
        if (!(self.Get() != nullptr)) return;
        std::string name = s->name;
        for (int i = 0; i < ends && onClipEnd_; ++i) {
            // Calls a copy, because the callback may replace onClipEnd_ while it is running.
            auto callback = onClipEnd_;
            callback(name, static_cast<int>(l));
            if (!(self.Get() != nullptr)) return;
        }
        // Comes before ApplyPose so a newly entered state shows its first pose in this same step.
        // It looks up the current state afresh, so it also respects a Play made by a callback.
        TryTransition(static_cast<int>(l));
        ApplyPose(l);
    }
}

void Animator::FireEvents(const AnimatorState& s, float from, float to) {
    if (!s.clip || s.clip->events.empty() || from == to) return;
    float len = s.clip->length;
    if (len <= 0.f) return;
    // Names are gathered first and delivered afterwards, so no callback runs while the clip's
    // event list is being walked.
    std::vector<std::string> fired;
    float lo = std::min(from, to), hi = std::max(from, to);
    int k0 = s.Loops() ? static_cast<int>(std::floor(lo)) : 0;
    // Limits a very large step to 101 cycles. A one-shot state has only cycle 0.
    int k1 = s.Loops() ? std::min(static_cast<int>(std::floor(hi)), k0 + 100) : 0;
    for (int k = k0; k <= k1; ++k) {
        for (const AnimEvent& e : s.clip->events) {
            float t = static_cast<float>(k) + e.time / len;
            // The starting time is excluded and the landing time included, so an event exactly on
            // the boundary of two steps fires once. In a 1 s looping clip, moving from 0.9 to 1.3
            // crosses an event at 0.25 s as 1 + 0.25.
            bool crossed = to > from ? (t > from && t <= to) : (t >= to && t < from);
            if (crossed) fired.push_back(e.name);
        }
    }
    Ref<Animator> self(this);
    for (const std::string& name : fired) {
        if (onEvent_) {
            auto callback = onEvent_;
            callback(name);
            if (!(self.Get() != nullptr)) return;
        }
        // Works from a snapshot of references, since a receiver may add or remove components. One
        // destroyed meanwhile yields null, which the cast passes on and the test skips.
        std::vector<Ref<Component>> comps;
        for (auto& c : GetGameObject().Components()) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            if (auto* r = dynamic_cast<AnimationEventReceiver*>(ref.Get())) r->OnAnimationEvent(name);
            if (!(self.Get() != nullptr)) return;
        }
    }
}

// All conditions must hold, and an empty list passes. An unknown parameter fails the transition.
// Values are floats whatever their type, so If simply means nonzero.
bool Animator::Conditions(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Param* p = FindParam(c.parameter);
        if (!p) return false;
        using M = AnimatorCondition::Mode;
        bool ok = false;
        switch (c.mode) {
            case M::If: ok = p->value != 0.f; break;
            case M::IfNot: ok = p->value == 0.f; break;
            case M::Greater: ok = p->value > c.threshold; break;
            case M::Less: ok = p->value < c.threshold; break;
            case M::Equals: ok = p->value == c.threshold; break;
            case M::NotEqual: ok = p->value != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::TryTransition(int layer) {
    const AnimatorState* current = Current(static_cast<size_t>(layer));
    if (!current) return false;
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    for (const AnimatorTransition& t : controller_->layers[static_cast<size_t>(layer)].transitions) {
        if (t.conditions.empty() && !t.hasExitTime) continue;  // would fire every frame
        // A transition from any state is ignored while its target is already current; otherwise it
        // would restart that state for as long as its conditions held. A named source may still
        // lead to itself.
        if (t.from.empty() ? t.to == current->name : t.from != current->name) continue;
        // A looping state's time keeps growing, so an exit time of 2.5 waits for two and a half
        // loops.
        if (t.hasExitTime && ls.normalizedTime < t.exitTime) continue;
        if (!Conditions(t)) continue;
        const AnimatorState* target = controller_->FindState(layer, t.to);
        if (!target) continue;
        // Triggers are cleared only once the transition is certain, so one whose transition is
        // still waiting for its exit time stays set.
        for (const AnimatorCondition& c : t.conditions) {
            for (Param& p : params_) {
                if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) p.value = 0.f;
            }
        }
        Enter(static_cast<size_t>(layer), target, 0.f);
        return true;
    }
    return false;
}

// Since Advance calls this in layer order, a later layer overwrites an earlier one where both
// drive the same property.
void Animator::ApplyPose(size_t layer) {
    const AnimatorState* s = Current(layer);
    if (!s || !s->clip) return;
    const AnimationClip& clip = *s->clip;
    float nt = layers_[layer].normalizedTime;
    // Looping time keeps its fraction: 2.25 gives 0.25 and -0.25 gives 0.75. A one-shot is clamped
    // instead, because taking the fraction would send its final 1 back to 0.
    float frac = s->Loops() ? nt - std::floor(nt) : std::clamp(nt, 0.f, 1.f);
    float time = frac * clip.length;
    for (const AnimTrack& track : clip.tracks) {
        Transform* t = &GetTransform();
        if (!track.path.empty()) t = t->Find(track.path);
        if (!t) continue;
        if (track.property == AnimProperty::Sprite) {
            if (const std::string* frame = track.FrameAt(time)) AnimBindings::SetSprite(t->GetGameObject(), *frame);
            continue;
        }
        if (track.keys.empty()) continue;
        float v = track.Evaluate(time);
        // Read again for each track, so separate X and Y tracks add up instead of undoing each
        // other.
        Vec3 p = t->LocalPosition();
        Vec3 sc = t->LocalScale();
        switch (track.property) {
            case AnimProperty::PositionX: t->SetLocalPosition({v, p.y, p.z}); break;
            case AnimProperty::PositionY: t->SetLocalPosition({p.x, v, p.z}); break;
            case AnimProperty::Scale: t->SetLocalScale({v, v, sc.z}); break;
            case AnimProperty::ScaleX: t->SetLocalScale({v, sc.y, sc.z}); break;
            case AnimProperty::ScaleY: t->SetLocalScale({sc.x, v, sc.z}); break;
            case AnimProperty::RotationZ: t->SetLocalEulerZ(v); break;
            case AnimProperty::Alpha: AnimBindings::SetAlpha(t->GetGameObject(), v); break;
            case AnimProperty::Sprite: break;
        }
    }
}

// Lookup for the setters: an unknown name or another type logs a warning, and the null result
// makes the setter do nothing.
Animator::Param* Animator::FindParam(std::string_view name, AnimatorParameterType type) {
    for (Param& p : params_) {
        if (p.name == name) {
            if (p.type != type) {
                Log::Warning("[Animator] parameter \"" + p.name + "\" has another type");
                return nullptr;
            }
            return &p;
        }
    }
    Log::Warning("[Animator] no parameter \"" + std::string(name) + "\"");
    return nullptr;
}

// Silent lookup that ignores the type, used by the getters, conditions and state speed.
const Animator::Param* Animator::FindParam(std::string_view name) const {
    for (const Param& p : params_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Param* p = FindParam(name, AnimatorParameterType::Float)) p->value = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? p->value : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // Integers are stored as floats, which are exact up to 16777216 in magnitude.
    if (Param* p = FindParam(name, AnimatorParameterType::Int)) p->value = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = FindParam(name, AnimatorParameterType::Bool)) p->value = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0.f; }
void Animator::SetTrigger(std::string_view name) {
    // Stays set until a transition uses it, ResetTrigger clears it or the animator resets.
    if (Param* p = FindParam(name, AnimatorParameterType::Trigger)) p->value = 1.f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = FindParam(name, AnimatorParameterType::Trigger)) p->value = 0.f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    // An invalid layer or one without a state returns these defaults: an empty name and zero
    // times.
    AnimatorStateInfo info;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const AnimatorState* s = Current(static_cast<size_t>(layer));
    if (!s) return info;
    info.name = s->name;
    info.normalizedTime = layers_[static_cast<size_t>(layer)].normalizedTime;
    info.length = s->Length();
    info.loop = s->Loops();
    return info;
}

std::string Animator::GetCurrentStateName(int layer) const { return GetCurrentAnimatorStateInfo(layer).name; }

float Animator::NormalizedTime(int layer) const { return GetCurrentAnimatorStateInfo(layer).normalizedTime; }

}  // namespace engine
