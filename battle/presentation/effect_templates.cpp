/*
 * Registers builder functions for the pop effects and the score label, and drives the parts of
 * them that move by code. An effect is a root object with EffectData and several children, each
 * child being either a one-shot particle burst or a sprite pulse; BuildEffect picks the mix and
 * Duration gives the matching time. EffectSpritePulse restarts whenever its object is enabled,
 * which lets one object be shown again and again. ScoresLabel keeps a separate text object under
 * another parent, so it has to copy the score object's state to it and remove it by hand.
 */
#include "battle/presentation/effect_templates.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/effect_pool.h"
#include "battle/presentation/score_text.h"
#include "battle/presentation/score_text_pool.h"
#include "battle/presentation/ui_space.h"
#include "engine/anim/particle_system.h"
#include "engine/base/time.h"
#include "engine/object/templates.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Battle {

namespace {

using engine::Color;
using engine::GameObject;
using engine::MinMax;

// One burst of particles; an effect is a few of these on one object.
struct Burst {
    const char* sprite = "dot";
    Color color = Color::White();
    int count = 8;
    MinMax speed{2.f, 4.f};
    MinMax lifetime{0.3f, 0.5f};
    MinMax size{0.15f, 0.28f};
    float gravity = 0.f;
    // A multiple of the starting size: below 1 the particles shrink as they age, above 1 they
    // swell, as the 1.6 and 1.8 of the soft circles do.
    float endSize = 0.3f;
    float endAlpha = 0.f;
    float radius = 0.1f;
    // The full circle throws particles in all directions; a narrow value makes a jet, aimed by
    // turn.
    float cone = 360.f;
    float turn = 0.f;  // degrees, for cones pointing away from the effect's up
    MinMax rotation{0.f, 360.f};
};

void AddBurst(GameObject& root, const Burst& b) {
    GameObject& go = GameObject::Create(b.sprite, &root);
    // The burst sits on its own child so that this turn aims its cone without turning the effect's
    // other parts.
    go.GetTransform().SetLocalEulerZ(b.turn);
    auto& ps = go.AddComponent<engine::ParticleSystem>();
    // Creating the object emits nothing by itself; the system has to be started from outside this
    // function.
    ps.playOnAwake = false;
    ps.loop = false;
    ps.duration = 0.05f;
    ps.rateOverTime = 0.f;
    // With the rate at zero, this burst at time 0 is the sole source of particles, which is why
    // maxParticles can equal its count exactly.
    ps.bursts = {engine::ParticleBurst{0.f, b.count}};
    ps.maxParticles = b.count;
    ps.startSpeed = b.speed;
    ps.startLifetime = b.lifetime;
    ps.startSize = b.size;
    ps.startRotation = b.rotation;
    ps.startColor = b.color;
    ps.gravity = {0.f, b.gravity};
    ps.endSizeScale = b.endSize;
    ps.endAlpha = b.endAlpha;
    ps.shapeRadius = b.radius;
    ps.coneAngle = b.cone;
    ps.worldSpace = true;  // the sparks stay where they flew even if the effect moves
    ps.sprite = b.sprite;
    ps.SetSortingLayerName(std::string(Bubble::kEffectLayer));
}

void AddPulse(GameObject& root, const char* sprite, Color color, float size, float seconds, float from, float to) {
    GameObject& go = GameObject::Create(sprite, &root);
    auto& r = go.AddComponent<engine::SpriteRenderer>(std::string(sprite));
    // The pulse scales this base size. A size of 0.6 with scales from 0.6 to 1.6 grows from 0.36
    // to 0.96 units.
    r.SetSize(engine::Vec2{size, size});
    r.SetColor(color);
    r.SetSortingLayerName(std::string(Bubble::kEffectLayer));
    auto& pulse = go.AddComponent<EffectSpritePulse>();
    pulse.seconds = seconds;
    pulse.fromScale = from;
    pulse.toScale = to;
    // The pulse writes the sprite's alpha on every step, so the colour's own alpha must be handed
    // over or it would be lost.
    pulse.fromAlpha = color.a;
}

Color Rgb(int r, int g, int b, float a = 1.f) {
    Color c = Color::FromBytes(r, g, b);
    c.a = a;
    return c;
}

// The look of each kind: what flies out and what swells.
void BuildEffect(EffectType type, GameObject& go) {
    const Color white = Color::White();
    const Color gold = Rgb(255, 198, 41);
    const Color orange = Rgb(255, 138, 31);
    switch (type) {
        case EffectType::Normal:  // tinted by the popped colour
            AddPulse(go, "ring", Color{1.f, 1.f, 1.f, 0.9f}, 0.6f, 0.3f, 0.6f, 1.6f);
            // Fields left out keep Burst's defaults, and those named must follow the order in
            // which Burst declares them, or the code does not compile.
            AddBurst(go, {.sprite = "circle", .count = 10, .speed = {2.f, 4.5f}, .gravity = -6.f});
            AddBurst(go, {.sprite = "spark", .count = 4, .speed = {1.f, 2.f}, .size = {0.2f, 0.3f}});
            break;
        case EffectType::Boom:
            AddPulse(go, "soft_circle", Color{1.f, 0.9f, 0.6f, 0.9f}, 1.2f, 0.35f, 0.5f, 2.2f);
            AddBurst(go, {.sprite = "spark", .color = orange, .count = 14, .speed = {3.f, 6.f}, .size = {0.25f, 0.4f}});
            AddBurst(go, {.sprite = "circle", .color = gold, .count = 10, .speed = {1.5f, 3.5f}, .gravity = -4.f});
            break;
        case EffectType::RoadBlock:
            AddBurst(go, {.sprite = "shard", .color = Rgb(150, 140, 170), .count = 10, .speed = {2.f, 4.f},
                          .lifetime = {0.4f, 0.6f}, .size = {0.2f, 0.35f}, .gravity = -10.f, .endSize = 0.8f});
            AddPulse(go, "soft_circle", Color{0.85f, 0.85f, 0.9f, 0.7f}, 0.9f, 0.3f, 0.6f, 1.5f);
            break;
        case EffectType::Bomb:
            AddPulse(go, "soft_circle", Color{1.f, 0.85f, 0.5f, 1.f}, 2.0f, 0.4f, 0.4f, 2.6f);
            AddPulse(go, "ring", Color{1.f, 0.6f, 0.2f, 1.f}, 2.0f, 0.45f, 0.3f, 2.4f);
            AddBurst(go, {.sprite = "spark", .color = gold, .count = 20, .speed = {4.f, 8.f}, .lifetime = {0.4f, 0.7f},
                          .size = {0.3f, 0.5f}});
            AddBurst(go, {.sprite = "circle", .color = orange, .count = 14, .speed = {2.f, 5.f},
                          .lifetime = {0.4f, 0.7f}, .gravity = -5.f});
            break;
        case EffectType::RocketItem:
        case EffectType::Rocket:
            AddPulse(go, "soft_circle", Color{1.f, 0.7f, 0.3f, 0.9f}, 1.0f, 0.3f, 0.5f, 1.8f);
            AddBurst(go, {.sprite = "spark", .color = gold, .count = 12, .speed = {3.f, 6.f}, .size = {0.2f, 0.35f}});
            AddBurst(go, {.sprite = "soft_circle", .color = Rgb(240, 67, 58, 0.8f), .count = 8, .speed = {0.5f, 1.5f},
                          .lifetime = {0.4f, 0.6f}, .size = {0.3f, 0.5f}, .endSize = 1.6f});
            break;
        case EffectType::Paintball:  // the paintball tints the splash to its new colour
            AddPulse(go, "soft_circle", white, 1.0f, 0.45f, 0.4f, 2.0f);
            AddPulse(go, "ring", white, 1.0f, 0.4f, 0.5f, 1.8f);
            break;
        case EffectType::Ice:
            AddBurst(go, {.sprite = "shard", .color = Rgb(190, 235, 255), .count = 12, .speed = {2.f, 4.5f},
                          .lifetime = {0.4f, 0.6f}, .size = {0.15f, 0.3f}, .gravity = -9.f, .endSize = 0.7f});
            AddBurst(go, {.sprite = "spark", .count = 5, .speed = {0.5f, 1.5f}, .size = {0.2f, 0.3f}});
            break;
        case EffectType::Cloud:
            AddBurst(go, {.sprite = "soft_circle", .color = Color{1.f, 1.f, 1.f, 0.9f}, .count = 9,
                          .speed = {0.6f, 1.6f}, .lifetime = {0.5f, 0.7f}, .size = {0.4f, 0.6f}, .endSize = 1.8f,
                          .radius = 0.25f});
            break;
        case EffectType::Arrow:  // along the arrow's line, both ways
            // Two 12-degree cones, one turned by half a circle, send 8 sparks each way along the
            // effect's up axis.
            for (float turn : {0.f, 180.f}) {
                AddBurst(go, {.sprite = "spark", .color = Rgb(120, 220, 255), .count = 8, .speed = {5.f, 9.f},
                              .size = {0.2f, 0.35f}, .cone = 12.f, .turn = turn});
            }
            AddPulse(go, "ring", Rgb(120, 220, 255), 0.7f, 0.3f, 0.5f, 1.6f);
            break;
        case EffectType::Brush:
            // Five colours with 3 stars each make 15 particles. A burst has one colour, so each
            // colour needs its own.
            for (const Color c : {Rgb(46, 134, 255), Rgb(60, 200, 74), Rgb(255, 210, 58), Rgb(240, 67, 58),
                                  Rgb(194, 75, 224)}) {
                AddBurst(go, {.sprite = "star", .color = c, .count = 3, .speed = {2.f, 4.f}, .size = {0.2f, 0.3f}});
            }
            break;
    }
}

// Each time is at least as long as the longest particle life or pulse in BuildEffect: 0.7 for the
// bomb's sparks against 0.8 here, 0.6 for the ice shards against 0.65, 0.6 for the rocket's smoke
// against the default 0.6. Lengthening a part there means checking its value here.
float Duration(EffectType type) {
    switch (type) {
        case EffectType::Bomb: return 0.8f;
        case EffectType::Cloud: return 0.75f;
        case EffectType::RoadBlock:
        case EffectType::Ice: return 0.65f;
        default: return 0.6f;
    }
}

void RegisterEffect(EffectType type) {
    const std::string name(EffectTypeName(type));
    // The builder runs later, when the template is instantiated, so it captures the type and its
    // own copy of the name by value.
    engine::Templates::Register("Effects/" + name, [type, name](GameObject* parent) -> GameObject& {
        GameObject& go = GameObject::Create(name, parent);
        auto& data = go.AddComponent<EffectData>();
        data.effectType = type;
        data.category = 0;
        data.maxCount = 30;
        data.duration = Duration(type);
        BuildEffect(type, go);
        return go;
    });
}

}  // namespace

void RegisterEffectTemplates() {
    // Walks the enum by number, so a kind whose value lies outside Normal to Brush gets no
    // template.
    for (int i = static_cast<int>(EffectType::Normal); i <= static_cast<int>(EffectType::Brush); ++i) {
        RegisterEffect(static_cast<EffectType>(i));
    }
    engine::Templates::Register(kScoresTextTemplate, [](GameObject* parent) -> GameObject& {
        GameObject& go = GameObject::Create("ScoresText", parent);
        auto& text = go.AddComponent<ScoresText>();
        text.scaleDuration = 0.2f;
        text.lifetime = 0.5f;
        text.dimDuration = 0.3f;
        text.moveUpValue = 0.5f;
        // Must share the object with ScoresText, because LateUpdate looks for its text and colour
        // on the same object.
        go.AddComponent<ScoresLabel>();
        return go;
    });
}

// ---- ScoresLabel ----

bool ScoresLabel::EnsureLabel() {
    // A label already made is reused. Otherwise one is made only once this object sits under a
    // pool with a live label layer; until then this returns false and LateUpdate tries again next
    // frame.
    if (label_.Get()) return true;
    ScoresTextPool* pool = GetGameObject().GetComponentInParent<ScoresTextPool>();
    GameObject* layer = pool ? pool->labelLayer.Get() : nullptr;
    if (!layer) return false;
    GameObject& go = GameObject::Create("ScoresLabel", layer);
    auto& rect = engine::EnsureRect(go);
    rect.SetSizeDelta({240.f, 80.f});
    auto& label = go.AddComponent<engine::Text>();
    label.SetFontSize(54);
    label.SetFontStyle(engine::Text::FontStyle::Bold);
    label.SetAlignment(engine::TextAnchor::MiddleCenter);
    label.SetHorizontalOverflow(engine::Text::HorizontalWrapMode::Overflow);
    // Keeps a floating score from catching taps meant for the UI beneath it.
    label.SetRaycastTarget(false);
    label_ = go;
    return true;
}

void ScoresLabel::OnEnable() {
    // The label is not a child of this object, so switching this object on or off would not reach
    // it without OnEnable and OnDisable passing it on.
    if (GameObject* go = label_.Get()) go->SetActive(true);
}

void ScoresLabel::OnDisable() {
    if (GameObject* go = label_.Get()) go->SetActive(false);
}

// Runs after the frame's Update calls, so text, colour, place and scale are copied once they have
// been changed for this frame.
void ScoresLabel::LateUpdate() {
    if (!EnsureLabel()) return;
    GameObject& go = *label_.Get();
    if (!go.IsActiveSelf()) go.SetActive(true);
    if (auto* source = GetComponent<ScoresText>()) {
        if (auto* label = go.GetComponent<engine::Text>()) {
            label->SetText(source->shownText);
            label->SetColor(source->color);
        }
    }
    go.GetTransform().SetPosition(UiSpace::WorldToUi(GetTransform().Position(), go));
    // Only the width and height scales are taken over; depth stays at 1.
    const engine::Vec3 s = GetTransform().LocalScale();
    go.GetTransform().SetLocalScale({s.x, s.y, 1.f});
}

void ScoresLabel::OnDestroy() {
    // The label would outlive this object under its other parent. The mark is tested so that a
    // label already being destroyed is not destroyed twice.
    if (GameObject* go = label_.Get(); go && !go->IsMarkedForDestroy()) engine::Destroy(*go);
}

// ---- EffectSpritePulse ----

void EffectSpritePulse::OnEnable() {
    // A reused object still carries the faded end state of its last showing. Applying at once puts
    // the starting scale and alpha back before the first Update.
    elapsed_ = 0.f;
    Apply();
}

void EffectSpritePulse::Update() {
    // The step that crosses the end still runs and is clamped in Apply, so the sprite finishes
    // exactly at toScale with zero alpha; after that nothing is written.
    if (elapsed_ >= seconds) return;
    elapsed_ += engine::Time::DeltaTime();
    Apply();
}

void EffectSpritePulse::Apply() {
    // A zero or negative length counts as finished, which also avoids dividing by zero.
    const float k = seconds > 0.f ? std::clamp(elapsed_ / seconds, 0.f, 1.f) : 1.f;
    // Growth is fast at first and slows toward the end, while the fade is linear. Halfway from 0.4
    // to 1.5 the eased share is 0.75, giving a scale of 1.225 with half the alpha left.
    const float s = fromScale + (toScale - fromScale) * (1.f - (1.f - k) * (1.f - k));
    GetTransform().SetLocalScale({s, s, 1.f});
    if (auto* r = GetComponent<engine::SpriteRenderer>()) {
        // Only the alpha is replaced, so a tint given to the sprite survives the fade.
        Color c = r->GetColor();
        c.a = fromAlpha * (1.f - k);
        r->SetColor(c);
    }
}

}  // namespace Battle
