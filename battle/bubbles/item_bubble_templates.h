#pragma once
// The templates of the power bomb and the four item bubbles ("BubblePrefab/Bomb", ...,
// "BubblePrefab/UniversalColorProp") with their own kinds' components. Registered after
// RegisterBubbleTemplates, over the plain ones it made for these kinds.

namespace Battle::Bubble {

void RegisterItemBubbleTemplates();

}  // namespace Battle::Bubble
