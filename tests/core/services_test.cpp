#include "core/services.h"

#include <gtest/gtest.h>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "scene_support.h"

namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual int Greet() { return 0; }
};

class GreeterComponent final : public engine::Component, public IGreeter {
public:
    int Greet() override { return 7; }
};

class FixedGreeter final : public IGreeter {
public:
    int Greet() override { return 3; }
};

// A scene object provides a service for as long as it lives, and no longer.
TEST(Services, AnObjectProviderEndsWithTheObject) {
    core_test::SceneFixture scene;
    engine::GameObject& go = engine::GameObject::Create("Greeter");
    Common::Services::ProvideObject<IGreeter>(go.AddComponent<GreeterComponent>());
    EXPECT_EQ(Common::Services::Get<IGreeter>().Greet(), 7);

    engine::DestroyImmediate(go);
    EXPECT_FALSE(Common::Services::IsProvided<IGreeter>());
    EXPECT_EQ(Common::Services::Get<IGreeter>().Greet(), 0);
}

// A test's scope over an object provider restores it, and a later provider is not dropped
// with the object it replaced.
TEST(Services, ScopesAndLaterProvidersOutliveAnObjectProvider) {
    core_test::SceneFixture scene;
    engine::GameObject& go = engine::GameObject::Create("Greeter");
    Common::Services::ProvideObject<IGreeter>(go.AddComponent<GreeterComponent>());
    FixedGreeter fixed;
    {
        Common::Services::Scope<IGreeter> scope(fixed);
        EXPECT_EQ(Common::Services::Get<IGreeter>().Greet(), 3);
    }
    EXPECT_EQ(Common::Services::Get<IGreeter>().Greet(), 7);

    Common::Services::Provide<IGreeter, FixedGreeter>();
    engine::DestroyImmediate(go);
    EXPECT_EQ(Common::Services::Get<IGreeter>().Greet(), 3);
}

}  // namespace
