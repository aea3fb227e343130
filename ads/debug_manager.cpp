/*
 * Shows ad timers, cooldowns and the provider's name on a development panel and lets its buttons
 * trigger test ads. Create builds the panel, binds its labels by path and wires the buttons.
 * Update advances the two running timers, which setInterTime and SetBannerTime restart; the force
 * and AFK times change only when a caller passes them in or resets them. Cooldowns and the
 * provider's name are read when the panel opens. Handlers hold checked references, because a click
 * or reward can come after its target is gone.
 */
#include "ads/debug_manager.h"

#if BUBBLE_DEV

#include <cmath>
#include <string>

#include "ads/ads_test.h"
#include "ads/base_ads_manager.h"
#include "ads/fps.h"
#include "core/button_wiring.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"

std::string DebugManager::F1(float value) {
    // One decimal, halves away from zero.
    const long long tenths = std::llround(static_cast<double>(value) * 10.0);
    // Splitting a negative count would put the sign in the wrong place: in C++ -3 / 10 is 0 and -3
    // % 10 is -3.
    const long long a = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

void DebugManager::ShowTenths(const engine::Ref<engine::Text>& text, float value, long long& shown) {
    // The label changes ten times a second; the frames between format nothing.
    const long long tenths = std::llround(static_cast<double>(value) * 10.0);
    // shown is the caller's memory of the last drawn tenths, one per label: 2.31 and 2.34 both
    // give 23, so the second draws nothing.
    if (tenths == shown) return;
    shown = tenths;
    engine::SetText(text, F1(value));
}

void DebugManager::Awake() {
    if (instance.Live() && instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void DebugManager::Start() {
    if (engine::GameObject* b = button.Get()) b->SetActive(true);
    timeQueue.clear();
}

void DebugManager::Update() {
    const float dt = engine::Time::DeltaTime();
    interTime += dt;
    ShowTenths(interTimeText, interTime, shownInterTenths_);
    // The history label is redrawn here, so several SetBannerTime calls between two frames cost
    // one redraw.
    if (trigger) {
        trigger = false;
        UpdateBannerTime();
    }
    bannertime += dt;
    ShowTenths(bannerTimeText, bannertime, shownBannerTenths_);
}

void DebugManager::setInterTime() {
    interTime = 0.f;
    engine::Log::Info("InterTime");
}

void DebugManager::SetBannerTime() {
    timeQueue.push_back(bannertime);
    bannertime = 0.f;
    trigger = true;
    // Keeps the last three intervals, oldest first: with 5, 8 and 6 stored, a 7 drops the 5 and
    // the label reads 8.0__6.0__7.0__.
    if (timeQueue.size() == 4) timeQueue.pop_front();
}

void DebugManager::UpdateBannerTime() {
    std::string text;
    for (float t : timeQueue) text += F1(t) + "__";
    engine::SetText(bannerHistText, text);
}

void DebugManager::UpdateForceTimeInterval(float time) {
    forceTime = time;
    engine::SetText(forceTimeText, F1(forceTime));
}

void DebugManager::UpdateAFKTimeInterval(float timeafk) {
    afkTime = timeafk;
    engine::SetText(afkTimeText, F1(afkTime));
}

void DebugManager::ResetForceTime() {
    forceTime = 0.f;
    engine::SetText(forceTimeText, F1(forceTime));
}

void DebugManager::UpdateTimeInfo() {
    afkCd = static_cast<int>(BaseAdsManager::AFK_ADS);
    forceCd = static_cast<int>(BaseAdsManager::FORCE_ADS);
    interCd = static_cast<int>(BaseAdsManager::INTER_ADS);
    engine::SetText(afkCdText, std::to_string(afkCd));
    engine::SetText(forceCdText, std::to_string(forceCd));
    engine::SetText(interCdText, std::to_string(interCd));
}

// When both objects exist the second lookup wins; when neither does, the label keeps its earlier
// text.
void DebugManager::ADProvider() {
    if (engine::GameObject::Find("ToponAdsManager")) engine::SetText(AdsProvider, "Topon");
    if (engine::GameObject::Find("MAXAdsManager")) engine::SetText(AdsProvider, "MAX");
}

void DebugManager::OnClickDebugPanel() {
    engine::GameObject* panel = debugPanel.Get();
    if (!panel) return;
    if (!panel->IsActiveSelf()) {
        // Filled before it is activated, so the panel opens with the current cooldowns.
        UpdateTimeInfo();
        ADProvider();
        panel->SetActive(true);
    } else {
        panel->SetActive(false);
    }
}

void DebugManager::OnClickFps() {
    if (engine::GameObject* f = fps.Get()) f->SetActive(!f->IsActiveSelf());
}

void DebugManager::ShowReward() {
    engine::Ref<DebugManager> self = this;
    BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::Test, [self] {
        DebugManager* d = self.Get();
        // The reward can arrive after the panel has been destroyed, and then there is no label to
        // colour.
        if (!d) return;
        if (engine::Text* t = d->reward.Get()) t->SetColor(engine::Color(1.f, 0.92156863f, 0.015686275f, 1.f));
        d->StartRoutine(d->FadeRewardLabel());
    });
}

engine::Task<> DebugManager::FadeRewardLabel() {
    co_await engine::Delay(2000);
    // Looked up again after the wait, since the label may have gone in the meantime.
    if (engine::Text* t = reward.Get()) t->SetColor(engine::Color::White());
}

// Shows nothing while the fallback is live, because its ShowForceInterstitial is the empty base
// method.
void DebugManager::Test() { BaseAdsManager::INSTANCE->ShowForceInterstitial(); }

DebugManager& DebugManager::Create() {
    // A live panel is returned as it is, so its components and button handlers are not added
    // twice.
    if (DebugManager* live = Instance()) return *live;
    engine::EventSystem::EnsureExists();
    engine::GameObject* look = engine::ui::InstantiateLook("UI/AdsDebugPanel");
    engine::GameObject& root = look ? *look : engine::GameObject::Create("AdsDebugPanel");
    DebugManager& d = root.AddComponent<DebugManager>();
    engine::ui::Bind(d.button, root, "Open");
    engine::ui::Bind(d.debugPanel, root, "Panel");
    engine::ui::Bind(d.fps, root, "FPS");
    if (engine::GameObject* fpsGo = d.fps.Get()) {
        auto& fps = fpsGo->AddComponent<FPS>();
        engine::ui::Bind(fps.fpsText, root, "FPS");
    }
    const std::pair<const char*, engine::Ref<engine::Text>*> rows[] = {
        {"Panel/Provider/Value", &d.AdsProvider}, {"Panel/Inter/Value", &d.interTimeText},
        {"Panel/InterCd/Value", &d.interCdText},  {"Panel/Force/Value", &d.forceTimeText},
        {"Panel/ForceCd/Value", &d.forceCdText},  {"Panel/Afk/Value", &d.afkTimeText},
        {"Panel/AfkCd/Value", &d.afkCdText},      {"Panel/Banner/Value", &d.bannerTimeText},
        {"Panel/BannerHist/Value", &d.bannerHistText}, {"Panel/Reward/Text", &d.reward},
    };
    for (const auto& [path, field] : rows) engine::ui::Bind(*field, root, path);
    engine::Ref<DebugManager> self = &d;
    auto wire = [&](const char* path, void (DebugManager::*fn)()) {
        engine::Ref<engine::Button> button;
        // A path absent from the look skips its own button and leaves the others wired.
        if (!engine::ui::Bind(button, root, path)) return;
        // The click comes after Create has returned, so the handler copies self and fn instead of
        // using the locals by reference.
        Common::WireButton(button, d, [self, fn] {
            if (DebugManager* m = self.Get()) (m->*fn)();
        });
    };
    wire("Open", &DebugManager::OnClickDebugPanel);
    wire("Panel/Reward", &DebugManager::ShowReward);
    wire("Panel/ForceButton", &DebugManager::Test);
    wire("Panel/FpsToggle", &DebugManager::OnClickFps);
    // The ad-bridge test buttons share the panel.
    if (engine::GameObject* panel = d.debugPanel.Get()) {
        AdsTest& test = panel->AddComponent<AdsTest>();
        engine::Ref<AdsTest> testRef = &test;
        const std::pair<const char*, void (AdsTest::*)()> tests[] = {
            {"Panel/TestMediation", &AdsTest::ShoMediation},
            {"Panel/TestInter", &AdsTest::ShowInterstitial},
            {"Panel/TestBanner", &AdsTest::ShowBanner},
            {"Panel/TestOpenApp", &AdsTest::ShowOpenApp},
        };
        for (const auto& [path, fn] : tests) {
            engine::Ref<engine::Button> button;
            if (!engine::ui::Bind(button, root, path)) continue;
            // fn = fn makes a real copy, because C++17 does not let a lambda capture a structured
            // binding by name.
            Common::WireButton(button, test, [testRef, fn = fn] {
                if (AdsTest* t = testRef.Get()) (t->*fn)();
            });
        }
    }
    return d;
}

#endif
