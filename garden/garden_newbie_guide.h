#pragma once
// The first garden visit's finger guide: plant, feed, harvest, the collection, the shop. It
// shows a pulsing finger, lifts its target above the dark overlay and chains one click
// handler to the next; each step exists only as a handler on its target, removed by its id.

#include <functional>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace UI::NurturingSystem {

class NurturingMainPanel;

class GardenNewbieGuide final : public engine::Component {
public:
    engine::Ref<engine::GameObject> finger;
    engine::Ref<NurturingMainPanel> screen;
    engine::Ref<engine::GameObject> mask;  // the menu's dim, hidden while the welcome pop-up shows

    // Starts the first-visit guide on the button that opens the garden. Without one (the
    // development start) the guide begins at the welcome pop-up.
    void Init(engine::Button* gardenBtn);

    void ClickGardenBtn();
    void ClickPotStateBtn();
    void ClickBagBtn();
    void ClickConfirmBtn();
    void ClickCancel();
    void ClickFeedBtn();
    void ClickBloom();
    void ClickBack();
    void ClickShop();
    void ClickShopItem();
    // The main menu's pointers. Each shows and pulses a finger child of its target and
    // chains one step per click; the next target is asked for when the click opens it.
    // Daily bonus: the double-claim button's third child; either claim ends it.
    void DailyBonusGuide(engine::Button& doubleClaimBtn, engine::Button& claimBtn);
    // Star rewards: the menu button's third child, then the panel's receive button's second.
    void StagRewardGuide(engine::Button& stageRewardBtn, std::function<engine::Button*()> receiveBtn);
    // Lucky wheel: the menu button's child "Finger", then the wheel start button's third child.
    void LuckWheelGuide(engine::Button& luckyWheelBtn, std::function<engine::Button*()> startButton);

    // The pot's change to bloom takes every handler off its button; a lifted pot gives the
    // bloom step back when its feed animation ends.
    void ClickBloomAfterFeed(engine::Button* stateBtn);

    // Whether the pot is lifted above the overlay (its feed animation then re-adds ClickBloom).
    bool IsLifted(const engine::GameObject& object) const;
    // Whether the first-visit guide is under way.
    bool IsRunning() const { return running_; }

    // While the finger points at the menu's garden button, a panel opened over the menu
    // hides it: the finger would stand above the panel, pointing at nothing the player sees.
    void Update() override;

private:
    struct Step {
        engine::Ref<engine::Button> button;
        engine::ListenerId id = engine::kNoListener;
    };
    void Wire(engine::Button* button, void (GardenNewbieGuide::*step)());
    void Unwire(engine::Button* button);
    void UnwireAll(std::vector<Step>& steps);
    void Lift(engine::GameObject& target);
    void PutBack(engine::GameObject& target, engine::GameObject* parent);
    void PointAt(engine::GameObject& target);
    void Pulse(engine::GameObject& object);
    void SetActive(bool on);
    void End();
    void ShowWelcome();
    // Shows and pulses a finger of the menu guides; null when the target lacks it.
    engine::GameObject* ShowMenuFinger(engine::Button& target, int childIndex);
    void HideMenuFinger(engine::GameObject* finger);
    void AddMenuStep(engine::Button& button, std::function<void()> step);
    void RemoveMenuSteps(engine::Button* button);
    void AfterWelcome();
    engine::GameObject* FirstPot() const;
    engine::Button* FirstStateBtn() const;
    engine::Button* RandomOrdinaryBuyBtn() const;

    engine::Tween pulse_;
    engine::Tween delay_;
    std::vector<Step> steps_;
    std::vector<Step> bagSteps_;
    std::vector<Step> menuSteps_;
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Tween>> menuPulses_;
    engine::Ref<engine::GameObject> lifted_;
    engine::Ref<engine::GameObject> placeholder_;
    engine::Ref<engine::GameObject> liftedParent_;
    int liftedSibling_ = 0;
    // On the menu the guide only points: its overlay neither dims nor holds the pointer, so
    // the menu stays playable until the garden is opened.
    void SetOverlayBlocking(bool on);
    engine::Color overlayColor_;
    bool overlayRaycast_ = true;
    bool overlayLight_ = false;
    engine::Ref<engine::Button> gardenBtn_;
    engine::Ref<engine::GameObject> buyParent_;
    bool running_ = false;
    bool menuPointing_ = false;  // the finger is on the menu's garden button
};

}  // namespace UI::NurturingSystem
