#pragma once
// One test world: every process-wide registry of the game (the scene graph, the service
// registry, the ad and sign-in managers, the SDK stand-ins, the event center, the save and
// the settings store, the clocks ...) reset in one place and in one order. A test holds a
// TestWorld, or its fixture derives from WorldTest; helpers that hold one inside a fixture
// that holds one leave the reset to the outer one.
//
// A new process-wide registry is added to the list in test_world.cpp (or, for the engine,
// engine_world.cpp), with a way to dirty it and to tell it is back at its default, and the
// world's own test checks it.
//
// Caches of what read-only files say (parsed looks, the loaded config tables) stay.

#include <gtest/gtest.h>

#include "tests/support/engine_world.h"
#include "tests/support/registry.h"

namespace test_world {

// Every registry in reset order: the game's that own scene objects or threads, the scene
// graph, the game's other ones, then the engine's process-wide ones.
const Registries& All();

// RAII: a clean game for the length of a test.
class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Resets every registry now (a test that starts the process over).
    static void Reset();
};

// A fixture base whose tests run in a clean game.
class WorldTest : public ::testing::Test {
private:
    TestWorld world_;
};

}  // namespace test_world
