/*
 * Checks how marked-up text becomes a list of styled runs. A table of inputs is parsed against one
 * base style and the whole run list is compared, then two smaller tests cover a faded base colour
 * and the stripping of tags. Markup that cannot be understood must come through as plain text, in
 * the parser and in the stripper alike.
 */
#include "engine/render/rich_text.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

const TextStyle kBase{Color::White(), 30.f, false};

// The defaults repeat the size and weight of kBase, so a change there must be made here too.
TextStyle With(Color c, float size = 30.f, bool bold = false) { return {c, size, bold}; }

struct RichCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
};

TEST(RichText, ParsesTagsIntoRuns) {
    const Color red = Color::FromHex(0xFF0000);
    const Color green = Color::FromHex(0x00FF00);
    // In the nested row, closing the size tag takes d back from 10 to 30 while it stays green and
    // bold, and closing the colour tag takes e back to white.
    const RichCase cases[] = {
        {"plain", "hello", {{"hello", kBase}}},
        {"colour", "a<color=#ff0000>b</color>c", {{"a", kBase}, {"b", With(red)}, {"c", kBase}}},
        {"size and bold", "<size=50>x</size><b>y</b>", {{"x", With(Color::White(), 50)}, {"y", With(Color::White(), 30, true)}}},
        {"nested", "<b>a<color=#00ff00>b<size=10>c</size>d</color>e</b>",
         {{"a", With(Color::White(), 30, true)}, {"b", With(green, 30, true)}, {"c", With(green, 10, true)},
          {"d", With(green, 30, true)}, {"e", With(Color::White(), 30, true)}}},
        {"same colour nested twice", "<color=#ff0000>a<color=#00ff00>b</color>c</color>",
         {{"a", With(red)}, {"b", With(green)}, {"c", With(red)}}},
        {"unknown tag kept", "<i>x</i>", {{"<i>x</i>", kBase}}},
        {"bad colour kept", "<color=#zzzzzz>x</color>", {{"<color=#zzzzzz>x</color>", kBase}}},
        {"bad size kept", "<size=-3>x", {{"<size=-3>x", kBase}}},
        {"unclosed tag runs to the end", "a<b>bc", {{"a", kBase}, {"bc", With(Color::White(), 30, true)}}},
        {"stray closing tag kept", "a</b>c", {{"a</b>c", kBase}}},
        {"lone angle bracket", "1 < 2 > 0", {{"1 < 2 > 0", kBase}}},
        {"unterminated tag", "x<color=#ff0000", {{"x<color=#ff0000", kBase}}},
        {"named colour and alpha hex", "<color=red>r</color><color=#00ff0080>g</color>",
         {{"r", With(Color::Red())}, {"g", With(Color::FromBytes(0, 255, 0, 128))}}},
        {"empty tags vanish", "<b></b>x", {{"x", kBase}}},
    };
    for (const RichCase& c : cases) {
        EXPECT_EQ(ParseRichText(c.text, kBase), c.runs) << c.name;
    }
}

TEST(RichText, TagColourKeepsTheBaseAlphaSoTextFades) {
    // The table's base is opaque and could not show a lost alpha. A six-digit colour names no
    // alpha, so the 0.5 must survive.
    TextStyle faded{Color::White().WithAlpha(0.5f), 30.f, false};
    auto runs = ParseRichText("<color=#ff0000>x</color>", faded);
    // Stops the test here on a wrong count, because runs[0] must exist below.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(runs[0].style.color.a, 0.5f);
    EXPECT_FLOAT_EQ(runs[0].style.color.r, 1.f);
}

TEST(RichText, StripKeepsOnlyText) {
    EXPECT_EQ(StripRichText("<b>Level</b> <color=#ffcc00>12</color> <x>"), "Level 12 <x>");
}

}  // namespace
}  // namespace engine
