/*
 * Supplies the built-in bubble colours and looks one up by its number, falling back to white for a
 * number outside the list.
 */
#include "core/env.h"

#include <string>

#include "engine/base/log.h"

namespace Common {

BubbleColorMap BubbleColorMap::Default() {
    using engine::Color;
    // The position in this list is the bubble colour's number, so reordering entries recolours the
    // bubbles: index 4 is Red.
    return BubbleColorMap{{
        Color::White(),           // None
        Color::FromHex(0x2F8CFF),  // Blue
        Color::FromHex(0x3DD24B),  // Green
        Color::FromHex(0xFFD22E),  // Yellow
        Color::FromHex(0xF23A3A),  // Red
        Color::FromHex(0x5B4BE0),  // Indigo
        Color::FromHex(0xFF8A1F),  // Orange
        Color::FromHex(0xC24BE8),  // Violet
    }};
}

engine::Color BubbleColorMap::GetBubbleColor(int bubbleColor) const {
    // The negative test must come before the cast, which would turn -1 into a huge size_t.
    if (bubbleColor < 0 || static_cast<size_t>(bubbleColor) >= bubbleColors.size()) {
        engine::Log::Error("[BubbleColorMap] no colour for bubble colour " + std::to_string(bubbleColor));
        return engine::Color::White();
    }
    return bubbleColors[bubbleColor];
}

}  // namespace Common
