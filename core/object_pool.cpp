/*
 * Recycles game objects through a first-in, first-out queue of references to inactive ones. Init
 * and GetObj both build through CreateObj, which ties a new object to its pool, and ReleaseObj
 * checks that tie before it queues or destroys anything. Objects handed out are not recorded here,
 * so ResetPool looks for them among the pool's children.
 */
#include "core/object_pool.h"

#include "engine/base/log.h"
#include "engine/object/templates.h"

namespace Common {

void ObjectPool::Init() {
    for (int i = 0; i < initSize; ++i) {
        engine::GameObject* go = CreateObj();
        if (!go) return;
        go->SetActive(false);
        pool_.emplace_back(go);
    }
}

engine::GameObject* ObjectPool::CreateObj() {
    // The new object goes under the pool's own game object, where ResetPool later looks for it.
    engine::GameObject* go = engine::Templates::Instantiate(prefab, &GetGameObject());
    if (!go) {
        engine::Log::Error("[ObjectPool] no template \"" + prefab + "\" for pool " + GetGameObject().Name());
        return nullptr;
    }
    go->AddComponent<PooledObject>().objPool = this;
    return go;
}

engine::GameObject* ObjectPool::GetObj() {
    while (!pool_.empty()) {
        engine::Ref<engine::GameObject> next = pool_.front();
        pool_.pop_front();
        // An idle object destroyed by someone else is simply dropped.
        if (engine::GameObject* go = next.Get(); go && next.Live()) {
            go->SetActive(true);
            return go;
        }
    }
    engine::GameObject* go = CreateObj();
    if (go) go->SetActive(true);
    return go;
}

bool ObjectPool::IsQueued(const engine::GameObject& go) const {
    for (const auto& ref : pool_)
        if (ref.Get() == &go) return true;
    return false;
}

void ObjectPool::ReleaseObj(engine::GameObject& go) {
    go.SetActive(false);
    PooledObject* pooled = go.GetComponent<PooledObject>();
    if (!pooled || pooled->objPool.Get() != this) {
        engine::Log::Warning("[ObjectPool] " + go.Name() + " does not belong to pool " + GetGameObject().Name());
        return;
    }
    if (IsQueued(go)) return;
    // A negative maxSize counts as 0; cast straight to size_t it would become a huge limit.
    if (pool_.size() >= static_cast<size_t>(maxSize < 0 ? 0 : maxSize)) {
        engine::Destroy(go);
        return;
    }
    pool_.emplace_back(&go);
}

void ObjectPool::ResetPool() {
    // Releasing may destroy a child, so the matches are collected first and each reference is
    // checked again before use.
    std::vector<engine::Ref<engine::GameObject>> active;
    for (const auto& child : GetGameObject().Children())
        if (child->IsActiveSelf() && child->GetComponent<PooledObject>()) active.emplace_back(child.get());
    for (auto& ref : active)
        if (engine::GameObject* go = ref.Get()) ReleaseObj(*go);
}

}  // namespace Common
