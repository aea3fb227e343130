#pragma once
// Provides the main menu's features that are daily panels (sign-in, lucky wheel, star
// rewards, daily tasks, the shop's free coins, daily challenge); any other feature goes on
// to what was provided before. Called once at start-up, after the earlier providers.

namespace Daily {

void ProvideDailyFeatures();

}  // namespace Daily
