/*
 * Emits, moves and draws simple 2D particles. Each update runs emission over the time step, then
 * ages and moves the particles, removes expired ones and finally checks whether the system has
 * finished. Emission and playing are separate flags, so a system whose emission is over keeps
 * playing until its last particle dies. Stopping is only marked as pending; the callback and stop
 * action run later from Simulate, once no particles remain.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/redraw.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"

namespace engine {

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    std::vector<ParticleSystem*> family;
    if (withChildren) family = GetGameObject().GetComponentsInChildren<ParticleSystem>();
    // Makes sure this system is included exactly once, whether or not the child search returned
    // it.
    if (std::find(family.begin(), family.end(), this) == family.end()) family.insert(family.begin(), this);
    return family;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->PlaySelf();
}

void ParticleSystem::PlaySelf() {
    // Play on a paused system only resumes it, keeping its cycle time and bursts; a restart
    // happens only when it is neither paused nor playing.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    playing_ = emitting_ = true;
    stopPending_ = false;
    time_ = 0.f;
    emitDebt_ = 0.f;
    nextBurst_ = 0;
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* ps : Family(withChildren)) {
        // Must be read before the flags and particles are cleared. Stopping an idle system then
        // leaves no new stop to report.
        bool wasRunning = ps->playing_ || ps->paused_ || !ps->particles_.empty();
        ps->playing_ = ps->emitting_ = ps->paused_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps->particles_.clear();
        if (wasRunning) ps->stopPending_ = true;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->particles_.clear();
}

float ParticleSystem::Random01() {
    // Zero marks an unseeded generator, because the shifts and XORs below would turn zero into
    // zero forever.
    if (rng_ == 0) rng_ = GetObjectId().index * 2654435761u + 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Transform& t = GetTransform();
    Particle p;
    float spread = std::clamp(coneAngle, 0.f, 360.f);
    // The 90 degrees make an unrotated emitter shoot upwards. A cone of 60 then spreads from 60 to
    // 120 degrees.
    float angle = (t.EulerZ() + 90.f + (Random01() - 0.5f) * spread) * kDeg2Rad;
    Vec2 dir{std::cos(angle), std::sin(angle)};
    // The square root spreads points evenly over the disc; a plain random radius would crowd them
    // at the centre.
    float r = shapeRadius * std::sqrt(Random01());
    float a2 = Random01() * 2.f * kPi;
    p.position = Vec2{std::cos(a2), std::sin(a2)} * r;
    // World-space particles take the emitter's position once, at birth. Local ones stay relative,
    // and Draw adds the current position so they follow the emitter.
    if (worldSpace) p.position += t.Position().XY();
    p.velocity = dir * Pick(startSpeed);
    // The minimum keeps the division by lifetime in Draw away from zero.
    p.lifetime = std::max(1e-3f, Pick(startLifetime));
    Vec3 s = t.LossyScale();
    p.size = Pick(startSize) * std::max(std::fabs(s.x), std::fabs(s.y));
    p.rotation = Pick(startRotation);
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (paused_) return;
    dt *= simulationSpeed;
    if (dt > 0.f && emitting_) {
        float remaining = dt;
        // A cycle boundary inside the step restarts the bursts of a looping system.
        while (remaining > 0.f && emitting_) {
            float cycleLeft = std::max(0.f, duration - time_);
            float step = std::min(remaining, cycleLeft);
            float end = time_ + step;
            // Bursts are taken strictly in list order, so one with a later time holds back those
            // behind it.
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end) {
                Emit(bursts[nextBurst_].count);
                ++nextBurst_;
            }
            // The fraction is carried over: at 10 per second, steps of 0.016 s add 0.16 each, so
            // the seventh reaches 1.12, emits one and keeps 0.12.
            emitDebt_ += rateOverTime * step;
            int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
            time_ = end;
            remaining -= step;
            if (time_ >= duration) {
                if (loop && duration > 0.f) {
                    time_ = 0.f;
                    nextBurst_ = 0;
                } else {
                    emitting_ = false;
                }
            }
            if (step <= 0.f && !(loop && duration > 0.f)) break;
            if (duration <= 0.f) break;
        }
    }
    if (!particles_.empty() && dt != 0.f) MarkChanged();
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so this step's gravity already affects the
        // movement.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!emitting_ && playing_ && particles_.empty()) {
        playing_ = false;
        stopPending_ = true;
    }
    if (stopPending_ && !playing_ && particles_.empty()) {
        // Cleared before the callback, so a nested Simulate doesn't report the same stop again.
        stopPending_ = false;
        Ref<ParticleSystem> self(this);
        if (onStopped_) {
            auto callback = onStopped_;
            callback();
            // The callback may have destroyed this system, so the stop action is read only if it
            // still exists.
            if (!(self.Get() != nullptr)) return;
        }
        if (stopAction == ParticleStopAction::Disable) GetGameObject().SetActive(false);
        else if (stopAction == ParticleStopAction::Destroy) Destroy(GetGameObject());
    }
}

Vec2 ParticleSystem::WorldPosition(const Particle& p) const {
    return worldSpace ? p.position : p.position + GetTransform().Position().XY();
}

void ParticleSystem::Draw(Renderer& renderer) {
    Vec2 base = worldSpace ? Vec2{} : GetTransform().Position().XY();
    for (const Particle& p : particles_) {
        float u = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        // Size and alpha fade linearly over the lifetime: with endAlpha 0, a particle at half its
        // life has half its alpha.
        float size = p.size * Lerp(1.f, endSizeScale, u);
        Color c = p.color;
        c.a *= Lerp(1.f, endAlpha, u);
        if (sprite.empty()) {
            renderer.FillCircle(base + p.position, size * 0.5f, c, Space::World);
            continue;
        }
        SpriteDraw d;
        d.sprite = sprite;
        d.quad = Quad::FromCenter(base + p.position, {size, size}, p.rotation, {0.5f, 0.5f}, Space::World);
        d.space = Space::World;
        d.color = c;
        renderer.DrawSprite(d);
    }
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    particles_.clear();
    // Dropping the pending stop as well means that disabling the component doesn't lead to the
    // stopped callback or stop action.
    playing_ = emitting_ = paused_ = stopPending_ = false;
}

}  // namespace engine
