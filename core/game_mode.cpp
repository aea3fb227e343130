/*
 * Turns a number into a GameMode with one range check, which works because the enumerators run
 * from 0 to 5 without gaps.
 */
#include "core/game_mode.h"

#include <string>

#include "engine/base/log.h"

namespace Common {

GameMode GameModeFromInt(int value) {
    if (value >= static_cast<int>(GameMode::Normal) && value <= static_cast<int>(GameMode::WowChallenge))
        return static_cast<GameMode>(value);
    engine::Log::Error("[GameMode] " + std::to_string(value) + " is no game mode; playing Normal");
    return GameMode::Normal;
}

}  // namespace Common
