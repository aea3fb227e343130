#pragma once
// The garden's part of the main menu: its button opens the garden screen over the menu, and
// the garden guide's pointers lead a new player to the sign-in, the star rewards and the
// lucky wheel. Wraps the features provided before it and forwards the rest.

namespace app {

// Call after the providers it wraps (ProvideShellServices, the daily features).
void ProvideGardenFeatures();

}  // namespace app
