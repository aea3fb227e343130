#pragma once
// The frame of the main menu: the top bar (coins, level button, settings, sign-in and
// sign-out), the bottom bar and the two side columns around the level map. The bars slide
// away while the map is dragged and come back when it rests; a reward lends the coin
// display to its pop-up so the coins fly into it above the dim.

#include <vector>

#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class StaticUI final : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> upObj;
    std::vector<engine::Ref<engine::GameObject>> downObj;
    float move = 0.3f;
    float lengh = 400.f;
    std::vector<engine::Vec2> upObjPos;
    std::vector<engine::Vec2> downObjPos;
    // Where the side columns rest, recorded with the bars.
    engine::Vec2 leftPos, rightPos;
    engine::Vec3 prePos;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::GameObject> left, right, top;
    engine::Ref<engine::GameObject> coinObj;
    engine::Ref<engine::Button> levelBtn, settingBtn, gardenBtn, loginBtn, loginOutBtn;
    bool IsMove = false;
    bool isFront = false;

    // Fills and wires the bars and records where they rest; the menu calls it once.
    void Show();
    void UpdateCoinText(int coins);
    void UpdateLevelText(int level);
    void FrontMove();
    void ReverseMove();
    void HighlightCoinObj(engine::GameObject& targetParent);
    void RestoreHighlightCoinObj();
    void LoginSuccessCallback();
    void LoginoutSuccessCallback();

protected:
    void Start() override;

private:
    void InitPos();
    void MoveTo(bool out);
};
