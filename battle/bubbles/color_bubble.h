#pragma once
// The plain colour bubbles (types 1 to 7) and the gems (11 to 17): they pop with their
// colour group. A gem has the colour of its type minus 10 and flies to the goal icon.
//
// These carry the rules; the kind classes of bubble_kinds.h take them as their base.

#include <vector>

#include "battle/bubbles/bubble.h"
#include "engine/base/math.h"
#include "engine/object/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

class NormalBubbleBase : public Bubble {
public:
    NormalBubbleBase() = default;

    void SetSprite(const std::string& sprite) override;
    std::vector<Bubble*> GetAllAimedBubbles(BubbleMatrix& matrix) override;
    engine::Task<> MatchedAnim() override;
    engine::Task<> DestroyAnim() override;
    // A move to Trigger lands on Matched: a colour bubble pops in one step.
    bool SetState(BubbleState curState) override;
    void OnColorMatched(Bubble* bubble) override;

    engine::Ref<engine::GameObject> fx;  // carried only
    engine::Color fxColor = engine::Color::White();
    // Laid over the bubble for the white flash of a colour change.
    engine::Ref<engine::SpriteRenderer> whiteEffect;
    std::vector<Bubble*> aimedBubbleList;

protected:
    // The pop: swell, particles in the bubble's colour, gone.
    engine::Task<> PopAnim();

private:
    engine::Task<> FlashRoutine(std::string sprite);
};

class GemBubbleBase : public Bubble {
public:
    GemBubbleBase() = default;

    engine::Task<> MatchedAnim() override;
    engine::Task<> DestroyAnim() override;
    // A dropped gem is collected too.
    engine::Task<> DropAnim() override;
    bool SetState(BubbleState curState) override;
    // As a colour bubble, without telling the attachments.
    void OnColorMatched(Bubble* bubble) override;

    // Shown while the gem flies.
    engine::Ref<engine::GameObject> anim;

private:
    engine::Task<> Fly();
};

}  // namespace Battle::Bubble
