/*
 * Builds one endless fade sequence in Start, then resumes or pauses it from the enable hooks while
 * the image is active in the hierarchy.
 */
#include "ui/breathing_effect.h"

#include "engine/object/game_object.h"
#include "engine/ui/ui_tweens.h"

namespace UI {

void BreathingEffect::Start() {
    engine::ui::Image* img = image.Get();
    if (!img || built) return;
    built = true;
    breathingSequence = engine::Sequence::Create();
    breathingSequence.Append(engine::TweenFade(*img, 0.5f, 1.f))
        .Append(engine::TweenFade(*img, 1.f, 1.f))
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetLink(*this);
}

bool BreathingEffect::ImageShown() const {
    const engine::ui::Image* img = image.Get();
    // Until Start has built the sequence this is false, so an earlier OnEnable leaves the empty
    // sequence alone.
    return built && breathingSequence.IsActive() && img && img->GetGameObject().IsActiveInHierarchy();
}

void BreathingEffect::OnEnable() {
    if (ImageShown()) breathingSequence.Play();
}

void BreathingEffect::OnDisable() {
    if (ImageShown()) breathingSequence.Pause();
}

}  // namespace UI
