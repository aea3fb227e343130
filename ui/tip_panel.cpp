#include "ui/tip_panel.h"

#include "core/audio_manager.h"
#include "core/global.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace UI::Panel {

void TipPanel::Start() {
    if (cancelBound_) return;
    if (engine::Button* cancel = cancelBtn.Get()) {
        cancelBound_ = true;
        cancel->onClick.AddListener(*this, [this] { Hide(); });
    }
}

void TipPanel::Show(const std::string& text, engine::Ref<engine::GameObject> parent,
                    std::shared_ptr<const engine::Sprite> sprite, std::function<void()> callback) {
    if (engine::ui::Image* img = icon.Get(); img && sprite) img->SetSprite(sprite->name);
    if (engine::Text* t = tipText.Get()) t->SetText(text);
    if (engine::GameObject* p = parent.Get()) GetTransform().SetParent(&p->GetTransform(), false);
    if (engine::Button* confirm = confirmBtn.Get()) {
        confirm->onClick.RemoveAllListeners();
        confirm->onClick.AddListener(*this, [this, callback = std::move(callback)] {
            if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::Button);
            Hide();
            if (callback) callback();
        });
    }
    if (!cancelBound_) Start();
    Common::Panel::Show();
}

}  // namespace UI::Panel
