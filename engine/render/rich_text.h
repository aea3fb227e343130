#pragma once
// Rich-text tags into styled runs: <color=#rrggbb> (also #rrggbbaa and a few names),
// <size=N>, <b>, with their closing tags. Tags nest; a closing tag ends the latest open
// tag of its kind. Anything that is not a well-formed known tag stays as text; tags
// left open run to the end. A colour tag's alpha multiplies the base alpha, so tagged
// text still fades with its label.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine {

struct TextStyle {
    Color color = Color::White();
    float size = 32.f;
    bool bold = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
    std::string text;
    TextStyle style;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Adjacent runs of the same style are merged; empty runs are dropped.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base);
// The text without its tags.
std::string StripRichText(std::string_view text);

}  // namespace engine
