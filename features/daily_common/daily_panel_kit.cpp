/*
 * Shared helpers for the daily panels: reward slots, translated text, a label countdown, the
 * rewarded-ad request and a minimal scene to show a panel in.
 */
#include "features/daily_common/daily_panel_kit.h"

#include "core/services.h"
#include "engine/render/camera.h"
#include "engine/render/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "ui/reward_services.h"

namespace Daily {

// A code of 0 or less means no reward and hides the slot, leaving icon and text untouched. The
// slot, icon and amount may each be null.
void ShowRewardSlot(engine::GameObject* slot, engine::ui::Image* icon, engine::Text* amount, int code, int number,
                    std::string_view format) {
    if (slot) slot->SetActive(code > 0);
    if (code <= 0) return;
    if (icon) {
        const std::string sprite = Common::Services::Get<UI::IRewardArt>().RewardSprite(code);
        // Without a sprite for the code, code 1 falls back to the coin icon and any other code to
        // the star.
        icon->SetSprite(sprite.empty() ? (code == 1 ? "icon_coin" : "star") : sprite);
    }
    if (amount) amount->SetText(engine::Localization::Format(format, {std::to_string(number)}));
}

std::string Tr(std::string_view key) { return engine::Localization::Get(key); }
std::string Tr(std::string_view key, std::initializer_list<std::string_view> args) {
    return engine::Localization::Get(key, args);
}

void LabelCountdown::Start(engine::Component& owner, engine::Ref<engine::Text> label, int seconds,
                           std::function<std::string(int)> text, std::function<void()> onEnd) {
    // One countdown at a time: a restart ends the running one, so two routines never write to a
    // label in turns.
    Stop();
    routine_ = owner.StartRoutine([label, seconds, text = std::move(text), onEnd = std::move(onEnd)]() -> engine::Task<> {
        // Zero is shown for a full second too, so a start at 3 shows 3, 2, 1, 0 and calls onEnd
        // after four delays.
        for (int left = seconds; left >= 0; --left) {
            engine::SetText(label, text(left));
            co_await engine::Delay(1000);
        }
        if (onEnd) onEnd();
    });
}

// Ends the countdown without calling onEnd, and may be called when none is running.
void LabelCountdown::Stop() {
    if (routine_.IsRunning()) engine::StopRoutine(routine_);
    routine_ = {};
}

// When no ad is ready it returns false and drops onPaid without calling it.
bool OfferRewardedAd(Common::AdRewardType type, std::function<void()> onPaid) {
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) return false;
    ads.ShowRewardAds(type, std::move(onPaid));
    return true;
}

void BuildPanelScene(const std::function<void()>& show) {
    engine::GameObject& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.SetBackgroundColor(engine::Color::FromBytes(46, 92, 150));
    engine::EventSystem::EnsureExists();
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<engine::GraphicRaycaster>();
    // The manager must have its canvas before show runs, since show is expected to open panels.
    Common::PanelManager::Instance().Init(canvas);
    show();
}

}  // namespace Daily
