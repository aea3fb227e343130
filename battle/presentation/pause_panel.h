#pragma once
// The battle's stand-in pause panel until the shell's pause panel exists: the pause button
// and Escape open it; its dim covers the board so no shot starts while it is open. Resume
// closes it; quit leaves for the menu, or ends the game when there is no menu scene yet.

#include "ui/panel.h"
#include "engine/base/object.h"

namespace engine {
class Button;
}  // namespace engine

namespace Battle {

class PausePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/PausePanel";

    void Open();
    void Resume();
    void Quit();

    engine::Ref<engine::Button> resumeBtn, quitBtn;

protected:
    void BindLook() override;
};

// Opens the shell's pause panel when one is provided, else the battle's stand-in. False
// when neither can open (no battle running).
bool OpenBattlePause();

}  // namespace Battle
