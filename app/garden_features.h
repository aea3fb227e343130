#pragma once
// The garden's part of the main menu: its button opens the garden screen over the menu.
// Wraps the features provided before it and answers only the garden, forwarding the rest.

namespace app {

// Call after the providers it wraps (ProvideShellServices).
void ProvideGardenFeatures();

}  // namespace app
