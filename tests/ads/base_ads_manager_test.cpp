/*
 * Checks the ad manager base class through a scripted provider that counts calls and pays on
 * demand from a second thread. The tests reach the live provider through BaseAdsManager::INSTANCE,
 * which answers with a do-nothing provider while no other exists. A reward goes from ShowRewardAds
 * into ThreadedCallback's queue and runs when Frame() steps the world by hand. Settings, stored
 * level and stored play time are read when a provider is created, so a test writes them before
 * AddProvider. The last blocks cover the route through the core's service registry and the fixed
 * variant ids.
 */
#include "ads/base_ads_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "ads/threaded_callback.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/task/main_thread_queue.h"
#include "tests/support/test_world.h"

namespace {

// A scripted provider: ready on demand, pays from an "SDK thread" through ThreadedCallback
// the way the mediation provider does.
class FakeProvider final : public BaseAdsManager {
public:
    bool ready = true;
    int initCalls = 0;
    int plays = 0;
    BaseAdsManager::RewardType placementSeen = RewardType::Null;

    std::string GaSdkName() const override { return "fake"; }
    void InitSDK() override { ++initCalls; }
    bool RewardedAdsIsReady() const override { return ready; }
    void PlayerRewardAds() override { ++plays; }

    // The SDK reports the reward on its own thread.
    void PayFromSdkThread() {
        // The placement is read before it is reset to Null, so a test can check afterwards which
        // request was paid.
        std::thread sdk([this] {
            placementSeen = rewardType.load();
            // RewardCallback() is evaluated here, on the second thread, so the latest request's
            // callback is what gets queued; it runs later, in a main-thread frame.
            ThreadedCallback::AddCallback(RewardCallback());
            rewardType = RewardType::Null;
        });
        // Joining makes the queueing and the write to placementSeen finish before the caller goes
        // on, so tests read both without a race.
        sdk.join();
    }
};

// Plays one frame by hand in a fixed order: clock, starts, updates, queued main-thread work,
// destruction. Destruction comes last, so a test that expects an object to be gone must run a
// frame first. Tests of play time pass longer steps than the default 60th of a second.
void Frame(double seconds = 1.0 / 60) {
    engine::Time::BeginFrame(seconds);
    engine::World::RunStart();
    engine::World::RunUpdate();
    engine::MainThreadQueue::Drain();
    engine::World::ProcessDestroys();
}

template <class T = FakeProvider>
T& AddProvider() {
    // Adding the component is enough to make the provider live: tests read INSTANCE and initCalls
    // right after this, with no frame in between.
    return engine::GameObject::Create("AdsManager").AddComponent<T>();
}

class BaseAdsManagerTest : public test_world::WorldTest {};

TEST_F(BaseAdsManagerTest, RewardCallbacksWaitForAnAdManager) {
    int paid = 0;
    std::thread sdk([&] { ThreadedCallback::AddCallback([&] { ++paid; }); });
    sdk.join();
    Frame();
    EXPECT_EQ(paid, 0) << "no ad manager yet: the callback waits";
    AddProvider();
    Frame();
    EXPECT_EQ(paid, 1);
    // A further frame shows that the callback left the queue when it ran; otherwise paid would
    // reach 2.
    Frame();
    EXPECT_EQ(paid, 1);
}

TEST_F(BaseAdsManagerTest, WithoutAProviderTheDoNothingProviderAnswers) {
    EXPECT_FALSE(BaseAdsManager::INSTANCE.HasProvider());
    EXPECT_FALSE(BaseAdsManager::INSTANCE->RewardedAdsIsReady());
    int paid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::GetMoney, [&] { ++paid; });
    BaseAdsManager::INSTANCE->ShowNormalInterstitial();
    BaseAdsManager::INSTANCE->SetCurrentLevel(12);
    // Several frames give a wrongly queued reward time to run, so paid staying 0 means the request
    // was dropped.
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(BaseAdsManager::INSTANCE->ReturnADStartLvl(), 5);
    // The level is stored even by the do-nothing provider, which lets a provider created later
    // pick it up.
    EXPECT_EQ(engine::KeyValueStore::GetInt("AdCurrentLevel"), 12);
}

TEST_F(BaseAdsManagerTest, ARealProviderReplacesTheDoNothingOneAndItComesBackWhenTheProviderGoes) {
    BaseAdsManager& fallback = BaseAdsManager::INSTANCE.Get();
    EXPECT_EQ(fallback.GaSdkName(), "none");
    // A Ref reads null once its object is destroyed, while the plain reference above would dangle
    // after the swap below.
    engine::Ref<engine::GameObject> fallbackObject(fallback.GetGameObject());
    EXPECT_EQ(fallback.GetGameObject().Name(), "NullAdsManager");
    auto& real = AddProvider();
    EXPECT_EQ(&BaseAdsManager::INSTANCE.Get(), &real);
    // INSTANCE switches at once, but the old object leaves only when the frame processes destroys.
    Frame();
    EXPECT_FALSE((fallbackObject.Get() != nullptr));
    EXPECT_EQ(BaseAdsManager::INSTANCE->GaSdkName(), "fake");
    engine::Destroy(real.GetGameObject());
    Frame();
    EXPECT_FALSE(BaseAdsManager::INSTANCE.HasProvider());
    EXPECT_EQ(BaseAdsManager::INSTANCE->GaSdkName(), "none");
    EXPECT_FALSE(BaseAdsManager::INSTANCE->RewardedAdsIsReady());
}

TEST_F(BaseAdsManagerTest, TheShippedAssetLoads) {
    // No setting is injected here, so the values come from the asset itself; changing them there
    // means changing them here.
    const Rizor::AdsInfoSetting* setting = Rizor::RizorAdsBase::Setting();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->interstitialAdsStartLevel, 5);
    EXPECT_FALSE(setting->preinstalled);
}

TEST_F(BaseAdsManagerTest, AMissingAssetIsLoggedAndTheDefaultsServe) {
    engine::ScopedLogCapture log;
    // The resource root is static state, so the old one is kept and put back at the end.
    auto root = engine::Resources::Root();
    engine::Resources::SetRoot(std::filesystem::temp_directory_path() / "no_such_resources_here");
    EXPECT_EQ(Rizor::RizorAdsBase::Setting(), nullptr);
    EXPECT_TRUE(log.Contains("Error Rizor Setting", engine::LogLevel::Error));
    EXPECT_EQ(BaseAdsManager::INSTANCE->ReturnADStartLvl(), 5);
    engine::Resources::SetRoot(root);
}

TEST_F(BaseAdsManagerTest, CreationCopiesTheAssetAndCutsTimesToWholeSeconds) {
    Rizor::AdsInfoSetting setting;
    // Fractions are cut, not rounded: 45.7 becomes 45 and 61.9 becomes 61, where rounding would
    // give 46 and 62.
    setting.interstitialAdsCd = 45.7f;
    setting.forceAdsCd = 61.9f;
    setting.freshmanInterAdsCd = 120.2f;
    setting.interstitialAdsStartLevel = 8;
    setting.bannerAdsStartLevel = 9;
    setting.appOpenAdsStartLevel = 10;
    setting.interstitialAdsSecondLevel = 11;
    Rizor::RizorAdsBase::SetSetting(setting);
    // A leftover in a static field, as an earlier provider could leave it; creation must overwrite
    // it, and it reads 20 below.
    BaseAdsManager::AFK_ADS = 99.f;
    engine::KeyValueStore::SetInt("AdCurrentLevel", 33);

    FakeProvider* fake = &AddProvider();
    EXPECT_EQ(&BaseAdsManager::INSTANCE.Get(), fake);
    EXPECT_TRUE(BaseAdsManager::INSTANCE.HasProvider());
    EXPECT_EQ(fake->initCalls, 1);
    EXPECT_FLOAT_EQ(BaseAdsManager::INTER_ADS, 45.f);
    EXPECT_FLOAT_EQ(BaseAdsManager::FORCE_ADS, 61.f);
    EXPECT_FLOAT_EQ(BaseAdsManager::FRESHMAN_INIER, 120.f);
    EXPECT_FLOAT_EQ(BaseAdsManager::AFK_ADS, 20.f);
    EXPECT_FLOAT_EQ(BaseAdsManager::BANNER_ADS, 60.f);
    EXPECT_EQ(BaseAdsManager::INTER_START, 8);
    EXPECT_EQ(BaseAdsManager::BANNER_START, 9);
    EXPECT_EQ(BaseAdsManager::APPOPEN_START, 10);
    EXPECT_EQ(BaseAdsManager::INTER_SECOND, 11);
    EXPECT_EQ(fake->CurLevel, 33);
    EXPECT_EQ(BaseAdsManager::INSTANCE->ReturnADStartLvl(), 8);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
}

TEST_F(BaseAdsManagerTest, ASecondProviderIsRefusedAndTheFirstKeepsItsState) {
    auto& first = AddProvider();
    first.SetCurrentLevel(7);
    auto& second = AddProvider();
    engine::Ref<engine::GameObject> secondObject(second.GetGameObject());
    EXPECT_TRUE(second.IsRefused());
    EXPECT_EQ(second.initCalls, 0);
    // The refused object stops being live immediately, before any frame; its removal is checked
    // after the next one.
    EXPECT_FALSE(secondObject.Live());
    Frame();
    EXPECT_FALSE((secondObject.Get() != nullptr));
    EXPECT_EQ(&BaseAdsManager::INSTANCE.Get(), &first);
    EXPECT_EQ(BaseAdsManager::INSTANCE->CurLevel, 7);
}

TEST_F(BaseAdsManagerTest, TheRewardRunsOnTheMainThreadInTheNextFrameOnlyForTheLatestRequest) {
    auto& fake = AddProvider();
    int firstPaid = 0, secondPaid = 0;
    BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::DoubleReward, [&] { ++firstPaid; });
    // This replaces the callback and placement of the first request. Both requests still reach
    // PlayerRewardAds, hence two plays but one payment.
    BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::GetPowerBubble, [&] { ++secondPaid; });
    EXPECT_EQ(fake.plays, 2);
    EXPECT_EQ(BaseAdsManager::INSTANCE->GetGAPlacementByRewardType(), "GetPowerBubble");
    fake.PayFromSdkThread();
    EXPECT_EQ(fake.placementSeen, BaseAdsManager::RewardType::GetPowerBubble);
    EXPECT_EQ(secondPaid, 0) << "not before the next frame";
    // The first frame delivers the reward and the second would show a repeat. Together they add
    // 0.5 + 0.5 = 1 second of GameTime.
    Frame(0.5);
    Frame(0.5);
    EXPECT_EQ(firstPaid, 0);
    EXPECT_EQ(secondPaid, 1);
    EXPECT_EQ(BaseAdsManager::INSTANCE->GetGAPlacementByRewardType(), "Null");
    EXPECT_FLOAT_EQ(BaseAdsManager::INSTANCE->GameTime, 1.f);
}

TEST_F(BaseAdsManagerTest, GameTimeAndCurLevelLiveInTheStore) {
    // Stored before the provider exists, because creation reads it: 100 plus one frame of 2
    // seconds gives 102.
    engine::KeyValueStore::SetFloat("GameTime", 100.f);
    auto& live = AddProvider();
    EXPECT_EQ(live.CurLevel, 0);
    Frame(2.0);
    EXPECT_FLOAT_EQ(live.GameTime, 102.f);
    // GameTime is checked in the store after a pause, while SetCurrentLevel below writes its value
    // straight away.
    live.Pause();
    EXPECT_FLOAT_EQ(engine::KeyValueStore::GetFloat("GameTime"), 102.f);
    live.SetCurrentLevel(4);
    EXPECT_EQ(engine::KeyValueStore::GetInt("AdCurrentLevel"), 4);
}

TEST_F(BaseAdsManagerTest, PlacementNamesAndUnknownValues) {
    EXPECT_EQ(BaseAdsManager::RewardTypeName(BaseAdsManager::RewardType::Null), "Null");
    EXPECT_EQ(BaseAdsManager::RewardTypeName(BaseAdsManager::RewardType::AddBubble), "AddBubble");
    // A value outside the enum comes back as its number instead of failing.
    EXPECT_EQ(BaseAdsManager::RewardTypeName(static_cast<BaseAdsManager::RewardType>(42)), "42");
}

TEST_F(BaseAdsManagerTest, TimeScaleStepsRestoreTheOriginalScale) {
    // A scale other than 1 tells a true restore apart from a plain reset to 1.
    engine::Time::SetTimeScale(0.5f);
    auto& live = AddProvider();
    Frame();
    bool audioPaused = false;
    BaseAdsManager::pauseAudio = [&](bool p) { audioPaused = p; };
    live.StopTime();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_TRUE(audioPaused);
    live.ResetTime();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_FALSE(audioPaused);
    live.OnApplicationPauseOnAds(true);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.f);
    live.OnApplicationPauseOnAds(false);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    // pauseAudio is static and the lambda refers to a local variable, so leaving it set would let
    // a later call write to a dead variable.
    BaseAdsManager::pauseAudio = nullptr;
}

}  // namespace

#include "ads/ad_service_provider.h"
#include "ads/global_properties.h"
#include "core/global.h"
#include "core/save.h"
#include "core/services.h"

namespace {

TEST_F(BaseAdsManagerTest, TheCoreReachesTheAdServiceThroughTheRegistry) {
    // Starting from an empty registry makes the IsProvided check prove that ProvideAdService did
    // the registering.
    Common::Services::ResetAll();
    ads::ProvideAdService();
    ASSERT_TRUE(Common::Services::IsProvided<Common::IAdService>());
    Common::IAdService& service = Common::Services::Get<Common::IAdService>();
    service.SetCurrentLevel(14);
    EXPECT_EQ(engine::KeyValueStore::GetInt("AdCurrentLevel"), 14);
    EXPECT_FALSE(service.RewardedAdsIsReady());

    auto& live = AddProvider();
    // The reference was taken before this provider existed, yet it answers for it, so the service
    // looks up the live provider at call time.
    EXPECT_TRUE(service.RewardedAdsIsReady());
    int paid = 0;
    service.ShowRewardAds(Common::AdRewardType::GetMoney, [&] { ++paid; });
    // The core has its own reward enum, so this checks the translation between the two types.
    EXPECT_EQ(BaseAdsManager::rewardType.load(), BaseAdsManager::RewardType::GetMoney);
    live.PayFromSdkThread();
    Frame();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(live.CurLevel, 14);
    Common::Services::ResetAll();
}

}  // namespace

namespace {

// Needs no world, hence the plain TEST. For targetId just the length is pinned, so its text may
// change while it keeps 24 characters.
TEST(GlobalPropertiesTest, VariantIds) {
    EXPECT_EQ(GlobalProperties::max, "ctrl");
    EXPECT_EQ(GlobalProperties::oppo, "1");
    EXPECT_EQ(GlobalProperties::targetId.size(), 24u);
}

}  // namespace
