#pragma once
// The shop panel's free coins: five rewarded-ad views a day, 150 coins each, 120 s apart.
// The views left and the moment of the last view are stored ("dailyCoinsCount",
// "dailyCoinsTimeSpan"), so the pause runs on while the panel is closed.

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "features/daily_common/daily_panel_kit.h"
#include "ui/panel.h"

namespace UI::Panel {

// What the main menu redraws after a free-coins view (its own free-coins button).
class IFreeCoinsListener {
public:
    virtual ~IFreeCoinsListener() = default;
    virtual void OnFreeCoinsChanged() {}
};

class ShopPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::ShopPanel;
    static constexpr const char* kLook = "UI/ShopPanel";

    void OnClickGetDailyCoinsBtn();
    bool CountdownRunning() const { return countdown_.Running(); }

    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> freeCoinsBtn;
    engine::Ref<engine::Text> freeCoinsLabel;
    engine::Ref<engine::Text> viewsLeftText;
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::GameObject> freeCoinsGlow;
    engine::Ref<engine::GameObject> content;

protected:
    void BindLook() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    void StartPause(int seconds);
    void SetWatchLabel();

    Daily::LabelCountdown countdown_;
};

}  // namespace UI::Panel
