#pragma once
// A small pool of screen objects made from one template, for short-lived things such as
// sound players and floating score texts.
//
// GetObj hands out the oldest idle object (or makes a new one: the pool never refuses);
// ReleaseObj deactivates an object and queues it while fewer than maxSize are idle, else
// destroys it. An object is never queued twice.

#include <deque>
#include <string>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Common {

class ObjectPool;

// Added to every object a pool makes: the way back to its pool.
class PooledObject final : public engine::Component {
public:
    engine::Ref<ObjectPool> objPool;
};

class ObjectPool final : public engine::Component {
public:
    // Template path (engine::Templates) of the pooled objects, set with the scene.
    std::string prefab;
    // Most idle objects kept; idle objects Init makes.
    int maxSize = 10;
    int initSize = 0;

    // Makes initSize idle objects.
    void Init();
    // An active object from the queue or a new one; null (logged) when the template is missing.
    engine::GameObject* GetObj();
    // Back to the queue, or destroyed when the queue is full. Releasing an object twice, or
    // one of another pool, only deactivates it.
    void ReleaseObj(engine::GameObject& go);
    // Releases every active pooled object under the pool.
    void ResetPool();

    size_t IdleCount() const { return pool_.size(); }

private:
    engine::GameObject* CreateObj();
    bool IsQueued(const engine::GameObject& go) const;

    std::deque<engine::Ref<engine::GameObject>> pool_;
};

}  // namespace Common
