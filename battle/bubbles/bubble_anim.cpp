/*
 * Moves a bubble through its recoil or its fall and plays bubble sounds by name. Punch and Drop
 * wait for the next frame, add its delta time to a clock and place the bubble from an easing
 * curve. Neither destroys the bubble, so what follows the motion is up to the caller. Punch also
 * shares a serial and a running flag with its caller, so that a newer recoil can replace an older
 * one.
 */
#include "battle/bubbles/bubble_anim.h"

#include <algorithm>
#include <cmath>

#include "battle/bubbles/bubble.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/base/time.h"

namespace Battle::Bubble::BubbleAnim {

// Overshoots at both ends: t = 0.25 gives about -0.1 and t = 0.75 about 1.1, so Punch clamps the
// result to 0..1.
float EaseInOutBack(float t) {
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                    : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
}

// First reaches 1 at t = 1 / 2.75, about 0.36, then falls back to 0.75, 0.9375 and 0.984375 before
// it settles at 1.
float EaseOutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float EaseInQuad(float t) { return t * t; }
float EaseOutQuad(float t) { return 1 - (1 - t) * (1 - t); }

engine::Task<> Punch(Bubble& bubble, engine::Vec3 base, engine::Vec3 punch, float duration, int vibrato,
                     float elasticity, uint32_t serial, const uint32_t& currentSerial, bool& running) {
    running = true;
    const float back = std::clamp(elasticity, 0.f, 1.f);
    const int swings = std::max(vibrato, 1);
    float elapsed = 0.f;
    while (elapsed < duration) {
        co_await engine::NextFrame();
        // The newer punch now owns the position and the running flag, so this one leaves without
        // touching either.
        if (currentSerial != serial) co_return;  // a newer punch took over
        elapsed += engine::Time::DeltaTime();
        const float e = std::clamp(EaseInOutBack(std::min(elapsed / duration, 1.f)), 0.f, 1.f);
        // With vibrato 2 and elasticity 0.5, e = 0.25 moves the bubble by 0.75 of the punch, and e
        // = 0.75 by -0.125 of it.
        float swing = std::sin(e * engine::kPi * swings);
        if (swing < 0) swing *= back;
        bubble.GetTransform().SetLocalPosition(base + punch * ((1 - e) * swing));
    }
    bubble.GetTransform().SetLocalPosition(base);
    running = false;
}

engine::Task<> Drop(Bubble& bubble, engine::Vec3 start, float targetY, float sideways, float fall) {
    engine::Transform& t = bubble.GetTransform();
    constexpr float kHop = 0.2f;
    const float hopY = start.y + 0.1f;
    float elapsed = 0.f;
    while (elapsed < kHop) {
        co_await engine::NextFrame();
        elapsed += engine::Time::DeltaTime();
        const float k = EaseOutQuad(std::min(elapsed / kHop, 1.f));
        t.SetPosition({start.x, engine::Lerp(start.y, hopY, k), start.z});
    }
    elapsed = 0.f;
    const float drift = 0.75f * fall;
    const float fadeStart = 0.75f * fall;
    const float fadeTime = 0.25f * fall;
    while (elapsed < fall) {
        co_await engine::NextFrame();
        elapsed += engine::Time::DeltaTime();
        const float x = start.x + sideways * (drift > 0 ? std::min(elapsed / drift, 1.f) : 1.f);
        const float y = engine::Lerp(hopY, targetY, EaseOutBounce(std::min(elapsed / fall, 1.f)));
        t.SetPosition({x, y, start.z});
        // In a fall of 1 s, the moment 0.875 s gives k = 0.5 and an alpha of 0.75.
        if (auto* sprite = bubble.bubbleSprite.Get(); sprite && elapsed > fadeStart) {
            const float k = fadeTime > 0 ? std::min((elapsed - fadeStart) / fadeTime, 1.f) : 1.f;
            sprite->SetAlpha(1.f - EaseInQuad(k));
        }
    }
    // Lands on the exact end point, also when `fall` is zero and the loop never runs.
    t.SetPosition({start.x + sideways, targetY, start.z});
}

void PlaySound(std::string_view name) {
    if (Common::Services::IsProvided<ISoundEffects>()) {
        Common::Services::Get<ISoundEffects>().Play(name);
        return;
    }
    // Without a live audio manager the sound is dropped silently; only an unmatched name is
    // logged.
    Common::AudioManager* audio = Common::Global::Object::audioManager.Get();
    if (!audio || audio->IsMarkedForDestroy()) return;
    for (int i = 0; i < Common::kMusicNameCount; ++i) {
        const auto music = static_cast<Common::MusicName>(i);
        if (name == Common::MusicNameText(music)) {
            audio->PlaySounds(music);
            return;
        }
    }
    engine::Log::Error("[Bubble] no sound named " + std::string(name));
}

}  // namespace Battle::Bubble::BubbleAnim
