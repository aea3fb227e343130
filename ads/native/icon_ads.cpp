#include "ads/native/icon_ads.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ads/native/oppo_native_ads.h"
#include "ads/native/oppo_native_ads_manager.h"
#include "core/button_wiring.h"
#include "core/coin_notice.h"
#include "core/counters.h"
#include "core/global.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/scene_manager.h"
#include "engine/task/task_scheduler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "platform/url_opener.h"

namespace OppoAds {

namespace {

void IconEvent(std::string_view name, std::vector<platform::AnalyticsParam> extra = {}) {
    std::vector<platform::AnalyticsParam> params = {
        {"ad_format", "offer_wall"}, {"ad_platform", "Oppo"}, {"placement", "Icon"}};
    for (auto& p : extra) params.push_back(std::move(p));
    platform::Analytics::LogEvent(name, std::move(params));
}

engine::Ref<IconAds> gIconAds;

}  // namespace

// ---- IconController ----

void IconController::Start() {
    if (!bound_) {
        bound_ = true;
        engine::ui::Bind(showImage, *this, "OppoIcon/ShowImage");
        engine::ui::Bind(counter, *this, "OppoIcon/Counter");
        engine::ui::Bind(fakeCloseButton, *this, "OppoIcon/FakeClose");
        engine::ui::Bind(cashGetTimerDisplay, *this, "OppoIcon/Counter/Bar");
        engine::ui::Bind(chanceValue_, *this, "OppoIcon/Counter/ChanceValue");
        engine::ui::Bind(awardPanelGObj, *this, "AwardPanel");
        if (awardPanelGObj) {
            engine::ui::Bind(rewardNum_, *awardPanelGObj, "RewardPanel/CenterContent/RewardNum");
            auto buttons = awardPanelGObj->GetComponentsInChildren<engine::Button>(true);
            if (!buttons.empty()) Common::WireButton(buttons.front(), *this, [this] { Claim(); });
        }
    }
    if (showImage) showImage->GetGameObject().SetActive(false);
    if (fakeCloseButton) fakeCloseButton->GetGameObject().SetActive(false);
    ResetTimer();
}

void IconController::Update() { UpdateTimerDisplay(); }

int IconController::CurrentShouldReceiveMoney() const {
    return std::clamp(BasicMoney * (currentReceiveIndex_ + 1), BasicMoney, MaxMoneyPer);
}

void IconController::UpdateTimerDisplay() {
    if (showImage && showImage->GetGameObject().IsActiveInHierarchy()) {
        // A full turn every 2 s while a reward waits.
        auto& t = showImage->GetGameObject().GetTransform();
        t.SetLocalEulerZ(std::fmod(t.LocalEulerZ() + 180.f * engine::Time::DeltaTime(), 360.f));
    }
    if (!canTimer_) return;
    currentTimer_ += engine::Time::DeltaTime();
    const float fill = std::clamp(currentTimer_ / TimerDuration, 0.f, 1.f);
    if (cashGetTimerDisplay) cashGetTimerDisplay->SetFillAmount(fill);
    if (fill >= 1.f) TimerComplete();
}

void IconController::TimerComplete() {
    canTimer_ = false;
    canReceiveAward = true;
    if (fakeCloseButton) fakeCloseButton->GetGameObject().SetActive(true);
    if (showImage) showImage->GetGameObject().SetActive(true);
}

void IconController::OpenRewardPanel() {
    if (rewardNum_) rewardNum_->SetText(std::to_string(CurrentShouldReceiveMoney()));
    if (awardPanelGObj) awardPanelGObj->SetActive(true);
}

void IconController::ResetTimer() {
    if (canReceiveAward) {
        Common::AddTo(Common::Global::Config::save.coin, CurrentShouldReceiveMoney());
        Common::Global::Config::save.WriteData();
        Common::AnnounceCoins();
        ++currentReceiveIndex_;
        if (chanceValue_) chanceValue_->SetText(" +" + std::to_string(CurrentShouldReceiveMoney()));
    }
    currentTimer_ = 0.f;
    if (cashGetTimerDisplay) cashGetTimerDisplay->SetFillAmount(0.f);
    canReceiveAward = false;
    if (fakeCloseButton) fakeCloseButton->GetGameObject().SetActive(false);
    if (showImage) showImage->GetGameObject().SetActive(false);
    canTimer_ = true;
}

void IconController::StopAndRefreshTimer() {
    canTimer_ = false;
    ResetTimer();
}

void IconController::Claim() {
    try {
        ResetTimer();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("IconController: claim failed: ") + e.what());
        if (awardPanelGObj) awardPanelGObj->SetActive(false);
        throw;
    }
    if (awardPanelGObj) awardPanelGObj->SetActive(false);
}

// ---- IconAds ----

bool IconAds::ButtonCooldown::IsCoolingDown() const { return engine::Time::TimeSinceStart() < until; }
void IconAds::ButtonCooldown::StartCooldown() { until = engine::Time::TimeSinceStart() + cooldownDuration; }

int IconAds::RetryDelayMs(int failures) {
    if (failures <= 0) return 0;
    int64_t delay = kRetryMs;
    for (int i = 1; i < failures && delay < kMaxRetryMs; ++i) delay *= 2;
    return static_cast<int>(std::min<int64_t>(delay, kMaxRetryMs));
}

bool IconAds::InBattle() { return engine::SceneManager::ActiveSceneName() == kBattleScene; }

bool IconAds::IsShown() const { return icon && icon->GetGameObject().IsActiveInHierarchy(); }

void IconAds::Start() {
    engine::Log::Info("IconAds Start");
    engine::ui::Bind(pedestal, *this, "OppoIcon/Pedestal");
    engine::ui::Bind(icon, *this, "OppoIcon/Icon");
    engine::ui::Bind(adsButton, *this, "OppoIcon/Icon");
    engine::ui::Bind(fakeCloseButton, *this, "OppoIcon/FakeClose");
    iconController = GetGameObject().GetComponent<IconController>();
    Hide();
    Common::WireButton(adsButton, *this, [this] { OnClick(); });
    Common::WireButton(fakeCloseButton, *this, [this] { OnClick(); });
    if (icon) {
        if (auto* rect = icon->GetGameObject().GetComponent<engine::RectTransform>()) box_ = rect->SizeDelta();
    }
    WaitForSecondsToShowOppoAds(kFirstLoadMs, false);
    engine::StartRoutine(GetObjectId(), Cycle());
    engine::SceneManager::AddSceneLoadedListener(*this, [this](const std::string& name) { OnSceneChanged(name); });
}

void IconAds::Update() {
    // Waits count game time spent in battles only.
    if (InBattle()) battleClock_ += engine::Time::DeltaTime();
}

void IconAds::WaitForSecondsToShowOppoAds(int durationMs, bool isShowDifferent) {
    engine::Log::Info("Prepare to refresh oppo ads.");
    // The newest request decides when and how the next load runs.
    deadline_ = battleClock_ + durationMs / 1000.0;
    waitedMs_ = durationMs;
    nextShowDifferent_ = isShowDifferent;
}

engine::Task<> IconAds::Cycle() {
    for (;;) {
        // Nothing is fetched outside a battle; the cycle waits for the next one.
        co_await engine::WaitUntil([this] { return InBattle() && battleClock_ >= deadline_; });
        if (failurePending_) {
            // A failed load is reported once its pause is over, just before the next try.
            failurePending_ = false;
            engine::Log::Info("Load111 Failed");
            IconEvent("ad_load_failed", {{"error", "InternalError"}});
            WaitForSecondsToShowOppoAds(0, nextShowDifferent_);  // a tap in the pause keeps its rotation
        } else if (waitedMs_ > 0) {
            engine::Log::Warning("Wait out of time(60s): Refresh new oppo ads to display.");
        }
        engine::Log::Info("Ready to refresh oppo ads.");
        co_await LoadInterActAds(nextShowDifferent_);
    }
}

engine::Task<> IconAds::LoadInterActAds(bool isShowDifferent) {
    engine::Ref<IconAds> self(this);
    AdCallback onLoaded = [self](const std::string& t, SpritePtr s, const std::string& u, JsonNodePtr a) {
        if (auto* ads = self.Get()) ads->OnAdsLoaded(t, std::move(s), u, std::move(a));
    };
    // Until this load ends, the next one waits for its own schedule.
    deadline_ = std::numeric_limits<double>::infinity();
    ++loading_;
    const bool ok = co_await OppoNativeAdsCore::Instance().LoadNativeAdsData(onLoaded, 0, isShowDifferent);
    --loading_;
    cooldown_.StartCooldown();
    if (ok) {
        failures_ = 0;
        failurePending_ = false;
        engine::Log::Info("Load111 Successful");
        WaitForSecondsToShowOppoAds(kRefreshMs, false);
    } else {
        ++failures_;
        failurePending_ = true;
        deadline_ = battleClock_ + RetryDelayMs(failures_) / 1000.0;
        waitedMs_ = 0;
        nextShowDifferent_ = false;
    }
}

void IconAds::OnAdsLoaded(const std::string& title, SpritePtr image, const std::string& url, JsonNodePtr adm) {
    (void)title;
    isLoaded_ = true;
    if (icon && image) {
        icon->SetSprite(image->name);
        if (auto* rect = icon->GetGameObject().GetComponent<engine::RectTransform>()) {
            rect->SetSizeDelta(FitInto({static_cast<float>(image->width), static_cast<float>(image->height)}, box_));
        }
    }
    targetUrl_ = url;
    adm_ = std::move(adm);
    impressionFired_ = false;
    if (InBattle()) Show();
}

void IconAds::Show() {
    if (pedestal) pedestal->SetActive(true);
    if (icon) icon->GetGameObject().SetActive(true);
    if (!impressionFired_ && IsShown()) {
        impressionFired_ = true;
        auto trackers = TrackerList(adm_, false);
        for (const auto& t : trackers) engine::Log::Info("Url:   " + t);
        // Owned by the icon but not by the load that showed it: a newer load must not stop it.
        engine::TaskOwnerScope scope(*this);
        FireTrackers(std::move(trackers), "impTracker result;", "   Url:  ").Forget();
    }
}

void IconAds::Hide() {
    if (pedestal) pedestal->SetActive(false);
    if (icon) icon->GetGameObject().SetActive(false);
}

void IconAds::OnSceneChanged(const std::string& scene) {
    engine::Log::Info("Icon Scene Name :" + scene);
    if (scene == kBattleScene) {
        engine::Log::Info("Icon Scene Load Level");
        if (isLoaded_) Show();
    } else {
        Hide();
    }
}

void IconAds::OnClick() {
    engine::Log::Info("targetUrl:" + targetUrl_);
    IconEvent("ad_click");
    engine::Log::Info("Send Message To GameAnalytics For NewAdEvent Clicked");
    if (targetUrl_.empty()) return;
    engine::Log::Info("targetUrl  1:" + targetUrl_);
    platform::UrlOpener::Open(targetUrl_);
    if (iconController && iconController->canReceiveAward) iconController->OpenRewardPanel();
    if (adm_) {
        engine::TaskOwnerScope scope(*this);
        FireTrackers(TrackerList(adm_, true), "clickTracker Result: ", "    Url:   ").Forget();
    }
    if (cooldown_.IsCoolingDown()) {
        engine::Log::Info("Link refresh is cooling down...");
        return;
    }
    engine::Log::Info("Link start refresh!");
    if (loading_ > 0) {
        // A load is under way: the tap's load runs beside it at once.
        engine::StartRoutine(GetObjectId(), LoadInterActAds(true));
    } else {
        WaitForSecondsToShowOppoAds(0, true);
    }
}

IconAds* EnsureIconAds() {
    if (auto* live = gIconAds.Get(); live && !live->IsMarkedForDestroy()) return live;
    engine::GameObject* root = engine::ui::InstantiateLook("UI/IconAds");
    if (!root) return nullptr;
    engine::DontDestroyOnLoad(*root);
    root->AddComponent<IconController>();
    auto& ads = root->AddComponent<IconAds>();
    gIconAds = &ads;
    return &ads;
}

}  // namespace OppoAds
