#include "ads/banner.h"

#include <cmath>

#include "engine/object/game_object.h"
#include "platform/ad_screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

engine::Vec2 Banner::SizeFor(float screenWidth) {
    return {screenWidth + 640.f, std::floor(screenWidth / 6.4f) + 25.f};
}

void Banner::Start() {
    engine::DontDestroyOnLoad(GetGameObject());
    banner = GetGameObject().GetComponent<engine::RectTransform>();
    adjustBannerSize();
}

void Banner::adjustBannerSize() {
    engine::RectTransform* rt = banner.Get();
    if (!rt) return;
    // The screen width in the units of the canvas the backdrop is drawn on.
    float width = 1080.f;
    if (auto* canvas = GetComponentInParent<engine::Canvas>()) width = canvas->Size().x;
    rt->SetSizeDelta(SizeFor(width));
}

void Banner::Update() {
    if (auto* image = GetGameObject().GetComponent<engine::ui::Image>()) {
        const bool shown = platform::AdScreen::IsBannerShown();
        if (image->IsEnabled() != shown) image->SetEnabled(shown);
    }
}
