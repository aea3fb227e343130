#include "ads/native/native_ads_start.h"

#include <algorithm>

#include "ads/native/icon_ads.h"
#include "ads/native/native_log.h"
#include "ads/native/oppo_native_ads.h"
#include "ads/native/oppo_native_ads_manager.h"
#include "ads/native/simple_mail.h"
#include "ads/native/text_encoding.h"
#include "core/banner_strip.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"

namespace OppoAds {

namespace {

engine::Ref<Test> gStart;
// Start-up components that have started: the letters' pump is open while one is live.
std::vector<engine::Ref<Test>> gPumps;

bool AnyPumpLive() {
    std::erase_if(gPumps, [](const engine::Ref<Test>& t) { return !t.Live(); });
    return std::any_of(gPumps.begin(), gPumps.end(), [](const engine::Ref<Test>& t) { return t->IsActiveAndEnabled(); });
}

}  // namespace

void RegisterNativeAdsTemplates() {
    if (engine::Templates::Has(OppoNativeAdsManager::kTemplate)) return;
    engine::Templates::Register(std::string(OppoNativeAdsManager::kTemplate), [](engine::GameObject* parent) -> engine::GameObject& {
        engine::GameObject* root = engine::ui::InstantiateLook("UI/NativeAds", parent);
        if (!root) root = &engine::GameObject::Create("NativeAds", parent);
        if (!root->Children().empty()) {
            root->Children().front()->AddComponent<OppoNativeAds>();
            Common::KeepClear(root->Children().front().get(), true);
        }
        return *root;
    });
}

void Test::Start() {
    gPumps.emplace_back(this);
    SimpleMailManager::Instance().SetPump(AnyPumpLive);
    url = OppoNativeAdsCore::Instance().settings.ClickTestUrl();
    Spawn(*this, StartSequence()).Forget();
}

engine::Task<> Test::GetHttps() {
    LogManager::Instance().Init();
    auto answer = co_await HttpHelper::Instance().GetString(url);
    engine::Log::Info(LogExcerpt(answer.value_or("")));
}

engine::Task<bool> Test::StartSequence() {
    co_await engine::Delay(kStartDelayMs);
    std::string region;
    try {
        auto helper = platform::JavaBridge::GetStaticAs<platform::JavaObjectPtr>(platform::kTrackApiHelperClass, "INSTANCE");
        region = platform::JavaBridge::CallAs<std::string>(helper, "getRegion");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("native ads: region lookup failed: ") + e.what());
        co_return false;
    }
    engine::Log::Info("Track Region:" + region);
    platform::Analytics::LogEvent("ad_load_failed",
                                  {{"ad_format", "offer_wall"},
                                   {"ad_platform", std::string(OppoCommonProperty::sdkName) + "_" + region},
                                   {"placement", std::string(OppoCommonProperty::adsNative)}});
    if (std::find(regions.begin(), regions.end(), region) == regions.end()) co_return false;
    auto& core = OppoNativeAdsCore::Instance();
    if (!platform::IsHttpUrl(core.settings.indiaEndpoint) && !platform::IsHttpUrl(core.settings.otherEndpoint)) {
        engine::Log::Info("native ads: no bid endpoint set, the stack stays off");
        co_return false;
    }
    core.region = region;
    LogManager::Instance().Init();
    const bool ready = co_await OppoNativeAdsManager::Instance().Init();
    if (!ready) {
        engine::Log::Error("native ads: the manager could not start");
        co_return false;
    }
    engine::Log::Info("Inited");
    engine::Log::Info("Loaded");
    started_ = true;
    Spawn(*this, InitAdsPage()).Forget();
    // Open to other senders; the game sends neither of these letters itself.
    if (SimpleMail<>::Instance().Register("IniitAdsPage", [this] { InitAdsPageM(); })) plainLetters_.push_back("IniitAdsPage");
    if (SimpleMail<bool>::Instance().Register("MainMoreMoneyState", [this](bool state) {
            engine::Log::Error(std::string("getMainState\xEF\xBC\x9A") + (state ? "True" : "False"));
            isshow = state;
        })) {
        boolLetters_.push_back("MainMoreMoneyState");
    }
    if (createViews) {
        RegisterNativeAdsTemplates();
        auto& manager = OppoNativeAdsManager::Instance();
        if (manager.CreatNaticeAds(nullptr)) {
            co_await manager.ProLoadNativeAds(data, 0);
            RefreashBannerLoop(data);
        }
        EnsureIconAds();
    }
    co_return true;
}

engine::Task<> Test::InitAdsPage() {
    co_await engine::Delay(5000);
    engine::Log::Error("AwaitAward");
    co_await engine::Delay(10000);
    engine::Log::Error("getMainShowMoreMoney");
}

void Test::InitAdsPageM() { Spawn(*this, InitAdsPage()).Forget(); }

void Test::RefreashBannerLoop(std::shared_ptr<AdsData> adsData) {
    Spawn(*this, [this, adsData]() -> engine::Task<> {
        auto& manager = OppoNativeAdsManager::Instance();
        const bool shown = co_await manager.ShowNativeAds(adsData);
        // Only a shown ad moves the loop on: it fetches the next one into data.
        if (shown) {
            oldStep = adsData->flag;
            if (adsData->flag == data->flag && !isLoading) manager.ProLoadNativeAds(data, 0).Forget();
        }
        co_await engine::Delay(kBannerRefreshMs);
        engine::Log::Info("ShowBanner");
        RefreashBannerLoop(adsData);
    }).Forget();
}

engine::Task<> Test::LoadAds() { co_await OppoNativeAdsManager::Instance().LoadNativeAds(); }

engine::Task<> Test::Load() { co_await LoadAds(); }

void Test::OnDestroy() {
    for (const auto& id : plainLetters_) SimpleMail<>::Instance().Remove(id);
    for (const auto& id : boolLetters_) SimpleMail<bool>::Instance().Remove(id);
    plainLetters_.clear();
    boolLetters_.clear();
}

Test& EnsureNativeAdsStart() {
    if (auto* live = gStart.Get(); live && !live->IsMarkedForDestroy()) return *live;
    auto& object = engine::GameObject::Create("NativeAds");
    engine::DontDestroyOnLoad(object);
    auto& start = object.AddComponent<Test>();
    gStart = &start;
    return start;
}

}  // namespace OppoAds
