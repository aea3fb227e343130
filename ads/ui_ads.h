#pragma once
// The banner close button and the forced-interstitial countdown overlay of a scene.
//
// Before its first frame it hides the close button (unless the banner it closes is already
// on screen in a build that offers the button), registers itself as the ad manager's
// uiAds (a later scene's UIAds replaces it) and binds the button. A click hides the banner
// and the button for BANNER_ADS seconds of scaled game time, then shows both again; the
// wait dies with this component, so a closed banner stays closed after its scene is gone.

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/task/task.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class UIAds final : public engine::Component {
public:
    // Its first child is the forced-interstitial countdown overlay.
    engine::Ref<engine::GameObject> countDown;
    engine::Ref<engine::Button> bannerHideBtn;

    // A scene's banner close button (above a bottom banner, or below a top one) and countdown
    // overlay, from the look "UI/UIAds" on a canvas above the banner.
    static UIAds& Create(bool topBanner);

    void OpenBtn(bool active);
    void OnClickBannerHide();
    engine::Task<> ReopenBanner();

protected:
    void Start() override;
};
