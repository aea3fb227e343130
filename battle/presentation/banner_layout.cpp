/*
 * Each frame the strip heights and the screen size are compared with the values laid out last, and
 * work is done only when they differ. On the way from no strip to some strip the camera's own size
 * and place are saved, and each later layout is computed from that saved pose, so repeated changes
 * don't add up. PlaceCamera and PlaceHud run before the stored heights are overwritten, because
 * PlaceHud still needs the old ones.
 */
#include "battle/presentation/banner_layout.h"

#include <algorithm>

#include "core/banner_strip.h"
#include "core/services.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Battle {

void BannerLayout::Apply() {
    const float bottom = std::max(0.f, Common::KeepClearOfBanner::BottomInset());
    const float top = std::max(0.f, Common::Services::Get<Common::IBannerStrip>().Top());
    const engine::Vec2 screen = engine::Camera::ScreenSize();
    // True while a strip is laid out. The rest pose may be read only when this is false, or the
    // shifted camera would be saved as the rest pose.
    const bool moved = bottom_ > 0.f || top_ > 0.f;
    if (bottom == bottom_ && top == top_ && (!moved || screen == screen_)) return;

    if (!moved) {
        camera_ = engine::Camera::Main();
        if (engine::Camera* cam = camera_.Get()) {
            restSize_ = cam->OrthographicSize();
            restPos_ = cam->GetTransform().Position();
        }
    }
    if (engine::Camera* cam = camera_.Get()) {
        if (bottom > 0.f || top > 0.f) {
            PlaceCamera(*cam, bottom, top);
        } else {
            cam->SetOrthographicSize(restSize_);
            cam->GetTransform().SetPosition(restPos_);
        }
    }
    PlaceHud(bottom, top);
    bottom_ = bottom;
    top_ = top;
    screen_ = screen;
}

void BannerLayout::PlaceCamera(engine::Camera& cam, float bottom, float top) const {
    const float span = topLineY - launcherY;
    if (span <= 0.f || restSize_ <= 0.f) return;
    const engine::Vec2 screen = engine::Camera::ScreenSize();
    // Screen pixels per canvas unit, the unit the strips come in.
    float scale = screen.x / 1080.f;
    if (engine::RectTransform* rt = hud.Get())
        if (engine::Canvas* canvas = rt->RootCanvas()) scale = canvas->ScaleFactor();
    const float restPpu = screen.y / (2.f * restSize_);
    float bottomPx = bottom * scale, topPx = top * scale;
    // However tall the banners, the view keeps at least half its scale.
    const float most = 0.5f * restPpu * span;
    // Both strips shrink in proportion, so ppu below never falls under half of restPpu and stays
    // above zero.
    if (const float sum = bottomPx + topPx; sum > most) {
        bottomPx *= most / sum;
        topPx *= most / sum;
    }
    // The launcher rises by the bottom strip and the top line drops by the top strip: the
    // distance between them on screen shrinks by both.
    const float ppu = restPpu - (bottomPx + topPx) / span;
    // With 100 pixels per unit at rest, the camera at y 0, the lines at 8 and -6 and a 140-pixel
    // bottom strip, ppu is 90, the launcher sits at -460 pixels and the camera moves to about
    // -0.89. The top line stays 800 pixels above the middle.
    const float launcherAboveMiddle = (launcherY - restPos_.y) * restPpu + bottomPx;
    engine::Vec3 pos = restPos_;
    pos.y = launcherY - launcherAboveMiddle / ppu;
    cam.SetOrthographicSize(screen.y / (2.f * ppu));
    cam.GetTransform().SetPosition(pos);
}

void BannerLayout::PlaceHud(float bottom, float top) {
    engine::RectTransform* rt = hud.Get();
    if (!rt) return;
    const engine::Vec2 lo = rt->OffsetMin(), hi = rt->OffsetMax();
    // Taking the old strip out before adding the new one keeps whatever offset the scene gave the
    // HUD.
    rt->SetOffsetMin({lo.x, lo.y - bottom_ + bottom});
    rt->SetOffsetMax({hi.x, hi.y + top_ - top});
}

}  // namespace Battle
