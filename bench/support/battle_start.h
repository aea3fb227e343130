#pragma once
// Loads the battle scene of the level in Global::BattleData and steps until its battle has
// started.

#include <benchmark/benchmark.h>

#include "battle/battle.h"
#include "core/global.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"

namespace bench {

// The started battle; null, with the benchmark skipped, when the scene or the start fails.
inline Battle::Battle* StartBattle(engine::test::HeadlessEngine& eng, benchmark::State& state) {
    if (!engine::SceneManager::LoadSceneNow("Battle")) {
        state.SkipWithError("no battle scene");
        return nullptr;
    }
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    if (!eng.StepUntil([&] { return battle && battle->IsStarted(); }, 2000)) {
        state.SkipWithError("the battle did not start");
        return nullptr;
    }
    return battle;
}

}  // namespace bench
