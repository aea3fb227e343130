#pragma once
// The buttons of a level panel come in once the panel itself has popped in.

#include <functional>
#include <vector>

#include "engine/base/object.h"
#include "ui/ami.h"
#include "ui/panel.h"

namespace engine {
class Button;
}

namespace Shell {

// The scene's shared UI motion; a scene without one (the battle) gets one on a plain object.
Common::Ami& SceneAmi();

// Pops the live ones of the buttons in together (Ami::ButtonAmp).
void PopButtons(const std::vector<engine::Ref<engine::Button>>& buttons);

// Hides the buttons now; after the panel's pop-in time, while the panel still shows, pops
// them all in together and then runs done. Bound to the panel: a panel gone or hidden first
// pops nothing.
void PopInButtons(Common::Panel& panel, const std::vector<engine::Ref<engine::Button>>& buttons,
                  std::function<void()> done = {});

}  // namespace Shell
