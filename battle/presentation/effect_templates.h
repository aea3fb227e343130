#pragma once
// The battle's pop effects ("Effects/<Name>", one per EffectType) and its floating score
// label, drawn as particles and sprites on the effect layer and as a canvas text that
// follows its world place.

#include <string>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Battle {

inline constexpr const char* kScoresTextTemplate = "Battle/ScoresText";

// Registers every effect template and the score label template.
void RegisterEffectTemplates();

// The canvas text of a ScoresText: made under the score-text pool's label layer when first
// drawn, kept at the screen place of its world object, with its scale, text and colour.
class ScoresLabel final : public engine::Component {
public:
    engine::GameObject* Label() const { return label_.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool EnsureLabel();
    engine::Ref<engine::GameObject> label_;
};

// A sprite that grows and fades once each time its object is enabled.
class EffectSpritePulse final : public engine::Component {
public:
    float seconds = 0.5f;
    float fromScale = 0.4f;
    float toScale = 1.5f;
    float fromAlpha = 1.f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    float elapsed_ = 0.f;
};

}  // namespace Battle
