/*
 * Tests the buttons and overlays that deal with ads: the banner's backdrop and close button, the
 * readiness checks on reward buttons, the countdown to a forced interstitial, the start of the
 * push bridge and, in development builds, the debug panel. The fixture tests build their objects,
 * step the engine once so the components start, and then move time on with Step or Seconds.
 * ScriptedProvider stands in where only the calls matter, while MAXAdsManager is used where the
 * banner or interstitial state of the mediation SDK is checked.
 */
#include "ads/ads_test.h"
#include "ads/banner.h"
#include "ads/debug_manager.h"
#include "ads/fps.h"
#include "ads/max_ads_manager.h"
#include "ads/reward_ready.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "ads/revad_interface.h"
#include "ads/ui_ads.h"
#include "ads_fixture.h"
#include "core/audio_manager.h"
#include "engine/audio/audio.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/core/heard_sounds.h"

namespace {

using platform::MediationFormat;
using platform::MediationSdk;

// A provider whose readiness the test sets.
class ScriptedProvider final : public BaseAdsManager {
public:
    bool ready = false;
    // Counts of the calls that reach the provider, so a test can tell a press that was passed on
    // from one that did nothing.
    int hides = 0, shows = 0, interstitials = 0;
    bool RewardedAdsIsReady() const override { return ready; }
    void ShowNormalInterstitial() override { ++interstitials; }
    void HideBanner(bool) override { ++hides; }
    void ShowBanner(bool) override { ++shows; }
};

class AdButtonsTest : public ads_test::AdsFixture {
protected:
    engine::Button& MakeButton(const char* name) {
        engine::GameObject& go = engine::GameObject::Create(name);
        engine::EnsureRect(go);
        go.AddComponent<engine::ui::Image>();
        return go.AddComponent<engine::Button>();
    }
};

TEST_F(AdButtonsTest, BannerBackdropSizeTable) {
    struct Case {
        float width;
        engine::Vec2 size;
    };
    // The width gains 640 in each row: 1080 gives 1720 and 0 gives 640. The height starts at 25
    // and gains 168 at a width of 1080; at 640 the same slope gives 25 + 99.6, expected as the
    // whole number 125.
    const Case cases[] = {{1080.f, {1720.f, 193.f}}, {720.f, {1360.f, 137.f}}, {640.f, {1280.f, 125.f}}, {0.f, {640.f, 25.f}}};
    for (const Case& c : cases) {
        const engine::Vec2 size = Banner::SizeFor(c.width);
        EXPECT_EQ(size.x, c.size.x) << c.width;
        EXPECT_EQ(size.y, c.size.y) << c.width;
    }
    // On a canvas of the reference width, and surviving a scene load.
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    engine::EnsureRect(canvas);
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    engine::GameObject& backdrop = engine::GameObject::Create("Backdrop", &canvas);
    engine::RectTransform& rt = engine::EnsureRect(backdrop);
    backdrop.AddComponent<Banner>();
    eng.Step();
    // These are the values of the 1080 row above, now reached by the component from its canvas and
    // not by a direct call.
    EXPECT_EQ(rt.SizeDelta().x, 1720.f);
    EXPECT_EQ(rt.SizeDelta().y, 193.f);
    // A checked handle, since the reference itself could not tell whether the object outlived the
    // load.
    engine::Ref<engine::GameObject> kept = &backdrop;
    engine::SceneManager::LoadScene("Battle");
    eng.Step(2);
    EXPECT_TRUE(kept.Live());
}

TEST_F(AdButtonsTest, SelfCheckFollowsReadinessEveryTwoSecondsOfGameTime) {
    ScriptedProvider& ads = AddProvider<ScriptedProvider>();
    engine::Button& button = MakeButton("PowerAd");
    button.GetGameObject().AddComponent<RewardedAdsButtonSelfCheck>();  // finds the button itself
    eng.Step();
    EXPECT_FALSE(button.Interactable());
    ads.ready = true;
    // The two waits fall on either side of the two-second period, 1.9 and then 2.1 seconds in all,
    // so a check that comes too early or too late fails the test.
    Seconds(1.9);
    EXPECT_FALSE(button.Interactable());
    Seconds(0.2);
    EXPECT_TRUE(button.Interactable());
    // While a full-screen ad holds game time, it stops checking.
    ads.ready = false;
    engine::Time::SetTimeScale(0.f);
    // Five seconds of real time would hold two checks. The button stays on although the provider
    // is no longer ready, which shows that the period runs on game time.
    Seconds(5.0);
    EXPECT_TRUE(button.Interactable());
    engine::Time::SetTimeScale(1.f);
    Seconds(2.1);
    EXPECT_FALSE(button.Interactable());
}

TEST_F(AdButtonsTest, SelfCheckHoldsItsButtonByACheckedHandle) {
    AddProvider<ScriptedProvider>();
    engine::Button& button = MakeButton("PowerAd");
    engine::GameObject& holder = engine::GameObject::Create("Holder");
    auto& check = holder.AddComponent<RewardedAdsButtonSelfCheck>();
    // The check sits on another object and is given the button by hand, so destroying the button
    // leaves the check running.
    check._adButton = &button;
    eng.Step();
    engine::DestroyImmediate(button.GetGameObject());  // the scene took the button away
    Seconds(3.0);
    // Three seconds cover at least one period; the line shows that the check ran and found its
    // handle dead.
    EXPECT_TRUE(log->Has("_adButton not detected."));
}

TEST_F(AdButtonsTest, RewardReadyAsksOnEvery91stFrame) {
    ScriptedProvider& ads = AddProvider<ScriptedProvider>();
    // Ready before the first frame, so only the frame count can keep the button off.
    ads.ready = true;
    engine::Button& button = MakeButton("Reward");
    button.GetGameObject().AddComponent<RewardReady>();
    eng.Step(90);  // 90 frames count up
    EXPECT_FALSE(button.Interactable());
    eng.Step();
    EXPECT_TRUE(button.Interactable());
}

TEST_F(AdButtonsTest, ClosedBannerComesBackAfterItsTime) {
    ScriptedProvider& ads = AddProvider<ScriptedProvider>();
    engine::Button& close = MakeButton("BannerHide");
    engine::GameObject& go = engine::GameObject::Create("UIAds");
    UIAds& ui = go.AddComponent<UIAds>();
    ui.bannerHideBtn = &close;
    eng.Step();
    EXPECT_FALSE(close.GetGameObject().IsActiveSelf());
    // The component has made itself known to the provider during the first step.
    EXPECT_EQ(ads.uiAds.Get(), &ui);
    // The close button starts hidden and the scripted ShowBanner only counts, so the test brings
    // the button up itself.
    ui.OpenBtn(true);
    close.Click();
    EXPECT_EQ(ads.hides, 1);
    EXPECT_FALSE(close.GetGameObject().IsActiveSelf());  // no second close during the wait
    // The wait is 60 seconds: nothing is shown at 59, and the banner is back at 60.1.
    Seconds(59.0);
    EXPECT_EQ(ads.shows, 0);
    Seconds(1.1);
    EXPECT_EQ(ads.shows, 1);
    EXPECT_TRUE(close.GetGameObject().IsActiveSelf());
}

TEST_F(AdButtonsTest, ClosedBannerStaysClosedWhenItsSceneGoes) {
    ScriptedProvider& ads = AddProvider<ScriptedProvider>();
    engine::Button& close = MakeButton("BannerHide");
    UIAds& ui = close.GetGameObject().AddComponent<UIAds>();
    ui.bannerHideBtn = &close;
    eng.Step();
    // The handler is called directly because the first step has hidden the button.
    ui.OnClickBannerHide();
    engine::SceneManager::LoadScene("Battle");
    // Longer than the 60-second wait, so a count of zero means that the wait ended with its scene.
    Seconds(61.0);
    EXPECT_EQ(ads.shows, 0);
    EXPECT_FALSE(ads.uiAds.Live());
}

// The banner's close button clicks like every other button, and once its holder is gone a
// press reaches nothing.
TEST_F(AdButtonsTest, TheBannerCloseClicksAndOutlivesItsHolderSafely) {
    // The null backend lets the click's voice be counted without a sound device.
    engine::Audio::Init(engine::AudioBackendKind::Null);
    Common::CreateAudioManager();
    ScriptedProvider& ads = AddProvider<ScriptedProvider>();
    engine::Button& close = MakeButton("BannerHide");
    engine::GameObject& holder = engine::GameObject::Create("UIAds");
    UIAds& ui = holder.AddComponent<UIAds>();
    ui.bannerHideBtn = &close;
    eng.Step();
    ui.OpenBtn(true);
    // Compared as a difference, so a voice that is already playing does not upset the count.
    const int before = core_test::PlayingVoicesOf("Button");
    close.Click();
    EXPECT_EQ(core_test::PlayingVoicesOf("Button"), before + 1);
    EXPECT_EQ(ads.hides, 1);
    // Only the holder goes. The button lives on with its handler still attached, which is the case
    // under test.
    engine::DestroyImmediate(holder);
    // The first press hid the button, so it is shown again to make the second press a real one.
    close.GetGameObject().SetActive(true);
    close.Click();
    EXPECT_EQ(ads.hides, 1);
}

TEST_F(AdButtonsTest, PreinstalledSpShowsTheCloseButtonWithTheBanner) {
    // A copy of the fixture's settings with one field changed, put in place before the provider is
    // added so that it starts with it.
    Rizor::AdsInfoSetting s = setting;
    s.preinstalledSp = true;
    Rizor::RizorAdsBase::SetSetting(s);
    MAXAdsManager& max = AddProvider<MAXAdsManager>();
    max.NotShowOpenAd();
    engine::Button& close = MakeButton("BannerHide");
    // The component sits on the button's own object, which the close makes inactive. The banner
    // must still return, so the wait may not depend on that object being active.
    UIAds& ui = close.GetGameObject().AddComponent<UIAds>();
    ui.bannerHideBtn = &close;
    ASSERT_TRUE(Until([] { return MediationSdk::IsInitialized(); }, 2.0));
    Seconds(1.0);
    // No OpenBtn call here: with this setting the manager itself has to bring up the close button
    // along with the banner.
    max.ShowBanner();
    EXPECT_TRUE(MediationSdk::IsBannerShown());
    EXPECT_TRUE(close.GetGameObject().IsActiveSelf());
    close.Click();
    EXPECT_FALSE(MediationSdk::IsBannerShown());
    Seconds(60.5);
    EXPECT_TRUE(MediationSdk::IsBannerShown());
    EXPECT_TRUE(close.GetGameObject().IsActiveSelf());
}

TEST_F(AdButtonsTest, ForcedInterstitialCountsDownOnTheSceneOverlay) {
    Rizor::AdsInfoSetting s = setting;
    s.forceAdsCd = 10.f;
    Rizor::RizorAdsBase::SetSetting(s);
    MAXAdsManager& max = AddProvider<MAXAdsManager>();
    max.NotShowOpenAd();
    UIAds& ui = UIAds::Create(false);
    ASSERT_TRUE(ui.countDown.Live());
    // The ad is loaded before the period begins, so there is one to show when it ends.
    ASSERT_TRUE(Until([&] { return MediationSdk::IsAdReady(MediationFormat::Interstitial, max.interstitialAdsAppId); }, 2.0));
    max.ShowForceInterstitial();
    // The period is logged in its short form.
    EXPECT_TRUE(log->HasLine("Force Start"));
    EXPECT_TRUE(log->HasLine("10"));
    EXPECT_FALSE(log->Has("10.0"));
    // The children are found by position: child 0 of the overlay is the fill, and child 1 of its
    // child 1 is the number. A change to the tree that UIAds::Create builds has to be followed
    // here.
    engine::GameObject& overlay = ui.countDown->GetTransform().GetChild(0).GetGameObject();
    // After 4 of the 10 seconds 6 are left, which is still outside the last five.
    Seconds(4.0);
    EXPECT_FALSE(overlay.IsActiveSelf());
    Seconds(3.0);  // 7 s of 10: the last five seconds count down
    ASSERT_TRUE(overlay.IsActiveSelf());
    auto* number = overlay.GetTransform().GetChild(1).GetChild(1).GetGameObject().GetComponent<engine::Text>();
    auto* fill = overlay.GetTransform().GetChild(0).GetGameObject().GetComponent<engine::ui::Image>();
    ASSERT_NE(number, nullptr);
    ASSERT_NE(fill, nullptr);
    // At 7 seconds 3 are left, hence the text. The fill shows the part of the countdown that has
    // passed, 2 of 5 seconds or 0.4, with a tolerance for the length of a frame.
    EXPECT_EQ(number->GetText(), "3");
    EXPECT_NEAR(fill->FillAmount(), 0.4f, 0.05f);
    // This brings the total to 10.2 seconds, just past the period.
    Seconds(3.2);
    EXPECT_TRUE(MediationSdk::IsShowingAd());
    EXPECT_FALSE(overlay.IsActiveSelf());
    EXPECT_TRUE(max.crunning);  // the next period has begun
    max.StopForceInterstitial();
}

// Runs without the fixture, so it adds its own log capture and resets the Java bridge at both
// ends.
TEST(RevadInterface, ResultLineAndMissingClass) {
    EXPECT_EQ(RevadInterface::ResultLine("register", 0, "ok"), "Callback Type;register    code:0Message: ok");
    // With no Java classes registered the first start must fail; registering the desktop ones
    // below lets the second succeed.
    platform::JavaBridge::Reset();
    auto capture = std::make_shared<ads_test::LogCapture>();
    engine::Log::AddSink(capture);
    EXPECT_FALSE(RevadInterface::Instance().InitRevadBridge());
    EXPECT_TRUE(capture->Has("push bridge start failed"));
    platform::RegisterDesktopJavaClasses();
    EXPECT_TRUE(RevadInterface::Instance().InitRevadBridge());
    // The callback's line is written from the Java thread, so the log is read only after that
    // thread is idle.
    platform::JavaBridge::WaitJavaThreadIdle();
    EXPECT_TRUE(capture->Has("Callback Type;register    code:0Message: ok"));
    EXPECT_TRUE(capture->Has("CallInitialize:"));
    engine::Log::RemoveSink(capture);
    platform::JavaBridge::Reset();
}

#if BUBBLE_DEV
TEST_F(AdButtonsTest, DebugPanelKeepsTheLastThreeBannerIntervals) {
    DebugManager& debug = DebugManager::Create();
    eng.Step();
    // The calls come 1, 2, 3, 4 and 5 seconds apart, so the history must have dropped 1.0 and 2.0
    // by the end.
    for (int i = 1; i <= 5; ++i) {
        Seconds(i * 1.0);
        debug.SetBannerTime();
    }
    eng.Step();
    ASSERT_TRUE(debug.bannerHistText.Live());
    EXPECT_EQ(debug.bannerHistText->GetText(), "3.0__4.0__5.0__");
    EXPECT_TRUE(debug.button->IsActiveSelf());
    // A second panel removes itself.
    engine::GameObject& other = engine::GameObject::Create("Other");
    other.AddComponent<DebugManager>();
    eng.Step();
    EXPECT_EQ(DebugManager::Instance(), &debug);
    debug.OnClickFps();
    EXPECT_TRUE(debug.fps->IsActiveSelf());
    Seconds(1.2);
    // A search from position 0 backwards can match only at the start, so this checks the prefix
    // and leaves the measured number open.
    EXPECT_EQ(debug.fps->GetComponent<engine::Text>()->GetText().rfind("FPS:", 0), 0u);
}

TEST_F(AdButtonsTest, DebugPanelNamesTheProviderByItsObjectAndCarriesTheTestButtons) {
    ScriptedProvider& ads = AddProvider<ScriptedProvider>();
    DebugManager& debug = DebugManager::Create();
    eng.Step();
    ASSERT_TRUE(debug.AdsProvider.Live());
    struct NameCase {
        const char* object;  // made before the row is read; nullptr: none
        const char* label;
    };
    // Objects made for one row stay for the next. The last row therefore has both and expects MAX
    // to win, and the first shows "-" although a scripted provider is in place.
    const NameCase cases[] = {{nullptr, "-"}, {"ToponAdsManager", "Topon"}, {"MAXAdsManager", "MAX"}};
    for (const NameCase& c : cases) {
        if (c.object) engine::GameObject::Create(c.object);
        debug.ADProvider();
        EXPECT_EQ(debug.AdsProvider->GetText(), c.label) << (c.object ? c.object : "no provider object");
    }
    ASSERT_TRUE(debug.debugPanel.Live());
    ASSERT_NE(debug.debugPanel->GetComponent<AdsTest>(), nullptr);
    debug.OnClickDebugPanel();
    eng.Step();
    auto* inter = engine::GameObject::Find("AdsDebugPanel/Panel/TestInter");
    ASSERT_NE(inter, nullptr);
    inter->GetComponent<engine::Button>()->Click();
    // The press went from the panel's test button all the way to the provider.
    EXPECT_EQ(ads.interstitials, 1);
}

TEST_F(AdButtonsTest, DebugRewardButtonWithoutAReadyAdKeepsTheLabel) {
    DebugManager& debug = DebugManager::Create();
    eng.Step();
    // No provider has been added in this test, so there is no rewarded ad to show.
    debug.ShowReward();
    Seconds(1.0);
    ASSERT_TRUE(debug.reward.Live());
    // Full green and blue mean that the label has not been tinted towards red.
    const engine::Color c = debug.reward->GetColor();
    EXPECT_EQ(c.g, 1.f);
    EXPECT_EQ(c.b, 1.f);
}
#endif

}  // namespace
