#pragma once
// The "Battle" scene: its registration and the builder that lays out its objects (camera,
// walls, board, launcher, the battle UI with its HUD and panels).

namespace Battle {

inline constexpr int kBattleSceneIndex = 2;
// Registers the scene and the templates it uses (bubbles, banner, masks, stars, toasts).
void RegisterBattleScene();
// Builds the scene's objects into the active scene (the registered builder).
void BuildBattleScene();

}  // namespace Battle
