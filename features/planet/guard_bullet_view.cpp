/*
 * Writes a shot's damage on the bullet and swells it from 0.6 to full size at each Init.
 */
#include "features/planet/guard_bullet_view.h"

#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_look.h"

namespace UI::Panel {

void GuardBulletView::BindLook() { engine::ui::Bind(damageText, *this, "Text"); }

void GuardBulletView::Init(const std::string& damage) {
    // A swell still running would fight the scale reset below.
    if (anim.IsActive()) anim.Kill();
    engine::Transform& t = GetTransform();
    t.SetLocalScale({0.6f, 0.6f, 1.f});
    t.SetLocalEulerZ(0.f);
    engine::SetText(damageText, damage);
    anim = engine::TweenScale(t, 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetTarget(GetGameObject());
}

}  // namespace UI::Panel
