#pragma once
// The confirm dialog: a text, an icon, a confirm and a cancel button. Opens at once over
// the current panel (its kind is TipsPanel).

#include <functional>
#include <memory>
#include <string>

#include "ui/panel.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"

namespace engine {
class Button;
class Text;
struct Sprite;
namespace ui {
class Image;
}
}  // namespace engine

namespace UI::Panel {

class TipPanel final : public Common::Panel {
public:
    TipPanel() { panelType = Common::PanelType::TipsPanel; }

    // Fills the dialog, moves it under parent and opens it; confirming hides it, plays the
    // click and then runs callback (may be empty). Each call replaces the last callback.
    void Show(const std::string& text, engine::Ref<engine::GameObject> parent,
              std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback);
    using Common::Panel::Show;

    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Button> confirmBtn;
    engine::Ref<engine::Button> cancelBtn;
    engine::Ref<engine::ui::Image> icon;

protected:
    void Start() override;

private:
    bool cancelBound_ = false;
};

}  // namespace UI::Panel
