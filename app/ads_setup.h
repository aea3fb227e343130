#pragma once
// Starts advertising for the program: the ads settings overrides and the simulated ad
// behaviour from the options, the provider switch with the chosen variant, ad-revenue
// tracking, the banner backdrop, the ad debug panel (development builds), and, for every
// scene that loads, the banner close button with the forced-interstitial overlay and the
// readiness check of the battle's power-bubble ad button.

#include <string>

#include "app/options.h"

namespace app {

// False, with the reason in `error`, when an ads option cannot be understood.
bool SetUpAds(const Options& options, std::string& error);

}  // namespace app
