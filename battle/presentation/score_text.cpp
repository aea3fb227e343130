/*
 * Plays one floating score label, from pop-in to its return to the pool. Show stores the text,
 * bumps the serial and starts ShowRoutine without waiting for it, so a label can be shown again
 * during an older run. ShowRoutine checks its serial after each delay and leaves if a newer show
 * has taken over.
 */
#include "battle/presentation/score_text.h"

#include "battle/battle_animation.h"
#include "core/object_pool.h"

namespace Battle {

void ScoresText::ApplyColor(engine::Color c) {
    color = c;
    if (text) text(shownText, c);
}

void ScoresText::Show(const std::string& str, engine::Vec3 pos) {
    shownText = str;
    if (text) text(shownText, color);
    GetTransform().SetPosition(pos);
    // Bumped before the spawn, because the routine copies the serial as its first step.
    ++serial_;
    engine::Spawn(*this, ShowRoutine(pos)).Forget();
}

engine::Task<> ScoresText::ShowRoutine(engine::Vec3 pos) {
    const uint32_t serial = serial_;
    engine::Transform* t = &GetTransform();
    ApplyColor(engine::Color::White());
    t->SetLocalScale(engine::Vec3{0.f, 0.f, 0.f});
    co_await TurnMotion::Run(GetGameObject(), scaleDuration, TurnMotion::Curve::OutBack,
                             [t](float s) { t->SetLocalScale(engine::Vec3{s, s, 1.f}); });
    co_await engine::Delay(static_cast<int>(lifetime * 1000.f));
    if (serial != serial_) co_return;  // shown again meanwhile
    const float startY = pos.y;
    co_await TurnMotion::Run(GetGameObject(), dimDuration, TurnMotion::Curve::Linear, [this, t, startY, pos](float k) {
        const engine::Color white = engine::Color::White();
        // All four channels fade together; k = 0.25 leaves three quarters of white.
        ApplyColor(engine::Color{white.r * (1 - k), white.g * (1 - k), white.b * (1 - k), white.a * (1 - k)});
        const float up = TurnMotion::Evaluate(TurnMotion::Curve::InSine, k) * moveUpValue;
        t->SetPosition(engine::Vec3{pos.x, startY + up, pos.z});
    });
    co_await engine::Delay(100);
    if (serial != serial_) co_return;
    auto* pooled = GetComponent<Common::PooledObject>();
    // A label without a pool is just hidden.
    if (Common::ObjectPool* pool = pooled ? pooled->objPool.Get() : nullptr) {
        pool->ReleaseObj(GetGameObject());
    } else {
        GetGameObject().SetActive(false);
    }
}

}  // namespace Battle
