/*
 * Keeps the registry of ad managers and runs the steps they share. A real manager registers itself
 * in Awake, removes the fallback and then runs CreationStep, which loads the settings and the
 * stored level before it starts the SDK. Calls through INSTANCE consult the registry each time and
 * create the fallback when nothing is live. A reward request stores its callback and purpose first
 * and then hands over to the provider, which can read both back. Level and play time persist in
 * the key-value store.
 */
#include "ads/base_ads_manager.h"

#include <array>
#include <cmath>
#include <vector>

#include "ads/ad_service_provider.h"
#include "ads/threaded_callback.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"

namespace {

struct Registry {
    engine::Ref<BaseAdsManager> provider;  // the live real provider, if any
    engine::Ref<NullAdsManager> fallback;  // the do-nothing provider, made on first need
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

BaseAdsManager* LiveProvider() {
    Registry& r = Reg();
    return r.provider.Live() ? r.provider.Get() : nullptr;
}

}  // namespace

const AdsInstanceHandle BaseAdsManager::INSTANCE{};

BaseAdsManager& AdsInstanceHandle::Get() const {
    if (BaseAdsManager* live = LiveProvider()) return *live;
    Registry& r = Reg();
    if (r.fallback.Live()) return *r.fallback.Get();
    engine::GameObject& object = engine::GameObject::Create("NullAdsManager");
    engine::DontDestroyOnLoad(object);
    NullAdsManager& fallback = object.AddComponent<NullAdsManager>();
    r.fallback = &fallback;
    return fallback;
}

bool AdsInstanceHandle::HasProvider() const { return LiveProvider() != nullptr; }

// Unlike Get, this asks without creating the fallback.
bool AdsInstanceHandle::Exists() const { return HasProvider() || Reg().fallback.Live(); }

std::string BaseAdsManager::RewardTypeName(RewardType type) {
    // Indexed by the enum's number, so the order must follow it: 1 gives GetMoney, while 14, one
    // past the end, gives the text 14.
    static constexpr std::array<const char*, 14> kNames = {
        "Null", "GetMoney", "DoubleReward", "DoubleMoney", "Upgrade", "GetSkin", "Revive",
        "SkinProgress", "Test", "GetItem", "GetPowerBubble", "WheelBonus", "DailyTask", "AddBubble"};
    int value = static_cast<int>(type);
    if (value >= 0 && value < static_cast<int>(kNames.size())) return kNames[static_cast<size_t>(value)];
    return std::to_string(value);
}

BaseAdsManager::BaseAdsManager() = default;

BaseAdsManager::~BaseAdsManager() = default;

void BaseAdsManager::Awake() {
    Registry& r = Reg();
    BaseAdsManager* live = LiveProvider();
    if (live && live != this) {
        engine::Log::Warning("[Ads] a second ad manager removes itself; the first keeps its state");
        refused_ = true;
        GetGameObject().SetActive(false);
        engine::Destroy(GetGameObject());
        // Returning before CreationStep keeps the refused manager from starting the SDK or
        // overwriting the statics.
        return;
    }
    if (live == this) return;
    // Registered before CreationStep, so INSTANCE already resolves to this manager while InitSDK
    // runs.
    r.provider = this;
    if (NullAdsManager* fallback = r.fallback.Live() ? r.fallback.Get() : nullptr) {
        engine::Destroy(fallback->GetGameObject());
    }
    // Cleared at once, so the registry no longer offers the fallback whose object is being
    // destroyed.
    r.fallback = {};
    CreationStep();
    engine::DontDestroyOnLoad(GetGameObject());
}

// Registering here would make the fallback count as a live provider, and a real one arriving later
// would refuse itself.
void NullAdsManager::Awake() { CreationStep(); }

void NullAdsManager::Update() {
    if (INSTANCE.HasProvider()) return;
    BaseAdsManager::Update();
}

void BaseAdsManager::CreationStep() {
    ads::ProvideAdService();
    engine::Time::SetTargetFrameRate(60);
    if (const Rizor::AdsInfoSetting* setting = Rizor::RizorAdsBase::Setting()) {
        AdsInfoSetting = *setting;
    } else {
        engine::Log::Warning("[Ads] no ads settings asset; using the defaults of a new asset");
        AdsInfoSetting = Rizor::AdsInfoSetting{};
    }
    INTER_ADS = AdsInfoSetting.interstitialAdsCd;
    FORCE_ADS = AdsInfoSetting.forceAdsCd;
    FRESHMAN_INIER = AdsInfoSetting.freshmanInterAdsCd;
    INTER_START = AdsInfoSetting.interstitialAdsStartLevel;
    BANNER_START = AdsInfoSetting.bannerAdsStartLevel;
    APPOPEN_START = AdsInfoSetting.appOpenAdsStartLevel;
    INTER_SECOND = AdsInfoSetting.interstitialAdsSecondLevel;
    CurLevel = engine::KeyValueStore::GetInt("AdCurrentLevel", 0);
    // Runs after the asset values are copied, so that it truncates them: an interstitialAdsCd of
    // 30.9 ends as 30. InitSDK follows and finds settings and level in place.
    MyOnRemoteConfigsUpdateFunction();
    InitSDK();
    engine::Log::Info("Base Ads Manager Init Success!");
}

void BaseAdsManager::MyOnRemoteConfigsUpdateFunction() {
    INTER_ADS = std::trunc(INTER_ADS);
    BANNER_ADS = std::trunc(BANNER_ADS);
    FRESHMAN_INIER = std::trunc(FRESHMAN_INIER);
    AFK_ADS = 20.f;
    FORCE_ADS = std::trunc(FORCE_ADS);
}

void BaseAdsManager::Start() {
    started_ = true;
    originTimeScale = engine::Time::TimeScale();
    GameTime = engine::KeyValueStore::GetFloat("GameTime", 0.f);
}

void BaseAdsManager::Update() {
    GameTime += engine::Time::DeltaTime();
}

void BaseAdsManager::ShowRewardAds(RewardType rType, Callback callback) {
    {
        // The lock must end before PlayerRewardAds: a provider that asked for RewardCallback on
        // this thread would otherwise lock the same non-recursive mutex twice.
        std::lock_guard lock(callbackLock_);
        rewardCallback_ = std::move(callback);
    }
    rewardType = rType;
    PlayerRewardAds();
}

BaseAdsManager::Callback BaseAdsManager::RewardCallback() const {
    std::lock_guard lock(callbackLock_);
    return rewardCallback_;
}

void BaseAdsManager::SetCurrentLevel(int level) {
    CurLevel = level;
    // CreationStep reads the same key, so the level carries over to the next run.
    engine::KeyValueStore::SetInt("AdCurrentLevel", level);
    engine::KeyValueStore::Save();
}

std::string BaseAdsManager::GetGAPlacementByRewardType() const { return RewardTypeName(rewardType.load()); }

void BaseAdsManager::Pause() {
    engine::Log::Info(std::to_string(GameTime));
    // Start reads this key back. Update only counts in memory, so time played after the last Pause
    // is not stored by it.
    engine::KeyValueStore::SetFloat("GameTime", GameTime);
    engine::KeyValueStore::Save();
}

void BaseAdsManager::StopTime() {
    engine::Time::SetTimeScale(0.f);
    if (pauseAudio) pauseAudio(true);
}

void BaseAdsManager::ResetTime() {
    engine::Time::SetTimeScale(originTimeScale);
    if (pauseAudio) pauseAudio(false);
}

void BaseAdsManager::OnApplicationPauseOnAds(bool isPaused) {
    engine::Time::SetTimeScale(isPaused ? 0.f : originTimeScale);
    if (pauseAudio) pauseAudio(isPaused);
}

void BaseAdsManager::ResetForTests() {
    Registry& r = Reg();
    r.provider = {};
    r.fallback = {};
    // These values repeat the initialisers in the header and must change with them.
    INTER_ADS = 30.f;
    BANNER_ADS = 60.f;
    AFK_ADS = 20.f;
    FORCE_ADS = 60.f;
    FRESHMAN_INIER = 90.f;
    INTER_START = 5;
    BANNER_START = 6;
    APPOPEN_START = 15;
    INTER_SECOND = 15;
    rewardType = RewardType::Null;
    ThreadedCallback::Clear();
}
