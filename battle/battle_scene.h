#pragma once
// The "Battle" scene: its registration and the builder that lays out its objects (camera,
// walls, board, launcher, the battle UI with its HUD and panels).

namespace Battle {

inline constexpr int kBattleSceneIndex = 2;
// The look of the battle's canvas: the HUD, the board check and the input mask.
inline constexpr const char* kBattleCanvasLook = "UI/BattleCanvas";
// Registers the scene and the templates it uses (bubbles, banner, masks, stars, toasts).
void RegisterBattleScene();
// Builds the scene's objects into the active scene (the registered builder).
void BuildBattleScene();

}  // namespace Battle
