#pragma once
// Lets an animation of its object start a particle effect.

#include "engine/anim/particle_system.h"
#include "engine/object/component.h"

class ParticleSystemAnswer final : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> particleSystem;

    // Starts the effect only when it has stopped, so a running burst is not cut short.
    void PlayParticleSystem() {
        engine::ParticleSystem* ps = particleSystem.Get();
        if (ps && ps->IsStopped()) ps->Play();
    }
};
