/*
 * Exercises a pool that hands out game objects, queues them when they are released and reuses the
 * one that has waited longest. The fixture registers a template whose factory counts its calls in
 * `made`, which tells a reused object from a new one. A test either fills the queue first with
 * Init or goes straight to GetObj, which creates an object when the queue is empty.
 */
#include "core/object_pool.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "scene_support.h"
#include "tests/support/test_world.h"

namespace {

using Common::ObjectPool;
using Common::PooledObject;

class ObjectPoolTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The factory captures this fixture, so it is registered anew for each test and must not
        // run after the test has ended.
        engine::Templates::Register("Test/Player", [this](engine::GameObject* parent) -> engine::GameObject& {
            ++made;
            return engine::GameObject::Create("Player", parent);
        });
        pool = &engine::GameObject::Create("Pool").AddComponent<ObjectPool>();
        pool->prefab = "Test/Player";
        pool->maxSize = 2;
        pool->initSize = 2;
    }

    core_test::SceneFixture scenes;
    ObjectPool* pool = nullptr;
    int made = 0;
};

TEST_F(ObjectPoolTest, ReusesIdleObjectsOldestFirst) {
    pool->Init();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(pool->IdleCount(), 2u);

    engine::GameObject* a = pool->GetObj();
    engine::GameObject* b = pool->GetObj();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsActiveSelf());
    EXPECT_EQ(a->Parent(), &pool->GetGameObject());
    EXPECT_EQ(a->GetComponent<PooledObject>()->objPool.Get(), pool);
    EXPECT_EQ(made, 2);

    pool->ReleaseObj(*a);
    pool->ReleaseObj(*a);  // twice: still queued once
    EXPECT_EQ(pool->IdleCount(), 1u);
    EXPECT_FALSE(a->IsActiveSelf());
    EXPECT_EQ(pool->GetObj(), a);
    EXPECT_EQ(pool->GetObj()->Name(), "Player");  // queue empty: a new one
    EXPECT_EQ(made, 3);
}

TEST_F(ObjectPoolTest, AFullQueueDestroysTheExtra) {
    engine::GameObject* objs[3] = {pool->GetObj(), pool->GetObj(), pool->GetObj()};
    // The Ref turns null once its object is gone, which a raw pointer could not show.
    engine::Ref<engine::GameObject> third(objs[2]);
    for (auto* go : objs) pool->ReleaseObj(*go);
    EXPECT_EQ(pool->IdleCount(), 2u);
    scenes.Step();
    EXPECT_FALSE((third.Get() != nullptr));
}

TEST_F(ObjectPoolTest, AnIdleObjectDestroyedElsewhereIsSkipped) {
    pool->Init();
    engine::GameObject* first = pool->GetObj();
    pool->ReleaseObj(*first);  // queue: second, first
    engine::GameObject* second = pool->GetObj();
    pool->ReleaseObj(*second);  // queue: first, second
    // The destroyed object was at the head of the queue, so GetObj has to pass over its entry to
    // reach the second.
    engine::DestroyImmediate(*first);
    EXPECT_EQ(pool->GetObj(), second);
}

TEST_F(ObjectPoolTest, MissingTemplateIsAnError) {
    pool->prefab = "Test/Nothing";
    engine::ScopedLogCapture log;
    EXPECT_EQ(pool->GetObj(), nullptr);
    EXPECT_TRUE(log.Contains("Test/Nothing", engine::LogLevel::Error));
}

TEST_F(ObjectPoolTest, ResetPoolReleasesActiveObjects) {
    pool->GetObj();
    pool->GetObj();
    pool->ResetPool();
    EXPECT_EQ(pool->IdleCount(), 2u);
}

}  // namespace
