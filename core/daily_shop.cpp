/*
 * Walks the product table and writes each daily count into the save's matching records, appending
 * where none matched; records of products outside the table stay untouched.
 */
#include "core/daily_shop.h"

namespace Common {

void ResetDailyShop(Save& save, const Config::NurturingConfigTable& table) {
    for (const Config::GardenProductData& product : table.gardenProductDataList) {
        bool found = false;
        for (ShopInfo& info : save.todayShopInfoList) {
            if (info.id != product.id) continue;
            info.purchasesTimes = product.purchaseTimes;
            found = true;
        }
        if (!found) save.todayShopInfoList.push_back({product.id, product.purchaseTimes});
    }
}

}  // namespace Common
