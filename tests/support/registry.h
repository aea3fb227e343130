#pragma once
// One process-wide registry of the game, as the test world sees it: how to put it back to
// its start-of-run state, and, for the world's own test, how to move it off that state and
// tell whether it is back. A registry no test can observe from outside leaves dirty and
// isDefault empty, and the world's test names it as such.

#include <vector>

namespace test_world {

struct Registry {
    const char* name;
    void (*reset)();
    void (*dirty)() = nullptr;
    bool (*isDefault)() = nullptr;
};

using Registries = std::vector<Registry>;

}  // namespace test_world
