#pragma once
// The confirm dialog: a text, an icon, a confirm and a cancel button. Opens at once over
// the current panel (its kind is TipsPanel).

#include <functional>
#include <memory>
#include <string>

#include "core/config_tables.h"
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

class TipPanel final : public Common::PanelOf<::Config::TipsParam> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::TipsPanel;
    static constexpr const char* kLook = "UI/TipPanel";

    // Fills the dialog and moves it under the parameter's parent; confirming hides it and
    // then runs the callback (may be empty). Each call replaces the last callback.
    void Init(const ::Config::TipsParam& param) override;
    // Init, then opens the dialog.
    void Show(const std::string& text, engine::Ref<engine::GameObject> parent,
              std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback);
    using Common::Panel::Show;

    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Button> confirmBtn;
    engine::Ref<engine::Button> cancelBtn;
    engine::Ref<engine::ui::Image> icon;

protected:
    void BindLook() override;

private:
    std::function<void()> callback_;
};

}  // namespace UI::Panel
