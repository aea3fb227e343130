#pragma once
// Build settings read by the provider switch.

#include <string_view>

struct GlobalProperties {
    // The A/B test id of this build: 24 ASCII letters and digits (a build setting).
    static constexpr std::string_view targetId = "BubbleShooterDesktop0001";
    // The variant id that selects the mediation provider.
    static constexpr std::string_view max = "ctrl";
    // The variant id that selects the ad-bridge provider.
    static constexpr std::string_view oppo = "1";
    // The ad-mediation SDK key of this build: 86 letters, digits and underscores.
    static constexpr std::string_view maxSdkKey =
        "BubbleShooterDesktopSimulatedMediationKey_0123456789_abcdefghijklmnopqrstuvwxyzABCDEFG";
};

static_assert(GlobalProperties::targetId.size() == 24);
static_assert(GlobalProperties::maxSdkKey.size() == 86);
