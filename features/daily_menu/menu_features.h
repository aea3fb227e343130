#pragma once
// Registers the menu entries of the daily panels (sign-in, lucky wheel, star rewards, daily
// tasks, the shop's free coins, daily challenge) in the menu's feature table, and provides
// the panels' ways back into the menu. Called once at start-up.

namespace Daily {

void ProvideDailyFeatures();

}  // namespace Daily
