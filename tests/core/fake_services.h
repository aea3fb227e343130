/*
 * Replaces the ad, toast and planet star services with objects that record the calls they get and
 * give answers set by the test. Scoped joins a fake with its registration, so both last as long as
 * that one object.
 */
#pragma once
// Recording stand-ins for the services the core's callers reach, scoped per test.

#include <functional>
#include <string>
#include <vector>

#include "core/ad_service.h"
#include "core/save.h"
#include "core/services.h"
#include "core/toast_service.h"

namespace testing_support {

class FakeAdService final : public Common::IAdService {
public:
    bool ready = false;
    bool payAtOnce = true;  // else the ad's payment waits in pending
    int adStartLevel = 0;
    int abDifficulty = 0;
    std::vector<Common::AdRewardType> shown;
    std::vector<std::function<void()>> pending;
    std::vector<int> levelReports;
    int interstitials = 0;

    bool RewardedAdsIsReady() override { return ready; }
    void ShowRewardAds(Common::AdRewardType type, std::function<void()> onPaid) override {
        shown.push_back(type);
        if (payAtOnce) {
            if (onPaid) onPaid();
        } else {
            // The callback is stored unchecked, so an entry can be an empty function and has to be
            // tested before it is called.
            pending.push_back(std::move(onPaid));
        }
    }
    void SetCurrentLevel(int level) override { levelReports.push_back(level); }
    int AdStartLevel() override { return adStartLevel; }
    void ShowNormalInterstitial() override { ++interstitials; }
    int AbDifficulty() override { return abDifficulty; }
};

class FakeToasts final : public Common::IToastService {
public:
    std::vector<std::string> texts;
    // Copies the text, since the view need not stay valid after the call.
    void ShowTip(std::string_view text, engine::Ref<engine::GameObject>) override { texts.emplace_back(text); }
};

class FakePlanetStars final : public Common::IPlanetStars {
public:
    int stars = 0;
    void AddStars(int s) override { stars += s; }
};

// Provides a fake for the scope of a test.
template <class I, class Fake>
struct Scoped {
    // Must stay above scope: members are destroyed in reverse order, so the registration ends
    // before the fake does.
    Fake fake;
    Common::Services::Scope<I> scope{fake};
};

}  // namespace testing_support
