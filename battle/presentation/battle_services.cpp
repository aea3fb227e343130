/*
 * Holds the single table of hooks, created empty on first use; resetting empties every hook.
 */
#include "battle/presentation/battle_services.h"

namespace Battle {

BattleServices& GetBattleServices() {
    static BattleServices services;
    return services;
}

void ResetBattleServices() { GetBattleServices() = {}; }

}  // namespace Battle
