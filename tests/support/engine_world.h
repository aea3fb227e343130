#pragma once
// The engine's process-wide registries and a world that resets them, for the engine's own
// tests. Tests above the engine use TestWorld (tests/support/test_world.h), which resets
// these too, in its own order.

#include <gtest/gtest.h>

#include "tests/support/registry.h"

namespace test_world {

// The scene graph and what runs on it (tweens, tasks, frame hooks, scenes, templates): reset
// first, so objects that reach other registries while they go still find them.
const Registries& EngineScene();
// The rest of the engine (clock, input, audio, physics, settings store, data folder ...):
// reset last.
const Registries& EngineProcess();

void Reset(const Registries& registries);

// Worlds nest: only the outermost one resets, when it starts and when it ends, so a helper
// that holds a world inside a fixture that holds one does not wipe the fixture's set-up.
class WorldDepth {
public:
    // True for the outermost world.
    static bool Enter();
    // True when the outermost world ends.
    static bool Leave();
};

// RAII: a clean engine for the length of a test.
class EngineWorld {
public:
    EngineWorld();
    ~EngineWorld();
    EngineWorld(const EngineWorld&) = delete;
    EngineWorld& operator=(const EngineWorld&) = delete;

    // Resets every engine registry now.
    static void Reset();
};

// A fixture base whose tests run in a clean engine.
class EngineWorldTest : public ::testing::Test {
private:
    EngineWorld world_;
};

}  // namespace test_world
