/*
 * Runs the shop's free-coins offer along with the look of the panel around it. Each time the panel
 * is enabled, Refresh reads the stored state and either opens the watch button or starts a
 * countdown on its label. A press goes through the rules, then a rewarded ad, and the ad's
 * callback records the view, shows the reward and refreshes the panel. The countdown is for
 * display alone: presses are judged by the stored values.
 */
#include "features/daily_coins/shop_panel.h"

#include <string>

#include "core/global.h"
#include "core/services.h"
#include "core/toast_service.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "engine/ui/ui_look.h"
#include "features/daily_coins/free_coins_rules.h"
#include "ui/coins_view.h"
#include "ui/reward_manager.h"

namespace UI::Panel {

void ShopPanel::BindLook() {
    if (engine::ui::Bind(coinsText, *this, "Popup/Coins/Text")) {
        // The balance follows every change of the coin total, the free coins' claim among them.
        engine::Text* text = coinsText.Get();
        UI::CoinsView* view = text->GetComponent<UI::CoinsView>();
        // Added only if the look doesn't already carry one, so a single view updates the text.
        if (!view) view = &text->GetGameObject().AddComponent<UI::CoinsView>();
        view->coinsText = coinsText;
        // Shows the present balance at once instead of waiting for the first change.
        view->UpdateCoin(Common::Global::Config::save.coin);
    }
    engine::ui::Bind(freeCoinsGlow, *this, "Popup/FreeCoins/Glow");
    engine::ui::Bind(freeCoinsLabel, *this, "Popup/FreeCoins/Button/Label");
    engine::ui::Bind(viewsLeftText, *this, "Popup/FreeCoins/Button/Views/Text");
    engine::ui::Bind(content, *this, "Popup/Content");
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    Common::BindButton(freeCoinsBtn, *this, "Popup/FreeCoins/Button", [this] { OnClickGetDailyCoinsBtn(); });
}

void ShopPanel::Start() {
    // The glow turns 36 degrees a second, smoothly, for as long as the panel lives.
    if (engine::GameObject* glow = freeCoinsGlow.Get())
        engine::TweenLocalRotate(glow->GetTransform(), {0.f, 0.f, 36.f}, 1.f, engine::RotateMode::LocalAxisAdd)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Incremental)
            .SetLink(*glow);
}

void ShopPanel::OnEnable() {
    Refresh();
    // The rows slide in from the right, one after the other.
    if (engine::GameObject* list = content.Get()) {
        const int count = list->GetTransform().ChildCount();
        for (int i = 0; i < count; ++i) {
            auto* rect = list->GetTransform().GetChild(i).GetGameObject().GetComponent<engine::RectTransform>();
            if (!rect) continue;
            // Reopening the panel quickly could otherwise leave an old slide working against the
            // new one.
            engine::TweenManager::Kill(rect->GetGameObject());
            // Each row starts its own width to the right of its resting x of 0. Row 3 waits 0.15 s
            // and arrives at 0.35 s, slightly overshooting on the way.
            rect->SetAnchoredPosition({rect->SizeDelta().x, rect->AnchoredPosition().y});
            engine::TweenAnchorPosX(*rect, 0.f, 0.2f).SetEase(engine::Ease::OutBack).SetDelay(0.05f * static_cast<float>(i));
        }
    }
}

void ShopPanel::OnDisable() {
    // Nothing is lost by stopping: the next OnEnable works out the remaining seconds from the
    // stored moment.
    countdown_.Stop();
}

void ShopPanel::Refresh() {
    const Daily::FreeCoinsState state = Daily::FreeCoinsNow();
    engine::SetText(coinsText, std::to_string(Common::Global::Config::save.coin));
    engine::SetText(viewsLeftText, std::to_string(state.viewsLeft));
    if (state.Ready()) {
        // A countdown still running would write its time over the watch label.
        countdown_.Stop();
        SetWatchLabel();
        if (auto* b = freeCoinsBtn.Get()) b->SetInteractable(true);
    } else {
        StartPause(state.secondsLeft);
    }
}

void ShopPanel::SetWatchLabel() {
    engine::SetText(freeCoinsLabel, Daily::Tr("Watch"));
}

// Locks the button for the pause. The end callback holds a Ref and checks it, as the panel may be
// gone by then.
void ShopPanel::StartPause(int seconds) {
    if (auto* b = freeCoinsBtn.Get()) b->SetInteractable(false);
    engine::Ref<ShopPanel> self = this;
    countdown_.Start(*this, freeCoinsLabel, seconds, [](int left) { return Daily::MinutesSeconds(left); },
                     [self] {
                         ShopPanel* panel = self.Get();
                         if (!panel) return;
                         panel->SetWatchLabel();
                         if (auto* b = panel->freeCoinsBtn.Get()) b->SetInteractable(true);
                     });
}

void ShopPanel::OnClickGetDailyCoinsBtn() {
    const Daily::FreeCoinsState state = Daily::FreeCoinsNow();
    if (!state.Ready()) return;
    // Checked after the pause, so with no views left the button still opens and a press explains
    // why nothing can be watched.
    if (state.LimitReached()) {
        Common::Services::Get<Common::IToastService>().ShowTip(
            Daily::Tr("Today has reached the limit. Please come back tomorrow!"), {});
        return;
    }
    engine::Ref<ShopPanel> self = this;
    Daily::OfferRewardedAd(Common::AdRewardType::GetMoney, [self] {
        // The pause is asked again: two presses before the first ad paid pay once.
        const Daily::FreeCoinsState now = Daily::FreeCoinsNow();
        if (!now.Ready() || now.LimitReached()) return;
        // Recorded before the reward is shown, so a second ad callback arriving now finds the 120
        // s pause running and returns above.
        Daily::RecordFreeCoinsView();
        Config::RewardData reward;
        reward.id = Daily::kFreeCoinsRewardId;
        reward.reward1 = 1;
        reward.number1 = Daily::kFreeCoinsAmount;
        Common::RewardManager::Instance().Show(Common::RewardType::DailyCoins, reward, false);
        Common::Services::Get<IFreeCoinsListener>().OnFreeCoinsChanged();
        // The ad can finish after the panel was closed or destroyed. The coins and the listener
        // don't depend on it, and a closed panel refreshes when it is next enabled.
        if (ShopPanel* panel = self.Get(); panel && panel->GetGameObject().IsActiveInHierarchy()) panel->Refresh();
    });
}

}  // namespace UI::Panel
