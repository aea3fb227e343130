#pragma once
// The development start of the garden: a scene with a camera, a canvas and the garden
// screen alone, so it can be played and looked at without the main menu.

namespace UI::NurturingSystem {

inline constexpr const char* kGardenSceneName = "Garden";
inline constexpr int kGardenSceneIndex = 7;

void RegisterGardenScene();
void BuildGardenScene();

// A new player's one-time free seeds (seeds 1 and 2, one fertiliser), once per player.
void GrantFreeSeedsOnce();

}  // namespace UI::NurturingSystem
