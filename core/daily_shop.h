#pragma once
// The seed shop's new day: the day's purchases of every garden product.

#include "core/nurturing_config_table.h"
#include "core/save.h"

namespace Common {

// Each product's records get the product's daily purchases (every record of that id, so a
// doubled record cannot keep yesterday's count); a product without a record gets one.
// The main menu runs it at its new-day reset; no write.
void ResetDailyShop(Save& save, const Config::NurturingConfigTable& table);

}  // namespace Common
