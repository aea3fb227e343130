#pragma once
// The frame loop's question to the tweens when nothing changed in a frame.

namespace engine {

// Whether a playing tween can change what is shown or call back: one that only moves an
// object switched off, with no callback or awaiting task, changes nothing until it is on,
// so it keeps no frames coming.
bool AnyTweenCanChange();

}  // namespace engine
