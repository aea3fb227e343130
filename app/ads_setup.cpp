#include "app/ads_setup.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "ads/banner.h"
#include "ads/base_ads_manager.h"
#include "ads/debug_manager.h"
#include "ads/firebase_track.h"
#include "ads/global_properties.h"
#include "ads/rewarded_ad_buttons.h"
#include "ads/sdk_switcher.h"
#include "ads/ui_ads.h"
#include "ui/util.h"
#include "engine/audio/audio_source.h"
#include "engine/base/json.h"
#include "engine/console/debug_console.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "platform/desktop_java_classes.h"
#include "platform/mediation_sdk.h"

namespace app {

namespace {

// "name=value,..." over the loaded settings asset; each name must be a field of the asset.
bool ApplyAdsSetting(std::string_view list, std::string& error) {
    const Rizor::AdsInfoSetting* loaded = Rizor::RizorAdsBase::Setting();
    engine::Json json = (loaded ? *loaded : Rizor::AdsInfoSetting{}).ToJson();
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        const std::string name(item.substr(0, eq));
        if (eq == std::string_view::npos || !json.contains(name)) {
            error = "--ads-setting: unknown setting \"" + name + "\"";
            return false;
        }
        const std::string value(item.substr(eq + 1));
        engine::Json& field = json[name];
        if (field.is_boolean()) {
            if (value != "true" && value != "false") {
                error = "--ads-setting: " + name + " needs true or false";
                return false;
            }
            field = value == "true";
        } else if (field.is_number()) {
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(number)) {
                error = "--ads-setting: " + name + " needs a number";
                return false;
            }
            if (field.is_number_integer()) field = static_cast<int64_t>(number);
            else field = number;
        } else {
            field = value;
        }
    }
    Rizor::AdsInfoSetting setting;
    setting.FromJson(json);
    Rizor::RizorAdsBase::SetSetting(setting);
    return true;
}

}  // namespace

bool SetUpAds(const Options& options, std::string& error) {
    if (!options.adsSetting.empty() && !ApplyAdsSetting(options.adsSetting, error)) return false;
    if (!options.adsMode.empty() && !platform::MediationSdk::ApplyBehaviours(options.adsMode, error)) {
        error = "--ads-mode: " + error;
        return false;
    }
    // A full-screen ad silences the game until it closes.
    BaseAdsManager::pauseAudio = engine::AudioListener::SetPause;
    platform::MediationSdk::RegisterConsoleCommand();
    platform::RegisterJavaFailureCommand();
    // Leaves the battle the way its end panels do (an interstitial may follow, the banner shows).
    engine::DebugConsole::Register("leave_battle", "leave_battle: load the battle again as its end panels do",
                                   [](const std::vector<std::string>&) { Common::Util::LoadBattle(true); });

    // The variant is the build's A/B test answer; without one the switch picks the mediation provider.
    const std::string abTestingId = options.adsVariant ? std::string(GlobalProperties::targetId) : std::string();
    SDKSwitcher::Create(abTestingId, options.adsVariant.value_or(""));
    // The loading scene keeps the start-up app-open chance open while its bar runs and closes
    // it as it hands over; a development start has no loading scene, so it closes here and
    // app-open ads show when the game resumes.
    if (!options.scene.empty() && options.scene != "Login") BaseAdsManager::INSTANCE->NotShowOpenAd();
    FirebaseTrack::Init();
    Banner::CreateBackdrop(BaseAdsManager::INSTANCE->AdsInfoSetting.topBanner);
#if BUBBLE_DEV
    DebugManager::Create();
#endif
    engine::SceneManager::AddSceneLoadedListener([](const std::string& scene) {
        UIAds::Create(BaseAdsManager::INSTANCE->AdsInfoSetting.topBanner);
        WatchRewardedAdButtons(scene);
    });
    return true;
}

}  // namespace app
