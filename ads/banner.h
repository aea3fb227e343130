#pragma once
// The backdrop behind the banner ad: survives scene loads and sizes its rectangle to the
// screen width + 640 by floor(screen width / 6.4) + 25 canvas units. Its image is drawn only
// while a banner strip is on screen.

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

namespace engine {
class RectTransform;
}

class Banner final : public engine::Component {
public:
    engine::Ref<engine::RectTransform> banner;

    // A persistent backdrop at the bottom (or top) of the screen, from the look
    // "UI/BannerBackdrop" on a canvas just under the banner's.
    static Banner& CreateBackdrop(bool top);

    void adjustBannerSize();
    // The backdrop's size for a screen width in canvas units.
    static engine::Vec2 SizeFor(float screenWidth);

protected:
    void Start() override;
    void Update() override;
};
