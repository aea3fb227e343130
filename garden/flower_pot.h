#pragma once
// One pot of the garden screen: locked, empty, growing or in bloom under a single state
// button. The pot keeps no timer: its state is worked out from the save when it is built and
// changes afterwards only through the player's taps.

#include <vector>

#include "core/nurturing_config_table.h"
#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/view.h"

namespace UI::NurturingSystem {

class NurturingMainPanel;

// The seed or flower picture in a pot.
class Flower final : public engine::Component {
public:
    engine::Ref<engine::ui::Image> flower;

    // Growing: the seed pops in. Bloom: the seed swells and fades while the flower fades in.
    void Init(int flowerId, bool isBloom);
    void Clear();

private:
    void DropSeedCopy();
    engine::Ref<engine::GameObject> seedCopy_;
    engine::Sequence bloom_;
};

class FlowerPot final : public Common::View {
public:
    static constexpr const char* kLook = "UI/FlowerPot";
    static constexpr float kFeedAnimSeconds = 1.1f;

    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> stateBtn;
    engine::Ref<engine::Text> stateBtnText;
    engine::Ref<engine::GameObject> stateBtnAdsIcon;
    engine::Ref<engine::GameObject> stateBtnFertilizerIconIcon;
    engine::Ref<Flower> flower;
    engine::Ref<engine::GameObject> feed;
    engine::Ref<engine::GameObject> locked;
    engine::Ref<engine::GameObject> feedAnim;
    int flowerPotId = 0;
    Config::FlowerPotState potState = Config::FlowerPotState::Empty;
    int maturityTime = 0;
    int unlockLevel = 999;
    int flowerId = 0;  // the flower shown (0: none)
    engine::Ref<NurturingMainPanel> screen;

    // Builds the state from the save.
    void Init();
    void StateChange(Config::FlowerPotState state, int flowerId);
    // Plants the seed the bag has already taken.
    void Planting(int flowerId);
    void OpenBag();
    void UseFertilizer();
    void MatureDirectly();
    void SetGray();
    void Recover();

private:
    void Lock();
    void Empty();
    void Growing(int id);
    void Bloom(int id);
    void OnHarvest(int id);
    void ShowScreenTip();

    std::vector<engine::Ref<engine::Graphic>> graphics_;
    std::vector<engine::Color> originalColors_;
    engine::Tween feedTween_;

protected:
    // Binds the look's nodes (once, when the pot is made from its look).
    void BindLook() override;
};

}  // namespace UI::NurturingSystem
