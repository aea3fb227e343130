#pragma once
// A simple sprite particle emitter.
//
// Play starts a cycle of `duration` seconds that emits `rateOverTime` particles a second
// plus its bursts; a looping system starts the next cycle at once, a one-shot one stops
// emitting at the end and stops when its last particle dies. Stop ends emission at once
// (the living particles run out, or go with StopBehavior::StopEmittingAndClear). When a
// system has stopped and no particle is left, the stopped callback runs once, then the
// stop action (disable or destroy the object). Play and Stop reach child systems too.
//
// IsPlaying is true from Play until Stop, or for a one-shot system until its last
// particle dies. Particles move with the object (local simulation, the default) or stay
// where they were emitted (worldSpace). They are drawn as the sprite (or a round
// dot when the sprite name is empty) through the world render pass, sorted by the
// renderer's sorting layer and order. Scaled game time; the frame's Update advances it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/world_renderer.h"

namespace engine {

// A value chosen uniformly between min and max for each particle (min == max: fixed).
struct MinMax {
    float min = 0.f;
    float max = 0.f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant converts naturally
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

enum class ParticleStopAction { None, Disable, Destroy, Callback };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0.f;  // seconds into the cycle
    int count = 1;
};

struct Particle {
    Vec2 position;  // world, or relative to the object's position in local simulation
    Vec2 velocity;
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;
    float rotation = 0.f;  // degrees
    Color color;
};

class ParticleSystem final : public WorldRenderer {
public:
    // ---- settings (a template sets these once) ----
    float duration = 1.f;
    bool loop = false;
    bool playOnAwake = true;
    MinMax startLifetime{1.f};
    MinMax startSpeed{2.f};
    MinMax startSize{0.2f};
    MinMax startRotation{0.f};
    Color startColor = Color::White();
    Vec2 gravity{};            // world units per second squared
    float rateOverTime = 10.f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    float shapeRadius = 0.f;   // emit from a disc of this radius around the object
    float coneAngle = 360.f;   // spread in degrees around the object's up direction
    float endSizeScale = 1.f;  // size multiplier at the end of a particle's life
    float endAlpha = 1.f;      // alpha multiplier at the end of a particle's life
    ParticleStopAction stopAction = ParticleStopAction::None;
    std::string sprite;        // atlas sprite name; empty draws round dots
    float simulationSpeed = 1.f;
    bool worldSpace = false;   // false: particles follow the object's position

    // ---- control ----
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits now, whatever the state.
    void Emit(int count);

    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsEmitting() const { return emitting_ && !paused_; }
    bool IsPaused() const { return paused_; }
    // Not playing and no particle left.
    bool IsStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    float Time() const { return time_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Where a particle is drawn, in world units.
    Vec2 WorldPosition(const Particle& p) const;

    // Runs on the main thread when the system has stopped and its last particle died.
    void SetStoppedCallback(std::function<void()> callback) { onStopped_ = std::move(callback); }

    // Advances the simulation by dt seconds (Update calls it with the frame's scaled time).
    void Simulate(float dt);

    void Draw(Renderer& renderer) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<ParticleSystem*> Family(bool withChildren);
    void PlaySelf();
    float Random01();
    float Pick(const MinMax& m) { return m.min + (m.max - m.min) * Random01(); }
    void EmitOne();

    std::vector<Particle> particles_;
    std::function<void()> onStopped_;
    float time_ = 0.f;
    float emitDebt_ = 0.f;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool stopPending_ = false;  // the stop is reported once the particles are gone
    uint32_t rng_ = 0;
};

}  // namespace engine
