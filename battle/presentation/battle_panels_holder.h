#pragma once
// The root of the battle's UI: holds the HUD and the battle's panels, registers them with
// the panel manager and opens the right one when the shots run out, the player gives up or
// a penguin-race level is lost. CheckBoard lets the player drag the board to look at rows
// scrolled out of view, with shooting and the HUD off meanwhile.

#include "core/event_center.h"
#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Battle {

class BattlePrepare;
class NewbieGuide;
class OutcomePanel;
class PausePanel;
class PlayMain;

class BattleUI final : public engine::Component {
public:
    void Init();
    void HideItem();
    void ShowItem();
    void NewbieGuide1();

    engine::Ref<PlayMain> playMain;
    engine::Ref<NewbieGuide> newbieGuide;
    engine::Ref<engine::GameObject> right;
    engine::Ref<BattlePrepare> battlePrepare;
    // Stands in for the shell's continue, retry, win and special-victory panels.
    engine::Ref<OutcomePanel> outcomePanel;
    // Stands in for the shell's pause panel.
    engine::Ref<PausePanel> pausePanel;

protected:
    // Escape (the back key) pauses the battle.
    void Update() override;
};

class CheckBoard final : public engine::Component {
public:
    // Binds its button on its own object and the hint, "DragGuide", beside its holder.
    void BindLook();
    void OnBtnClick();
    bool IsChecking() const { return isCheck; }

    std::string open = "icon_arrow", close = "icon_close";
    engine::Ref<engine::GameObject> dragGuide;
    engine::Ref<engine::Button> button;
    bool isCheck = false;
    engine::Vec3 boardPos{};
    engine::Vec3 prePos{};

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool PointerWorld(engine::Vec3& out) const;
};

}  // namespace Battle
