#pragma once
// The names of the battle's sprites beyond the bubble kinds (drawings in
// resources/sprites/), and the few scene objects that show them when the scene brings none
// of its own: the aim lines of the shots, the rocket's target marker, the lightning's
// strike, the laser's beam, the mascot's ship and the space backdrop of the mascot levels. A scene that sets the references keeps its own objects.

namespace Battle {

class Board;
class Shooter;

// Sprite names, used by the shooter's defaults and the providers below.
inline constexpr const char* kAimLineSprite = "aim_line";
inline constexpr const char* kAimLineRainbowSprite = "aim_line_rainbow";
inline constexpr const char* kRocketTargetSprite = "aim_rocket_target";
inline constexpr const char* kLightningStrikeSprite = "aim_lightning_strike";
inline constexpr const char* kLaserBeamSprite = "aim_laser_beam";
inline constexpr const char* kMascotSprite = "mascot_ship";
inline constexpr const char* kMascotBackdropSprite = "mascot_backdrop";

// The rocket's target marker, the armed item's glow, the lightning's strike and the
// laser's beam, each hidden until an item shows it; the strike and the beam hide again by
// themselves.
void ProvideItemMarks(Shooter& shooter);

// In the mascot mode (2): the mascot under the board at its origin (the slot below the
// last level row, middle column) and the backdrop above the level's top row. The board's
// build shows them in that mode only. Nothing in the other modes.
void ProvideMascot(Board& board, int mode, int levelRows);

}  // namespace Battle
