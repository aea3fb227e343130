#pragma once
// The record every bubble carries. The kind's template sets bubbleType, bubbleColor,
// skillType, scores, CanDropTrigger and IsNextRoundTrigger; the rest is written during play.

#include "battle/bubbles/bubble_types.h"
#include "engine/base/object.h"

namespace Battle::Bubble {

class Bubble;

struct BubbleInfo {
    using Color = ::Battle::Bubble::BubbleColor;

    BubbleType bubbleType = BubbleType::None;
    Color bubbleColor = Color::None;
    SkillType skillType = SkillType::Normal;
    // The floating score text is shown when the bubble object goes.
    bool IsShowEffect = true;
    // Carried only; no rule reads it.
    bool CanDrop = true;
    // A bubble left floating is popped by itself before it drops.
    bool CanDropTrigger = false;
    // Second colour of a double-colour bubble, else None.
    Color anotherColor = Color::None;
    // A bubble left in Trigger after a pass fires again in a chained pass.
    bool IsNextRoundTrigger = false;
    // Points shown by the floating score text.
    int scores = 0;
    MapPos mapPos;
    bool IsDroppedBubble = false;
    // Breadth-first distance from the shot; orders the pop animation.
    int AnimSortingOrder = 0;
    int TriggerTimes = 0;
    // Carried only; no rule reads it.
    int DestroyTimes = 0;
    // The bubble whose effect popped this one.
    engine::Ref<Bubble> TriggerBubble;

    // The main colour, or the second one when there is no main colour.
    Color BubbleColor() const { return bubbleColor != Color::None ? bubbleColor : anotherColor; }
};

}  // namespace Battle::Bubble
