#pragma once
// The native banner view: a title and a picture sent by the manager as a letter, and a
// download button that runs the click callbacks.
//
// The picture is fitted into the content box measured when the view starts (keeping its
// aspect), so ads of different shapes never shrink it step by step. The view removes
// every letter handler it registered when it is destroyed, and only those.

#include <string>
#include <utility>
#include <vector>

#include "ads/native/oppo_native_ads_manager.h"
#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace OppoAds {

// The size of a picture fitted into a box, keeping the picture's aspect: as wide as the
// box when the picture is relatively wider than the box, else as high.
engine::Vec2 FitInto(engine::Vec2 picture, engine::Vec2 box);

class OppoNativeAds final : public engine::Component {
public:
    bool autoInit = true;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Button> download;
    engine::Ref<engine::ui::Image> content;
    engine::Listeners<> downloadCallback;
    AdsAction downloadSingleCallback;
    bool unableShow = false;

    void Init();
    void LoadData(const std::string& titleText, SpritePtr image, AdsAction callback);
    void AddDownloadCallback(AdsAction callback);
    void HideBanner();
    void ResumeBanner();
    // The download button's handler.
    void Click();

    const std::string& ShownSprite() const { return shownSprite_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class Kind { Plain, Action, Load };
    std::vector<std::pair<Kind, std::string>> registered_;
    engine::Vec2 box_{};
    std::string shownSprite_;
    bool initialised_ = false;
};

}  // namespace OppoAds
