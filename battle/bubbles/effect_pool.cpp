/*
 * Lends out effect objects by type and takes them back for reuse. Get hands out an idle object or
 * builds one from its template, Play starts the particles and a timer, and when the timer ends the
 * effect gives itself back through Release. A serial number ties each timer to its own play, so an
 * effect stopped or restarted early is not returned by an old timer. Callers must handle a null
 * pool and a null object.
 */
#include "battle/bubbles/effect_pool.h"

#include <algorithm>

#include "engine/anim/particle_system.h"
#include "engine/object/templates.h"
#include "engine/task/task.h"
#include "engine/task/task_scheduler.h"

namespace Battle {

std::string_view EffectTypeName(EffectType type) {
    switch (type) {
        case EffectType::Normal: return "Normal";
        case EffectType::Boom: return "Boom";
        case EffectType::RoadBlock: return "RoadBlock";
        case EffectType::Bomb: return "Bomb";
        case EffectType::RocketItem: return "RocketItem";
        case EffectType::Rocket: return "Rocket";
        case EffectType::Paintball: return "Paintball";
        case EffectType::Ice: return "Ice";
        case EffectType::Cloud: return "Cloud";
        case EffectType::Arrow: return "Arrow";
        case EffectType::Brush: return "Brush";
    }
    return "";
}

// Remembers the scale so that enabling and disabling can both undo changes made during a play.
void EffectData::Awake() { originScale = GetTransform().LocalScale(); }

void EffectData::OnEnable() { GetTransform().SetLocalScale(originScale); }

void EffectData::OnDisable() {
    GetTransform().SetLocalScale(originScale);
    ++playSerial_;  // a stopped effect's end report is void
}

void EffectData::Play() {
    // Category 0 starts its particles in the effect's colour, over the earlier effects.
    if (category == 0) {
        std::vector<engine::ParticleSystem*> systems = GetGameObject().GetComponentsInChildren<engine::ParticleSystem>(true);
        // Base colours are read once and kept, since startColor is overwritten below. Tinting the
        // stored result again would darken it: 0.5 applied twice gives 0.25. They are read anew
        // only when the number of particle systems changes.
        if (baseColors_.size() != systems.size()) {
            baseColors_.clear();
            for (engine::ParticleSystem* ps : systems) baseColors_.push_back(ps->startColor);
        }
        for (size_t i = 0; i < systems.size(); ++i) {
            engine::ParticleSystem* ps = systems[i];
            const engine::Color b = baseColors_[i];
            ps->startColor = engine::Color{b.r * startColor.r, b.g * startColor.g, b.b * startColor.b, b.a * startColor.a};
            ps->SetSortingOrder(sortingOrder);
            // Drops particles left from an earlier use before the restart.
            ps->Clear(false);
            ps->Play(false);
        }
    }
    // If play 4 is restarted as play 5, the timer of 4 finds a different serial and does nothing.
    const uint32_t serial = ++playSerial_;
    // The effect outlives the bubble whose pop starts it: its timer belongs to it alone.
    engine::TaskOwnerScope scope(*this);
    engine::Spawn(*this, [this, serial]() -> engine::Task<> {
        // The duration is in seconds and the delay in milliseconds: 0.5 becomes 500.
        co_await engine::Delay(static_cast<int>(duration * 1000.f));
        if (serial == playSerial_) OnAnimationFinish();
    }).Forget();
}

void EffectData::OnAnimationFinish() {
    if (EffectPool* pool = EffectPool::Instance()) pool->Release(effectType, GetGameObject());
}

EffectPool* EffectPool::Instance() {
    EffectPool* p = instance.Get();
    // A pool already marked for destruction is passed over, and a new search replaces the cached
    // one; the result may be null.
    if (p && !p->IsMarkedForDestroy()) return p;
    p = engine::FindObjectOfType<EffectPool>();
    instance = p;
    return p;
}

void EffectPool::Awake() { instance = this; }

void EffectPool::OnDestroy() {
    // Clears the reference only if it is this pool, so a newer pool that took the place stays
    // registered.
    if (instance.Get() == this) instance.Reset();
}

bool EffectPool::LoadEffectPrefab(EffectType type) {
    if (typePrefabDic.contains(type)) return true;
    std::string path = prefix + std::string(EffectTypeName(type));
    if (!engine::Templates::Has(path)) return false;  // the next request looks again
    typePrefabDic.emplace(type, std::move(path));
    return true;
}

engine::GameObject* EffectPool::Get(EffectType type) {
    if (!LoadEffectPrefab(type)) return nullptr;
    // Creates the queue entry on first use. Release ignores a type without one, so only types
    // requested here are ever pooled.
    auto& queue = effectPoolDic[type];
    while (!queue.empty()) {
        engine::GameObject* go = queue.front().Get();
        queue.pop_front();
        // Objects destroyed while idle are dropped here and the search goes on.
        if (!go || go->IsMarkedForDestroy()) continue;
        go->SetActive(true);
        return go;
    }
    engine::GameObject* go = engine::Templates::Instantiate(typePrefabDic[type], &GetGameObject());
    if (!go) return nullptr;
    if (auto* data = go->GetComponent<EffectData>(); data && !dataDic.contains(type)) {
        // The first instance built sets the idle limit for its type.
        dataDic[type] = data->maxCount;
    }
    // A new object comes back inactive but a reused one active, so callers activate it either way.
    go->SetActive(false);
    return go;
}

void EffectPool::PlayFx(EffectType type, engine::Vec3 pos, float rotationZ) {
    engine::GameObject* go = Get(type);
    if (!go) return;
    go->SetActive(true);
    auto* data = go->GetComponent<EffectData>();
    if (!data) return;
    go->GetTransform().SetPosition(pos);
    go->GetTransform().SetEulerZ(rotationZ);
    if (data->category == 0) data->sortingOrder = curSortingOrder++;
    // Other categories are only activated and placed; no timer is started for them here.
    if (data->category == 0 || data->category == 1) data->Play();
}

void EffectPool::Release(EffectType type, engine::GameObject& releaseFx) {
    auto it = effectPoolDic.find(type);
    if (it == effectPoolDic.end()) return;
    auto& queue = it->second;
    // Limits idle objects, not those in use. With a maxCount of 5 and five idle, the sixth to
    // return is destroyed; 30 applies when no limit was recorded.
    const auto cap = dataDic.contains(type) ? dataDic[type] : 30;
    if (static_cast<int>(queue.size()) >= cap) {
        engine::Destroy(releaseFx);
        return;
    }
    engine::Ref<engine::GameObject> ref(releaseFx);
    // A second release of the same object must not queue it twice, or two callers could get it at
    // once.
    if (std::find(queue.begin(), queue.end(), ref) != queue.end()) return;
    releaseFx.GetTransform().SetParent(&GetTransform());
    queue.push_back(ref);
    // Disabling also advances the effect's serial, which voids a timer still running.
    releaseFx.SetActive(false);
}

// Counts queue entries, including objects destroyed while idle that Get has not yet dropped.
size_t EffectPool::IdleCount(EffectType type) const {
    auto it = effectPoolDic.find(type);
    return it == effectPoolDic.end() ? 0 : it->second.size();
}

}  // namespace Battle
