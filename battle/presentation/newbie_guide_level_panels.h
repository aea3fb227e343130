#pragma once
// The tip panels made for single levels; each varies the tap-and-shoot guide.

#include <vector>

#include "battle/presentation/newbie_guide_base_panel.h"

namespace engine {
class Animator;
class ParticleSystem;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Battle {

// Two shots at a barricade, the second from a second launcher bubble.
class NewbieGuide_Level16 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;  // may be absent: the schedule runs 0.5 s shorter
    engine::Ref<engine::ui::Image> barricadeFrontImg;
    engine::Ref<engine::ui::Image> barricadeImg;
    engine::Ref<engine::GameObject> secondShooterGo;
    engine::Ref<engine::GameObject> secondLineTrans;  // carries a CanvasGroup

    void Create() override;
    void PlayGuide() override;
};

// The aim line turns and switches to a second dotted line that the shot follows.
class NewbieGuide_Level20 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;
    engine::Ref<engine::GameObject> fingerDestPos2;
    engine::Ref<engine::GameObject> shooterDestPos2;
    engine::Ref<engine::GameObject> lineTrans2;  // carries a CanvasGroup

    void Create() override;
    void PlayGuide() override;
};

// The shot reaches an electric bubble that jumps on and breaks bubbles there.
class NewbieGuide_Level23 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;
    engine::Ref<engine::GameObject> electricBubble;  // carries a UI image
    engine::Ref<engine::GameObject> electricDest;
    engine::Ref<engine::GameObject> electricBg;

    void PlayGuide() override;
};

// A tap with no flight: the bubbles lose their masks and break one after another.
class NewbieGuide_Level28 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;

    void PlayGuide() override;
};

// The aim line turns, the shot flies to a second target and all bubbles break at once.
class NewbieGuide_Level36 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;
    engine::Ref<engine::GameObject> shooterDest2;

    void PlayGuide() override;
};

// The shot lands and a stone shakes.
class NewbieGuide_Level41 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;  // may be absent: no shake
    engine::Ref<engine::GameObject> stoneTrans;

    void PlayGuide() override;
};

// A shot removes a group, then the mascot flies off along a path while the bubbles fall.
class NewbieGuide_Level18 final : public NewbieGuideBasePanel {
public:
    std::vector<engine::Ref<engine::GameObject>> path;
    engine::Ref<engine::GameObject> mars;  // carries a UI image

    void PlayGuide() override;

private:
    std::vector<float> dropHeights_;  // drawn once per panel
};

// Level 2: a tap swaps the two launcher bubbles, a second tap aims and shoots.
class NewbieGuide_Level2 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::GameObject> shooterBlueTrans;
    engine::Ref<engine::GameObject> shooterRedTrans;
    engine::Ref<engine::GameObject> secondToFirstTrans;
    engine::Ref<engine::GameObject> firstToSecondTrans;
    engine::Ref<engine::GameObject> fingerSecondDestTrans;
    engine::Vec3 firstBubblePos{};
    engine::Vec3 secondBubblePos{};

    void PlayGuide() override;
};

// Level 3: a drag turns the aim line and moves its second part; the aimed bubbles are
// marked while the aim is held.
class NewbieGuide_Level3 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::GameObject> lineSecondTrans;
    engine::Ref<engine::GameObject> lineSecondEndTrans;
    engine::Ref<engine::GameObject> lineSecondStartTrans;
    engine::Ref<engine::GameObject> lineSecondTargetTrans;
    float targetAngle = 0.f;

    void PlayGuide() override;
};

// Level 5: two taps move the launcher bubbles into the energy bar, which turns into a power
// bubble that is fired.
class NewbieGuide_Level5 final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::GameObject> powerTrans;
    engine::Ref<engine::GameObject> firstBubbleTrans;  // carries a UI image
    engine::Ref<engine::GameObject> secondBubbleTrans;  // carries a UI image
    engine::Ref<engine::GameObject> secondToFirstTrans;
    engine::Ref<engine::GameObject> powerToFirstTrans;
    engine::Ref<engine::GameObject> fingerLastDest;
    engine::Ref<engine::GameObject> fingerSecondDest;
    engine::Ref<engine::ui::Image> powerWater;
    engine::Ref<engine::ParticleSystem> bombFx;
    engine::Ref<engine::Text> processText;
    engine::Ref<engine::GameObject> rotateFx;
    engine::Ref<engine::Animator> powerAnim;
    engine::Vec3 firstPos{};
    engine::Vec3 secondPos{};

    void PlayGuide() override;
};

}  // namespace Battle
