#pragma once
// Pooled battle effects: one queue of idle objects per kind, each kind's template
// ("Effects/<Name>") looked up on first use. An effect returns itself when it ends.

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Battle {

// Also the effects' template names under "Effects/".
enum class EffectType : int {
    Normal = 0,
    Boom = 1,
    RoadBlock = 2,
    Bomb = 3,
    RocketItem = 4,
    Rocket = 5,
    Paintball = 6,
    Ice = 7,
    Cloud = 8,
    Arrow = 9,
    Brush = 10,
};

std::string_view EffectTypeName(EffectType type);

// On every effect template: how the pool keeps it and how long it plays. The particle
// systems are stand-ins here, so `duration` says when the effect has ended.
class EffectData final : public engine::Component {
public:
    int maxCount = 30;
    int defaultCount = 15;  // carried only
    int category = 0;       // 0 particles, 1 animation
    std::string animName;
    EffectType effectType = EffectType::Normal;
    float duration = 1.f;
    // Given by the pool to each new particle effect so later ones draw above earlier ones.
    int sortingOrder = 0;
    // The start colour of the particles (the colour bubbles tint their pop).
    engine::Color startColor = engine::Color::White();
    engine::Vec3 originScale{1.f, 1.f, 1.f};

    // Starts the effect; it goes back to the pool when it has played.
    void Play();
    // The end event of the animation (category 1) or of the particles.
    void OnAnimationFinish();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    uint32_t playSerial_ = 0;
    // The particle systems' own colours, taken at the first play; startColor tints them.
    std::vector<engine::Color> baseColors_;
};

class EffectPool final : public engine::Component {
public:
    // The scene's pool; the first one found when none registered itself.
    static EffectPool* Instance();

    void PlayFx(EffectType type, engine::Vec3 pos) { PlayFx(type, pos, 0.f); }
    void PlayFx(EffectType type, engine::Vec3 pos, float rotationZ);
    // An inactive or fresh effect object for the caller to place and start; null when the
    // kind has no template.
    engine::GameObject* Get(EffectType type);
    // Back to the queue, or destroyed when the queue is full.
    void Release(EffectType type, engine::GameObject& releaseFx);

    size_t IdleCount(EffectType type) const;

    std::string prefix = "Effects/";
    int curSortingOrder = 0;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool LoadEffectPrefab(EffectType type);

    std::map<EffectType, std::deque<engine::Ref<engine::GameObject>>> effectPoolDic;
    std::map<EffectType, std::string> typePrefabDic;
    std::map<EffectType, int> dataDic;  // maxCount of each kind's template
    static inline engine::Ref<EffectPool> instance;
};

}  // namespace Battle
