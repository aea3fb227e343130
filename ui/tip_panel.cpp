/*
 * Fills and opens the confirm dialog and handles its two buttons. Show passes its arguments
 * through Init, which stores the callback that the confirm button later takes out and runs once.
 */
#include "ui/tip_panel.h"

#include "engine/render/sprite_atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"

namespace UI::Panel {

void TipPanel::BindLook() {
    engine::ui::Bind(tipText, *this, "Popup/Text");
    engine::ui::Bind(icon, *this, "Popup/Icon");
    // Cancelling only hides the dialog; the callback is not run.
    Common::BindButton(cancelBtn, *this, "Popup/Cancel", [this] { Hide(); });
    Common::BindButton(confirmBtn, *this, "Popup/Confirm", [this] {
        // The callback may open the dialog again with a new one.
        std::function<void()> callback = std::move(callback_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        callback_ = {};
        Hide();
        if (callback) callback();
    });
}

void TipPanel::Init(const ::Config::TipsParam& param) {
    // Without a sprite the icon keeps the one it had.
    if (engine::ui::Image* img = icon.Get(); img && param.sprite) img->SetSprite(param.sprite->name);
    engine::SetText(tipText, param.text);
    if (engine::GameObject* p = param.parent.Get()) GetTransform().SetParent(&p->GetTransform(), false);
    callback_ = param.callback;
}

void TipPanel::Show(const std::string& text, engine::Ref<engine::GameObject> parent,
                    std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback) {
    // Filled before opening, so the dialog never opens with the previous text.
    Init(::Config::TipsParam(text, parent, std::move(sprite), std::move(callback)));
    Common::Panel::Show();
}

}  // namespace UI::Panel
