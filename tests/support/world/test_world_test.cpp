// Every registry the world knows is moved off its default, and one reset of the world puts
// each back: a registry listed without a working reset, or reset out of order so a later
// step dirties an earlier one again, fails here.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/test_world.h"

namespace {

using test_world::All;
using test_world::Registry;
using test_world::TestWorld;

// Registries whose state no test reads back from outside; they are reset all the same.
const std::set<std::string> kUnobservable{"overlay passes", "damage drawing", "java thread", "game analytics", "analytics run"};

TEST(TestWorld, ResetLeavesEveryRegistryAtItsDefault) {
    TestWorld world;
    for (const Registry& r : All()) {
        const bool checked = r.dirty && r.isDefault;
        EXPECT_TRUE(checked || kUnobservable.count(r.name)) << r.name << ": give it a dirty and a default check";
        EXPECT_TRUE(!r.isDefault || r.isDefault()) << r.name << " starts off its default";
    }
    for (const Registry& r : All()) {
        if (!r.dirty || !r.isDefault) continue;
        r.dirty();
        EXPECT_FALSE(r.isDefault()) << r.name << ": the dirty step does not show";
    }
    TestWorld::Reset();
    for (const Registry& r : All()) {
        if (r.isDefault) {
            EXPECT_TRUE(r.isDefault()) << r.name << " is not reset";
        }
    }
}

TEST(TestWorld, OnlyTheOutermostWorldResets) {
    TestWorld outer;
    Registry const* services = nullptr;
    for (const Registry& r : All()) {
        if (std::string(r.name) == "services") services = &r;
    }
    ASSERT_NE(services, nullptr);
    services->dirty();
    {
        TestWorld inner;
        EXPECT_FALSE(services->isDefault()) << "an inner world keeps the outer one's set-up";
    }
    EXPECT_FALSE(services->isDefault()) << "and leaves it when it ends";
}

TEST(TestWorld, TheOutermostWorldResetsWhenItEnds) {
    {
        TestWorld world;
        for (const Registry& r : All()) {
            if (r.dirty) r.dirty();
        }
    }
    for (const Registry& r : All()) {
        if (r.isDefault) {
            EXPECT_TRUE(r.isDefault()) << r.name;
        }
    }
}

}  // namespace
