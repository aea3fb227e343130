/*
 * Tests the singleton bases through small services declared here, one for each base. Two services
 * are components on game objects that must outlive a scene switch, so their tests step frames and
 * switch scenes between calls to Instance(). The other two are plain objects, checked for a single
 * construction and for keeping what was written to them.
 */
#include "core/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "scene_support.h"
#include "tests/support/test_world.h"

namespace test_services {

class PanelService final : public GameMain::Singleton<PanelService> {
public:
    int awakeRuns = 0;

protected:
    void Awake() override {
        // The base Awake runs before IsInstance() is asked. A duplicate returns early, so
        // awakeRuns stays 0 on it and reaches 1 on the instance.
        Singleton::Awake();
        if (!IsInstance()) return;
        ++awakeRuns;
    }
};

class PlainService final : public BaseSpace::Singleton<PlainService> {
public:
    int calls = 0;
};

class IconService final : public BaseSpace::MonoSingleton<IconService> {};

class Bridge final : public Common::SingletonBase<Bridge> {
public:
    int value = 0;

private:
    // The constructor is private, so other code cannot make a second Bridge; friendship is what
    // gives the base access to it.
    friend class Common::SingletonBase<Bridge>;
    Bridge() = default;
};

}  // namespace test_services

namespace {

using test_services::PanelService;

class SingletonTest : public test_world::WorldTest {
protected:
    core_test::SceneFixture scenes;
};

TEST_F(SingletonTest, InstanceMakesOnePersistentObjectNamedAfterTheType) {
    PanelService& first = PanelService::Instance();
    EXPECT_EQ(first.GetGameObject().Name(), "PanelService");
    EXPECT_EQ(&PanelService::Instance(), &first);
    EXPECT_EQ(first.awakeRuns, 1);

    // The handle is taken before the switch, so Live() can tell whether the object survived
    // without reading through a reference that might dangle.
    engine::Ref<PanelService> handle(first);
    scenes.SwitchScene("Battle");
    ASSERT_TRUE(handle.Live());
    EXPECT_EQ(&PanelService::Instance(), handle.Get());
}

TEST_F(SingletonTest, ASceneCopyRemovesItselfAndTheFirstStays) {
    PanelService& first = PanelService::Instance();
    engine::GameObject& copyObject = engine::GameObject::Create("PanelCopy");
    // Instance() has already run, so this component is the duplicate. It is gone only after
    // scenes.Step() below, and its fields are read before that.
    PanelService& copy = copyObject.AddComponent<PanelService>();
    engine::Ref<engine::GameObject> copyHandle(copyObject);
    EXPECT_FALSE(copy.IsInstance());
    EXPECT_EQ(copy.awakeRuns, 0);
    scenes.Step();
    EXPECT_FALSE((copyHandle.Get() != nullptr));
    EXPECT_EQ(&PanelService::Instance(), &first);
}

TEST_F(SingletonTest, ADestroyedInstanceIsFoundOrMadeAgain) {
    PanelService& first = PanelService::Instance();
    engine::Destroy(first.GetGameObject());
    // Already gone for the game while it waits for the end of the frame.
    PanelService& second = PanelService::Instance();
    // The first object is not yet freed, so a different address proves a new object rather than a
    // reuse of the same memory.
    EXPECT_NE(&second, &first);
    scenes.Step();
    EXPECT_TRUE(PanelService::HasInstance());
    EXPECT_EQ(&PanelService::Instance(), &second);
}

TEST_F(SingletonTest, PlainSingletonIsMadeOnceAndLogsItsBirth) {
    engine::ScopedLogCapture log;
    std::vector<test_services::PlainService*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the vector needs no lock, and i is captured by
    // value because the loop goes on changing it. The joins come before the slots are read.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &test_services::PlainService::Instance(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(log.Sink().Count("New Instance:test_services::PlainService Hash :"), 1u);
}

TEST_F(SingletonTest, MonoSingletonMakesANamedPersistentObject) {
    auto& icon = test_services::IconService::Instance();
    EXPECT_EQ(icon.GetGameObject().Name(), "(singleton) test_services::IconService");
    EXPECT_EQ(&test_services::IconService::Instance(), &icon);
    scenes.SwitchScene("Battle");
    EXPECT_EQ(&test_services::IconService::Instance(), &icon);
    EXPECT_FALSE(test_services::IconService::IsDestroy());
    // DestroyImmediate does not wait for the end of the frame, so IsDestroy() must turn true with
    // no step in between.
    engine::DestroyImmediate(icon.GetGameObject());
    EXPECT_TRUE(test_services::IconService::IsDestroy());
}

TEST_F(SingletonTest, SingletonBaseKeepsItsInstance) {
    test_services::Bridge::Instance().value = 5;
    EXPECT_EQ(test_services::Bridge::Instance().value, 5);
}

}  // namespace
