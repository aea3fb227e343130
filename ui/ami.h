#pragma once
// Shared UI motion of the menu side: the coin flight with its label count-up, reward icons
// flying into a bag, the garden flight and the level marker's float. One per scene, reached
// through Global::Object::ami. Every tween is linked to this component and dies with it, so
// a flight cut short by a scene switch never runs its callback.

#include <functional>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Common {

// Ami (short for animation): the scene's shared UI motions.
class Ami final : public engine::Component {
public:
    float buttonAmp = 0.2f;
    float buttonReduce = 0.15f;
    float buttonMove = 0.35f;
    float buttonZoom = 0.2f;
    float addCoinbutton = 0.3f;
    float floatDistance = 50.f;
    float floatDuration = 1.f;
    // Template path of the flying coin; a plain object stands in when it is missing.
    std::string coinPrefab = "UI/FlyCoin";

    // Buttons of the last pop and their slide targets, by index.
    std::vector<engine::Ref<engine::Button>> btnList;
    std::vector<engine::Ref<engine::GameObject>> btnTarget;

    static constexpr int kCoinCount = 6;
    static constexpr float kCoinStagger = 0.05f;

    void ButtonHide(const std::vector<engine::Button*>& buttons);
    // Pops every button in together.
    void ButtonAmp(const std::vector<engine::Button*>& buttons);
    // Pops button 1 in and pulses it; a second later button 0 appears and both slide to
    // their targets. Fewer than two buttons or targets is a logged error and does nothing.
    void ButtonAmp(const std::vector<engine::Button*>& buttons, const std::vector<engine::GameObject*>& targets);

    // Hides coinStart, flies six coins to coinTarget, then counts text up by addCount
    // (from Save.coin - addCount) and runs callback.
    void ButtonCoinAmi(engine::GameObject& coinStart, engine::GameObject& coinTarget, engine::Text& text, int addCount,
                       std::function<void()> callback);
    // Counts the label up from its integer value; a label without one counts from 0 (logged).
    void TextAmi(engine::Text& text, int addCount, float coinAdd, std::function<void()> callback);
    // As TextAmi, starting from Save.coin - addCount (the save is already credited).
    void CoinTextAmi(engine::Text& text, int addCount, float coinAdd, std::function<void()> callback);
    // Flies copies of objs into end together; callback runs once 1.8 s later. Empty objs: nothing.
    void ItemFlyAnim(const std::vector<engine::GameObject*>& objs, engine::GameObject& end, std::function<void()> callback,
                     bool isScale);
    void GardenItemFlyAnim(engine::GameObject& obj, engine::GameObject& end, std::function<void()> callback);
    // Endless float of local y; a second call restarts from the current position.
    void FloatUpAndDown(engine::GameObject& obj);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ButtonMove();
    engine::GameObject& MakeFlyCopy(engine::GameObject& source, engine::GameObject& parent);
};

}  // namespace Common
