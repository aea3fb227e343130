#pragma once
// Level-start tip panels: a looping illustration of the move a level introduces, over the
// battle, closed by its start button. The template root carries one NewbieGuideBasePanel;
// its members are weak handles the template fills in.

#include <vector>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/tween/tween.h"

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class ParticleSystem;
}  // namespace engine

namespace Battle {

// Bubbles of a tip that break one after another. Children are the bubble images in order;
// each child's first child is that bubble's mask.
class BubblesBroken final : public engine::Component {
public:
    float animTime = 0.2f;
    engine::Sequence seq;

    void Play();
    // Every child breaks at once.
    void PlaySync();
    void Reset();
    void ShowBubbleMask();
    void HideBubbleMask();

protected:
    void OnDisable() override { seq.Kill(); }

private:
    void Break(bool sync);
    void SetMasks(bool active);
};

// Bubbles of a tip that fall away, row by row with random starts.
// Children are ordered row by row and are no more than the sum of countInRow.
class BubblesDrop final : public engine::Component {
public:
    std::vector<engine::Vec3> bubbleOriginLocalPosList;
    engine::Sequence seq;
    float bottomY = -412.f;
    float totalTime = 1.f;
    float animTime = 0.5f;
    std::vector<int> countInRow;  // bubbles per row, top row first
    std::vector<int> countNode;   // running sums of countInRow

    void Play();
    void Reset();
    engine::Vec3 GetDestPos(const engine::GameObject& bubble) const;

protected:
    void Start() override { Init(); }
    void OnDisable() override { seq.Kill(); }

private:
    void Init();
    bool initialised_ = false;
};

// A bubble that keeps falling out of its place and coming back while enabled.
class BubbleDropDisappearAnim final : public engine::Component {
public:
    float delayTime = 1.2f;
    float endDelayTime = 1.f;
    float bottomY = -412.f;

    engine::Vec3 GetDestPos() const { return {originPos_.x, bottomY, originPos_.z}; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { seq_.Kill(); }

private:
    engine::Vec3 originPos_{};
    float delayOffset_ = 0.f;
    engine::Sequence seq_;
};

// Fades its group opacity out again and again while enabled.
class DelayDoFade final : public engine::Component {
public:
    float delayTime = 0.f;
    float endDelayTime = 0.f;

protected:
    void OnEnable() override;
    void OnDisable() override { seq_.Kill(); }

private:
    engine::Sequence seq_;
};

// Base of every tip panel. The manager calls Create once after copying the template (the
// members are set by then), then Show. The panel lives until its start button.
class NewbieGuideBasePanel : public engine::Component {
public:
    engine::Ref<engine::Button> startBtn;
    engine::Ref<engine::GameObject> fingerTran;  // fades act on its graphic or sprite
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> shooterGo;  // also the model for the aim dots
    engine::Ref<engine::CanvasGroup> effectedGroup;
    engine::Ref<engine::GameObject> fingerDest;  // may be absent
    engine::Ref<engine::GameObject> shooterDest;
    engine::Ref<engine::GameObject> lineTran;  // carries a CanvasGroup
    int lineCount = 0;
    float lineScale = 0.3f;
    engine::Ref<BubblesBroken> bubblesBroken;  // may be absent
    engine::Ref<BubblesDrop> bubblesDrop;      // may be absent
    engine::Vec3 fingerStartPos{};
    engine::Vec3 fingerDestPos{};
    engine::Vec3 shooterDestPos{};
    engine::Vec3 shooterPos{};
    engine::Sequence newbieSeq;

    // The creation step: takes the start positions, makes the aim dots and hooks the start
    // button. Runs once; later calls do nothing. Derived panels extend it and call this first.
    virtual void Create();
    // Scales in over 0.3 s, then plays the guide and shows the manager's mask.
    void Show();
    // Aim dots, copies of shooter under parent between shooterPos and shooterDestPos.
    virtual void GenerateLine(engine::GameObject& shooter, engine::GameObject& parent);
    void GenerateLineCustom(engine::GameObject& shooter, engine::GameObject& parent, int count, engine::Vec3 startPos,
                            engine::Vec3 targetPos, float scale);
    // Builds the panel's guide schedule into newbieSeq and loops it without end.
    virtual void PlayGuide() = 0;
    // The start button's action: sound, NewbieGuideClose, schedule stopped, panel destroyed.
    void Close();
    bool IsClosed() const { return closed_; }

protected:
    void OnDestroy() override;

    // Schedule helpers shared by the panels; every tween is linear and bound to its target.
    engine::Tween FingerFade(float alpha, float duration);
    engine::Tween GroupFade(engine::GameObject* go, float alpha, float duration);
    void Tap();
    // The finger's tap: fades in, goes to fingerDestPos with a tap at 0.5, comes back to
    // `back` fading out from 0.7. Nothing without a finger.
    void InsertFingerTap(engine::Sequence& s, engine::Vec3 back, float fadeOut = 0.5f);
    // The common opening: finger fades in, goes to fingerDestPos with a tap at 0.5, comes
    // back fading out from 0.7 while the launcher bubble flies to shot and the dots fade.
    void InsertOpening(engine::Sequence& s, engine::Vec3 shot);
    // The bubble-group actions at 1.5 / 1.9; returns the time of the last one (0: none).
    float InsertBubbleGroups(engine::Sequence& s);
    void InsertResets(engine::Sequence& s, float at);
    // Makes one dot at world position pos under parent.
    void MakeDot(engine::GameObject& shooter, engine::GameObject& parent, engine::Vec3 pos, float scale);

private:
    bool created_ = false;
    bool closed_ = false;
    engine::Tween scaleIn_;
};

// The generic tap-and-shoot tip.
class NewbieGuideClickPanel final : public NewbieGuideBasePanel {
public:
    engine::Ref<engine::ParticleSystem> fx;  // may be absent

    void PlayGuide() override;
};

// Level 1: drag to aim; the dots reach 90 % of the way and the shot lands at the mirror
// image of shooterDest.
class NewbieGuide_Leve1 final : public NewbieGuideBasePanel {
public:
    void GenerateLine(engine::GameObject& shooter, engine::GameObject& parent) override;
    void PlayGuide() override;
};

}  // namespace Battle
