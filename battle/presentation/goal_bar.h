#pragma once
// The battle's top bar: the goal icon with the count still to reach, the score counter and
// a bar that fills with the score and carries the three stars, which fly in when the score
// first passes each star target. Coin and drop levels count collected coins or drops.

#include <vector>

#include "battle/board_turn_hooks.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Battle {

class PlayMain;

class PlayMainTop final : public TurnHud {
public:
    static constexpr int kChallengeModeCoinsCount = 200;
    static constexpr int kPlantModeDropsCount = 100;
    static constexpr const char* kScreenStarTemplate = "UI/ScreenStar";
    static void RegisterTemplates();

    // Binds the bar's nodes below this object, and the stars' flight points in the canvas.
    void BindLook();
    void Init();
    engine::Task<> ProcessUpdate(const ScoreResult& result) override;
    engine::Task<> CoinProcessUpdate(int collected) override;
    void OnTurnEnd(int destroyedCount) override;
    engine::Vec3 TargetImagePosition() const override;
    engine::Vec3 CoinIconPosition() const override;
    engine::Vec3 ProcessImagePosition() const override;
    engine::Sequence StarFly(engine::GameObject& star);
    void Show() {}
    void Transparency() {}

    engine::Ref<engine::Button> PauseButton;
    engine::Ref<engine::ui::Image> ProcessImage;
    engine::Ref<engine::GameObject> StarBar;
    engine::Ref<engine::Text> ScoresText;
    engine::Ref<engine::ui::Image> TargetImage;
    engine::Ref<engine::Text> TargetText;
    std::vector<engine::Ref<engine::GameObject>> starImages;
    std::string screenStar = kScreenStarTemplate;
    engine::Ref<engine::GameObject> coinIcon, dropIcon;
    engine::Ref<engine::GameObject> starStartTrans, starEndTrans;
    engine::Ref<PlayMain> playMain;

    int scores = 0;
    bool playFirstStarAnim = false, playSecondStarAnim = false, playThirdStarAnim = false;

protected:
    void Awake() override { SetCurrent(this); }
};

}  // namespace Battle
