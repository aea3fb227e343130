#pragma once
// Every coin label on screen follows the save's coin total through one notice on the event
// hub (UpdateCoin with the new total): whoever changes the total announces it once it stands.

#include "core/event_center.h"
#include "core/global.h"

namespace Common {

inline void AnnounceCoins() { EventCenter::Broadcast<int>(EventType::UpdateCoin, Global::Config::save.coin); }

}  // namespace Common
