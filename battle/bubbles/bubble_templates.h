#pragma once
// The templates of every bubble kind ("BubblePrefab/<kind>") and attachment
// ("AttachmentPrefab/<kind>"), with the per-kind values of BubbleInfo they set. The
// pictures are atlas sprites, SVG drawings of resources/sprites/.
//
// A bubble template builds: the root object (layer "Bubble", a circle collider for the aim
// rays, the kind's component), a child "Sprite" with the picture, and for board kinds the
// aim highlights "SelectedStatic" and "SelectedDynamic", inactive. A double-colour bubble
// has a second child "Half" for its other colour.

#include <string>
#include <string_view>

#include "battle/bubbles/bubble_info.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/base/math.h"

namespace Battle::Bubble {

inline constexpr std::string_view kBubblePrefix = "BubblePrefab/";
inline constexpr std::string_view kAttachmentPrefix = "AttachmentPrefab/";
inline constexpr std::string_view kBubbleLayer = "Bubble";
inline constexpr std::string_view kEffectLayer = "Effect";

// The template values of one kind.
struct BubbleTemplateData {
    BubbleType type = BubbleType::None;
    std::string_view sprite;  // atlas name of the picture
    BubbleColor color = BubbleColor::None;
    SkillType skill = SkillType::Normal;
    int scores = 0;
    bool canDropTrigger = false;
    bool isNextRoundTrigger = false;
    bool highlights = true;  // has aim highlights (board kinds)
};

// The values of a kind that has a template; null for the others (None, the cell-code-only
// RandomColor and the attachment flags).
const BubbleTemplateData* FindBubbleTemplateData(BubbleType type);

// The cell box of a kind's template (its collision box); zero for a kind without one.
engine::Vec2 TemplateCellSize(BubbleType type);

// The atlas names of the colour pictures: "bubble_blue", "bubble_blue_half", ...
std::string ColorSpriteName(BubbleColor color, bool half = false);

// Registers every bubble and attachment template (again, when called twice) and the
// "Bubble" object layer and the sorting layers the bubbles draw in.
void RegisterBubbleTemplates();

}  // namespace Battle::Bubble
