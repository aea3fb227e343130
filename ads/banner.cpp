/*
 * Draws the strip behind the banner ad and tells the screens how much room the banner takes.
 * CreateBackdrop builds the object, hides its image and provides a BannerStrip that points at it;
 * Start then sizes the rectangle, and Update switches the image with the ad's visibility.
 * BannerStrip measures on each request, so its answer follows the ad screen's current state.
 */
#include "ads/banner.h"

#include <algorithm>
#include <cmath>

#include "core/banner_strip.h"
#include "core/services.h"

#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "platform/ad_screen.h"

namespace {

// What the screens keep free: the banner strip and the backdrop drawn with it.
class BannerStrip final : public Common::IBannerStrip {
public:
    explicit BannerStrip(Banner& backdrop) : backdrop_(&backdrop) {}
    // At most one of Bottom and Top is above zero, since a shown banner sits at one edge; with
    // none shown both are zero.
    float Bottom() const override { return Shown(false) ? Height() : 0.f; }
    float Top() const override { return Shown(true) ? Height() : 0.f; }

private:
    static bool Shown(bool top) {
        return platform::AdScreen::IsBannerShown() && platform::AdScreen::IsBannerTop() == top;
    }
    // Takes the taller of the ad's own strip and the backdrop, so the reserved room covers both. A
    // missing node adds nothing; with both gone the height is 0.
    float Height() const {
        float height = 0.f;
        if (engine::GameObject* banner = platform::AdScreen::BannerObject())
            if (engine::GameObject* strip = engine::ui::FindNode(*banner, "Strip"))
                if (auto* rect = strip->GetComponent<engine::RectTransform>()) height = rect->Rect().height;
        if (Banner* backdrop = backdrop_.Get())
            if (auto* rect = backdrop->GetGameObject().GetComponent<engine::RectTransform>())
                height = std::max(height, rect->Rect().height);
        return height;
    }
    engine::Ref<Banner> backdrop_;
};

}  // namespace

// A width of 1080 gives 1080 + 640 = 1720 by floor(168.75) + 25 = 193.
engine::Vec2 Banner::SizeFor(float screenWidth) {
    return {screenWidth + 640.f, std::floor(screenWidth / 6.4f) + 25.f};
}

Banner& Banner::CreateBackdrop(bool top) {
    engine::EventSystem::EnsureExists();
    engine::GameObject* look = engine::ui::InstantiateLook("UI/BannerBackdrop");
    engine::GameObject& root = look ? *look : engine::GameObject::Create("BannerBackdrop");
    engine::DontDestroyOnLoad(root);
    engine::Ref<engine::GameObject> node;
    engine::GameObject& backdrop = engine::ui::Bind(node, root, "Backdrop") ? *node.Get() : root;
    engine::RectTransform& rt = engine::EnsureRect(backdrop);
    // With anchor and pivot both on the top edge, the height set later grows downward from it.
    if (top) {
        rt.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        rt.SetPivot({0.5f, 1.f});
    }
    // Hidden until an Update finds a banner shown, so the backdrop does not appear alone.
    if (auto* image = backdrop.GetComponent<engine::ui::Image>()) image->SetEnabled(false);
    Banner& banner = backdrop.AddComponent<Banner>();
    Common::Services::Provide<Common::IBannerStrip, BannerStrip>(banner);
    return banner;
}

void Banner::Start() {
    engine::DontDestroyOnLoad(GetGameObject());
    banner = GetGameObject().GetComponent<engine::RectTransform>();
    adjustBannerSize();
}

void Banner::adjustBannerSize() {
    engine::RectTransform* rt = banner.Get();
    // The reference is filled in Start, so a call before that changes nothing.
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
