#include "core/game_mode.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"

namespace {

using Common::GameMode;

// Stored and given numbers keep their mode; one the game has no rules for plays Normal and
// says so, rather than reaching a switch over the modes with a value none of its cases name.
TEST(GameModeFromInt, KnownValuesKeepTheirModeUnknownOnesPlayNormal) {
    const struct {
        int value;
        GameMode mode;
        bool logged;
    } cases[] = {
        {0, GameMode::Normal, false},       {1, GameMode::CollectGems, false},
        {2, GameMode::SaveTheMars, false},  {3, GameMode::CollectCoins, false},
        {4, GameMode::CollectDrops, false}, {5, GameMode::WowChallenge, false},
        {6, GameMode::Normal, true},        {-1, GameMode::Normal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        engine::ScopedLogCapture log;
        EXPECT_EQ(Common::GameModeFromInt(c.value), c.mode);
        EXPECT_EQ(log.Contains("no game mode", engine::LogLevel::Error), c.logged);
    }
}

}  // namespace
