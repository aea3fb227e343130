/*
 * Carries the game from its start scene into the next one. On the loading path two routines run
 * side by side: one fills the bar from a timer and then sets isNext, the other loads the next
 * scene in the background with its activation held back. The scene is let in through HandOver once
 * its progress has reached 0.9 and isNext is set. On the other path a consent gate wakes a second
 * loading screen, whose isNext is set by a fixed delay instead. A number in the loading screen's
 * look picks the path when the scene is built.
 */
#include "shell/login/loading_progress.h"

#include <algorithm>
#include <cmath>

#include "ads/ads_setting.h"
#include "ads/base_ads_manager.h"
#include "core/event_center.h"
#include "core/loader.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/templates.h"
#include "engine/render/camera.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "platform/java_bridge.h"
#include "ui/panel.h"

namespace Shell {

// The returned number is cast to engine::Language by ApplyLanguage, so the values here have to
// keep matching that enum. A known system language without a case of its own gives 0, while
// Unknown gives no value and leaves the language as it is.
std::optional<int> ChooseLanguage(int stored, engine::SystemLanguage system) {
    if (stored >= 0 && stored <= 4) return stored;
    // -1 is the quiet default for nothing stored; other values outside 0..4 are logged and then
    // treated the same way.
    if (stored != -1) engine::Log::Warning("[Login] stored language " + std::to_string(stored) + " is not a language; the system's is used");
    switch (system) {
        case engine::SystemLanguage::Indonesian: return 4;
        case engine::SystemLanguage::Russian: return 1;
        case engine::SystemLanguage::Thai: return 3;
        case engine::SystemLanguage::Vietnamese: return 2;
        case engine::SystemLanguage::Unknown: return std::nullopt;
        default: return 0;
    }
}

// The negated test also catches a NaN duration, which a plain "duration <= 0" would let through.
float LoadingShare(float timer, float duration) {
    // Without a cool-down the bar fills as soon as any time has passed, never while frozen.
    if (!(duration > 0.f)) return timer > 0.f ? 1.f : 0.f;
    const float share = timer / duration;
    // A very small duration can overflow the division to infinity, which counts as a full bar.
    // Ordinary values pass on to the clamp: 3 s of 4 gives 0.75, and 5 s of 4 gives 1.
    if (!std::isfinite(share)) return 1.f;
    return std::clamp(share, 0.f, 1.f);
}

std::string PercentText(float share) {
    // The cast cuts the fraction off, so 0.999 still reads 99% and 100% is kept for a full bar.
    const int percent = static_cast<int>(std::clamp(share, 0.f, 1.f) * 100.f);
    return std::to_string(percent) + "%";
}

// Works out the pill's width from its track. With a track of 400 x 40 and an inset of 4 on both
// axes, height is 32, full is 392 and cap is 32; a share of 0.5 then gives 32 + 0.5 * 360 = 212.
// Without a rect or a parent rect, just the fill amount is set.
void ShowLoadingShare(engine::ui::Image& fill, float share) {
    share = std::clamp(share, 0.f, 1.f);
    fill.SetFillAmount(share);
    engine::RectTransform* rt = fill.GetComponent<engine::RectTransform>();
    engine::RectTransform* track = rt ? rt->ParentRect() : nullptr;
    if (!rt || !track) return;
    const engine::Vec2 inset = rt->OffsetMin();
    const engine::Rect area = track->Rect();
    const float height = std::max(0.f, area.height - 2.f * inset.y);
    const float full = std::max(0.f, area.width - 2.f * inset.x);
    // Never narrower than it is tall: a shorter pill would squash its round ends.
    const float cap = std::min(height, full);
    const float width = share > 0.f ? cap + share * (full - cap) : 0.f;
    // Both anchors sit on the track's left edge and stretch over its height, so the right offset
    // below is measured from the left edge and is simply inset plus width.
    rt->SetAnchors({0.f, 0.f}, {0.f, 1.f});
    rt->SetOffsetMin(inset);
    rt->SetOffsetMax({inset.x + width, -inset.y});
}

namespace {

// Returns default settings while the ads module has none, so callers need no null check. The
// fallback is static because a reference to it is handed out.
const Rizor::AdsInfoSetting& Setting() {
    static const Rizor::AdsInfoSetting fallback{};
    const Rizor::AdsInfoSetting* s = Rizor::RizorAdsBase::Setting();
    return s ? *s : fallback;
}

void HandOver(engine::AsyncOperation& op) {
    // LoadScene keeps polling until the load is done and may come here again on later frames. This
    // check keeps the event hub from being cleared a second time, when the next scene may already
    // have subscribed.
    if (op.AllowSceneActivation()) return;
    // The next scene starts on an empty event hub, as after every other scene switch.
    Common::EventCenter::Clear();
    op.SetAllowSceneActivation(true);
}

}  // namespace

void ApplyLanguage() {
    const engine::SystemLanguage system = engine::Application::GetSystemLanguage();
    engine::Log::Info(std::string("当前语言:") + engine::SystemLanguageName(system));
    if (std::optional<int> index = ChooseLanguage(engine::KeyValueStore::GetInt("LanguageType", -1), system))
        engine::Localization::SetLanguage(static_cast<engine::Language>(*index));
}

void LoadingProgress::Awake() {
    Common::Loader::LoadConfig();
    ApplyLanguage();
    using engine::ui::Bind;
    Bind(num, *this, "Bar/Percent");
    Bind(fill, *this, "Bar/Fill");
    Bind(splashScreen, *this, "Splash");
    Bind(privacy, *this, "Privacy");
    Bind(noThanks, *this, "Privacy/Popup/NoThanks");
    Bind(accept, *this, "Privacy/Popup/Accept");
    engine::SetActive(splashScreen, false);
    engine::SetActive(privacy, false);
}

void LoadingProgress::Start() {
    engine::SetText(num, "0%");
    if (engine::ui::Image* f = fill.Get()) ShowLoadingShare(*f, 0.f);
    // The preinstalled build shows the splash first and starts the two routines from there; other
    // builds start them at once and never ask for consent on this screen.
    if (Setting().preinstalled) {
        engine::Log::Info("is PreInstalled");
        engine::SetActive(splashScreen, true);
        StartRoutine(Splash());
    } else {
        engine::Log::Info("is NonPreInstalled");
        StartRoutine(Load());
        StartRoutine(LoadScene());
    }
}

engine::Task<> LoadingProgress::Splash() {
    // The same timer later drives the bar, which is why Load sets it back to 0.
    timer = 0.f;
    while (timer <= 2.f) {
        co_await engine::EndOfFrame();
        timer += engine::Time::DeltaTime();
    }
    engine::SetActive(splashScreen, false);
    // Has to come before Load starts: it may set the time scale to 0, and the bar must find time
    // already frozen while the question is open.
    if (Setting().preinstalled) PrivacyInit();
    StartRoutine(Load());
    StartRoutine(LoadScene());
}

void LoadingProgress::PrivacyInit() {
    Common::WireButton(accept, *this, [this] { Accept(); });
    Common::WireButton(noThanks, *this, [this] { Nothanks(); });
    const int consent = engine::KeyValueStore::GetInt("Consent", 0);
    engine::Log::Info("Consent=" + std::to_string(consent));
    // Only a stored 1 passes. Both 0 (never answered) and 2 (declined) bring the dialog up, so a
    // player who declined is asked again at the next start.
    if (consent != 1) {
        engine::SetActive(privacy, true);
        // The bar counts scaled time, so it waits here until the player answers.
        engine::Time::SetTimeScale(0.f);
    } else {
        SpawnGameStart();
    }
}

void LoadingProgress::SpawnGameStart() {
    for (const std::string& path : gameStart) engine::Templates::Instantiate(path);
}

void LoadingProgress::Accept() {
    // The answer is saved before anything is spawned, so it is kept even if the game ends during
    // the steps that follow. Restoring the time scale is what lets the waiting bar run.
    engine::KeyValueStore::SetInt("Consent", 1);
    engine::KeyValueStore::Save();
    SpawnGameStart();
    engine::Time::SetTimeScale(1.f);
    engine::SetActive(privacy, false);
}

void LoadingProgress::Nothanks() {
    engine::KeyValueStore::SetInt("Consent", 2);
    engine::KeyValueStore::Save();
    engine::Application::Quit();
}

// Fills the bar and then opens the way for LoadScene. With a duration of 4 s, a timer of 1 s shows
// 25%. With a duration of 0 the first pass still shows 0%, since nothing has been counted yet, and
// the bar fills on the first later pass whose frame took any scaled time.
engine::Task<> LoadingProgress::Load() {
    timer = 0.f;
    const float duration = Setting().appOpenAdsProtectionCd;
    // The bar counts the frames after its start: the frame that starts it may have frozen
    // time (the consent dialog) after its own time was measured.
    bool counting = false;
    while (true) {
        if (counting) timer += engine::Time::DeltaTime();
        counting = true;
        const float p = LoadingShare(timer, duration);
        if (engine::ui::Image* f = fill.Get()) ShowLoadingShare(*f, p);
        engine::SetText(num, PercentText(p));
        if (p >= 1.f) break;
        co_await engine::EndOfFrame();
    }
    isNext = true;
    if (Setting().needAppOpenAdsProtection) BaseAdsManager::INSTANCE->NotShowOpenAd();
}

// Loads the next scene while the bar is still running. If the build index is not registered, the
// routine ends after logging and the loading screen stays up.
engine::Task<> LoadingProgress::LoadScene() {
    nextScene_ = Common::Loader::LoadPref();
    std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(nextScene_);
    if (!op) {
        engine::Log::Error("[Login] the scene of build index " + std::to_string(nextScene_) + " is not registered");
        co_return;
    }
    op->SetAllowSceneActivation(false);
    while (!op->IsDone()) {
        // Activation is held back, so the loop cannot wait for IsDone alone: 0.9 is taken as
        // loaded, and the rest follows after HandOver permits the switch.
        if (op->Progress() >= 0.9f && isNext) HandOver(*op);
        co_await engine::NextFrame();
    }
}

void GameInit::BindLook() {
    // Makes repeated calls harmless. BuildConsentGate calls this while the object is still
    // inactive, and Awake calls it again later.
    if (slider.Live()) return;
    engine::Ref<engine::GameObject> bar;
    if (engine::ui::Bind(bar, *this, "Bar")) {
        engine::Slider* s = bar->GetComponent<engine::Slider>();
        if (!s) {
            s = &bar->AddComponent<engine::Slider>();
            // The slider serves as a progress bar, so the player must not be able to drag it.
            s->SetInteractable(false);
            if (engine::GameObject* f = engine::ui::FindNode(*bar, "Fill")) s->SetFillRect(f->GetComponent<engine::RectTransform>());
            s->SetValueWithoutNotify(0.f);
        }
        slider = s;
    }
    engine::ui::Bind(sliderText, *this, "Bar/Percent");
}

void GameInit::Awake() {
    BindLook();
    // A bridge call that throws is logged and startup goes on, so the login event below is still
    // sent.
    try {
        platform::JavaObjectPtr utils = platform::JavaBridge::GetStaticAs<platform::JavaObjectPtr>(
            "com.mbridge.msdk.foundation.same.DomainNameUtils", "getInstance");
        if (utils) platform::JavaBridge::Call(utils, "excludeCNDomain");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[GameInit] ") + e.what());
    }
    platform::Analytics::LogEvent("Login");
}

void GameInit::LoadNext() {
    BaseAdsManager::INSTANCE->NotShowOpenAd();
    isNext = true;
}

// Two tweens of equal length run here: the delayed call sets isNext, the value tween moves the bar
// and its text. The scene load runs beside them, so a load that takes longer than ForceEnterGameCd
// leaves the bar full until it finishes.
void GameInit::Start() {
    engine::Ref<GameInit> self(this);
    engine::Tween::DelayedCall(ForceEnterGameCd, [self] {
        if (GameInit* me = self.Get()) me->LoadNext();
    }).SetLink(*this);
    StartRoutine(LoadScene());
    engine::Slider* s = slider.Get();
    // Without a slider the tween still runs from 0 to 1, which keeps the percentage text counting.
    const float from = s ? s->Value() : 0.f;
    const float max = s ? s->MaxValue() : 1.f;
    engine::Ref<engine::Slider> bar = slider;
    engine::Tween::Value(from, max, ForceEnterGameCd, [self, bar, max](float v) {
        if (engine::Slider* sl = bar.Get()) sl->SetValue(v);
        GameInit* me = self.Get();
        engine::Text* t = me ? me->sliderText.Get() : nullptr;
        // The percentage is relative to the slider's maximum: a value of 0.5 with a maximum of 2
        // reads 25%. A maximum of 0 or less reads 100% and avoids the division.
        if (t) t->SetText(std::to_string(max > 0.f ? static_cast<int>(v / max * 100.f) : 100) + "%");
    }).SetLink(*this);
}

engine::Task<> GameInit::LoadScene() {
    nextScene_ = Common::Loader::LoadPref();
    std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(nextScene_);
    if (!op) {
        engine::Log::Error("[GameInit] the scene of build index " + std::to_string(nextScene_) + " is not registered");
        co_return;
    }
    op->SetAllowSceneActivation(false);
    while (!op->IsDone()) {
        if (op->Progress() >= 0.9f && isNext) HandOver(*op);
        co_await engine::NextFrame();
    }
}

void Login::Awake() {
    using engine::ui::Bind;
    Bind(privacy, *this, "Privacy");
    Bind(accept, *this, "Privacy/Popup/Accept");
    Common::WireButton(accept, *this, [this] { Accept(); });
    const int consent = engine::KeyValueStore::GetInt("Consent", 0);
    engine::Log::Info("Consent=" + std::to_string(consent));
    // A stored consent skips the dialog. Any other value shows it and leaves the gameStart objects
    // inactive until Accept runs.
    if (consent == 1) {
        ActivateGameStart();
    } else if (engine::GameObject* p = privacy.Get()) {
        p->SetActive(true);
    }
    Common::Loader::LoadConfig();
}

void Login::ActivateGameStart() {
    for (const auto& ref : gameStart)
        engine::SetActive(ref, true);
}

void Login::Accept() {
    engine::KeyValueStore::SetInt("Consent", 1);
    engine::KeyValueStore::Save();
    ActivateGameStart();
    engine::SetActive(privacy, false);
}

StartScreen StartScreenOf(const engine::GameObject& loadingScreen) {
    const auto* values = loadingScreen.GetComponent<engine::ui::LookValues>();
    // Look values that are absent, or that lack this number, count as 0 and choose the plain
    // loading screen.
    return values && values->Number("consentGate", 0.f) >= 1.f ? StartScreen::ConsentGate : StartScreen::LoadingProgress;
}

// The gate in front of the forced-entry screen; the screen comes alive with consent.
void BuildConsentGate() {
    engine::GameObject* gate = engine::ui::InstantiateLook(Login::kLook);
    if (!gate) {
        engine::Log::Error("[Login] the consent gate's look is missing");
        return;
    }
    engine::GameObject* screen = engine::ui::FindNode(*gate, "GameInit");
    if (!screen) {
        engine::Log::Error("[Login] the consent gate has no loading screen");
        return;
    }
    // Switched off before GameInit is added, so its timers do not start until the gate activates
    // it. BindLook is called by hand because Awake has to wait for that activation too.
    screen->SetActive(false);
    screen->AddComponent<GameInit>().BindLook();
    // Set before the gate wakes, so a stored consent brings the screen up at once.
    gate->SetActive(false);
    Login& login = gate->AddComponent<Login>();
    login.gameStart.emplace_back(screen);
    gate->SetActive(true);
}

void RegisterLoginScene() {
    engine::ui::RegisterLook(LoadingProgress::kLook);
    engine::ui::RegisterLook(Login::kLook);
    engine::SceneManager::Register("Login", 0, [] {
        engine::GameObject& camGo = engine::GameObject::Create("Main Camera");
        camGo.SetTag("MainCamera");
        auto& cam = camGo.AddComponent<engine::Camera>();
        cam.SetBackgroundColor(engine::Color::FromBytes(28, 40, 78));
        engine::GameObject* screen = engine::ui::InstantiateLook(LoadingProgress::kLook);
        if (!screen) {
            engine::Log::Error("[Login] the loading screen's look is missing");
            return;
        }
        // The loading look is built first in either case because it carries the deciding value.
        // LoadingProgress is added only after the check, so its routines never start on a screen
        // that is about to be destroyed.
        if (StartScreenOf(*screen) == StartScreen::ConsentGate) {
            engine::Destroy(*screen);
            BuildConsentGate();
            return;
        }
        screen->AddComponent<LoadingProgress>();
    });
}

}  // namespace Shell
