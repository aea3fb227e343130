/*
 * These tests cover the component that picks an ad provider from an A/B test id and variant when
 * it wakes, and that shows or hides an icon by the same id. The chosen provider is added to the
 * switch's own object and becomes the shared instance. Both live on across scene loads, so a
 * second switch must give way to the first.
 */
#include "ads/sdk_switcher.h"

#include "ads/global_properties.h"
#include "ads/max_ads_manager.h"
#include "ads/overseas_ads_manager.h"
#include "ads_fixture.h"

namespace {

class SwitcherTest : public ads_test::AdsFixture {};

TEST_F(SwitcherTest, VariantPicksTheProvider) {
    enum class Picked { Mediation, Bridge, None };
    struct Case {
        std::string id;
        std::string variant;
        Picked picked;
        bool iconShown;
    };
    const std::string target(GlobalProperties::targetId);
    // The variant counts only when the id equals the target: then 1 and ctrl each pick a provider
    // and other text picks none. With a different id the variant is ignored, as the last case
    // shows by pairing 1 with the mediation provider. The icon follows the id alone.
    const Case cases[] = {
        {target, "1", Picked::Bridge, true},
        {target, "ctrl", Picked::Mediation, true},
        {target, "2", Picked::None, true},
        {target, "", Picked::None, true},
        {target, "CTRL", Picked::None, true},         // exact, case-sensitive
        {"", "", Picked::Mediation, false},            // no A/B test id
        {"SomeOtherTestId000000000", "1", Picked::Mediation, false},
    };
    for (const Case& c : cases) {
        Clean();
        SetUp();
        engine::GameObject& icon = engine::GameObject::Create("Icon");
        // The scene sets the icon before the switch wakes: an inactive object wakes later.
        engine::GameObject& object = engine::GameObject::CreateInactive("SDKSwitcher");
        SDKSwitcher& sw = object.AddComponent<SDKSwitcher>();
        sw.icon = &icon;
        sw._abTestingId = c.id;
        sw._abTestingVariantId = c.variant;
        // Activation wakes the switch within this call, so the checks below need no frame in
        // between.
        object.SetActive(true);
        const std::string label = c.id + "/" + c.variant;
        EXPECT_EQ(object.GetComponent<MAXAdsManager>() != nullptr, c.picked == Picked::Mediation) << label;
        EXPECT_EQ(object.GetComponent<OverseasAdsManager>() != nullptr, c.picked == Picked::Bridge) << label;
        EXPECT_EQ(BaseAdsManager::INSTANCE.HasProvider(), c.picked != Picked::None) << label;
        EXPECT_EQ(icon.IsActiveSelf(), c.iconShown) << label;
        eng.Step();
    }
}

TEST_F(SwitcherTest, ASecondStartSceneKeepsTheFirstProvider) {
    SDKSwitcher& first = SDKSwitcher::Create("", "");
    BaseAdsManager* provider = &BaseAdsManager::INSTANCE.Get();
    provider->NotShowOpenAd();  // no start-up ad stops game time here
    // Leaving for Battle and stepping shows that the provider survives the scene change before the
    // second switch appears.
    engine::SceneManager::LoadScene("Battle");
    eng.Step(2);
    SDKSwitcher::Create("", "");  // the start scene loaded again
    eng.Step(2);
    EXPECT_EQ(&BaseAdsManager::INSTANCE.Get(), provider);
    // The newcomer must be gone entirely, as a second one left alive could add another provider
    // over the first.
    EXPECT_EQ(engine::FindObjectsOfType<SDKSwitcher>().size(), 1u);
    EXPECT_EQ(engine::FindObjectOfType<SDKSwitcher>(), &first);
    // The log line about the test id is written with a delay, so a little over a second has to
    // pass first.
    Seconds(1.2);
    EXPECT_TRUE(log->Has("abTestingId "));
}

}  // namespace
