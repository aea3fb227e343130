#pragma once
// The templates of the power bomb and the four item bubbles ("BubblePrefab/Bomb", ...,
// "BubblePrefab/UniversalColorProp") with the components that carry their rules.
// Registered after RegisterBubbleTemplates, over the plain ones it made for these kinds;
// not needed once the kind classes of bubble_kinds.h derive from those rules.

namespace Battle::Bubble {

void RegisterItemBubbleTemplates();

}  // namespace Battle::Bubble
