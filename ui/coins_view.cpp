/*
 * Shows the saved total at enable, then follows UpdateCoin events until disabled, so changes
 * missed while disabled are caught up at the next enable.
 */
#include "ui/coins_view.h"

#include <string>

#include "core/global.h"

namespace UI {

using Common::EventCenter;
using Common::EventType;

void CoinsView::UpdateCoin(int coin) {
    engine::SetText(coinsText, std::to_string(coin));
}

void CoinsView::OnEnable() {
    UpdateCoin(Common::Global::Config::save.coin);
    // The callback holds a Ref instead of this, so it does nothing once the view is gone.
    engine::Ref<CoinsView> self(this);
    token = EventCenter::AddEventListener<int>(EventType::UpdateCoin, *this, [self](const int& coin) {
        if (CoinsView* view = self.Get()) view->UpdateCoin(coin);
    });
}

void CoinsView::OnDisable() {
    EventCenter::RemoveListener(EventType::UpdateCoin, token);
    token = 0;
}

}  // namespace UI
