#pragma once
// The guard planet's bullet: its damage label and a one-shot spin-and-swell that replays
// from the start at every shot.

#include <string>

#include "engine/object/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "ui/view.h"

namespace UI::Panel {

class GuardBulletView final : public Common::View {
public:
    engine::Ref<engine::Text> damageText;
    // The running clip (empty between shots).
    engine::Tween anim;

    // Rewinds the clip, writes the damage and plays the clip.
    void Init(const std::string& damage);

protected:
    void BindLook() override;
};

}  // namespace UI::Panel
