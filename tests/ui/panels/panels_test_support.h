#pragma once
// A headless engine with the "Main" and "Battle" scenes registered and a stand-in battle
// component, so the panel queue can tell whether a battle runs.

#include <gtest/gtest.h>

#include "core/event_center.h"
#include "core/global.h"
#include "ui/panel_manager.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "tests/support/test_world.h"

namespace Battle {
// The core sees the battle only as a live object; this stands in for the real one.
class Battle final : public engine::Component {};
}  // namespace Battle

namespace panels_test {

class PanelsFixture : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::SceneManager::Register("Main", 1, [] {});
        engine::SceneManager::Register("Battle", 2, [] {});
        engine::SceneManager::LoadSceneNow("Main");
    }
    void SetBattleRunning(bool running) {
        if (running) {
            auto& go = engine::GameObject::Create("Battle");
            Common::Global::Object::battle = &go.AddComponent<Battle::Battle>();
        } else if (auto* b = Common::Global::Object::battle.Get()) {
            engine::Destroy(b->GetGameObject());
            eng.Step();
        }
    }

    engine::test::HeadlessEngine eng;
};

}  // namespace panels_test
