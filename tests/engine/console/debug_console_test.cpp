/*
 * Drives the static DebugConsole through direct calls and injected key presses, checking
 * tokenizing, command dispatch, line editing and drawing. Console and input state is global, so
 * the fixture resets both before a test and the console again after it. Those tests exist when
 * BUBBLE_DEV is nonzero; otherwise a single test checks that a registered command cannot be run.
 */
#include "engine/console/debug_console.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/input/input.h"
#include "engine/render/null_renderer.h"

namespace engine {
namespace {

#if BUBBLE_DEV

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugConsole::Reset();
        Input::Reset();
    }
    void TearDown() override { DebugConsole::Reset(); }
    // One frame in which these keys go down and up.
    static void Press(std::initializer_list<Key> keys) {
        // Starting a frame drops the old key edges, so Update sees just these keys as newly
        // pressed. They are released after Update, so that the next Press of the same key is a new
        // press and not a repeat.
        Input::BeginFrame();
        for (Key k : keys) Input::InjectKey(k, true);
        DebugConsole::Update();
        for (Key k : keys) Input::InjectKey(k, false);
    }
};

TEST_F(ConsoleTest, TokenizesWordsAndQuotedGroups) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"level 25", {"level", "25"}},
        {"  spaced   out  ", {"spaced", "out"}},
        {"say \"hello world\" !", {"say", "hello world", "!"}},
        {"empty \"\"", {"empty", ""}},
        {"", {}},
    };
    // An empty quoted pair still makes a word, so `empty ""` gives two words while an empty line
    // gives none.
    for (const Case& c : cases) EXPECT_EQ(DebugConsole::Tokenize(c.line), c.words) << c.line;
}

TEST_F(ConsoleTest, ExecutesRegisteredCommandsWithArguments) {
    std::vector<std::string> got;
    // The handler receives the words after the command name: "shots 12 fast" arrives as {"12",
    // "fast"}.
    DebugConsole::Register("shots", "set the shots left", [&](const std::vector<std::string>& a) { got = a; });
    EXPECT_TRUE(DebugConsole::Execute("shots 12 fast"));
    EXPECT_EQ(got, (std::vector<std::string>{"12", "fast"}));
    EXPECT_FALSE(DebugConsole::Execute("nope"));
    EXPECT_EQ(DebugConsole::Output().back(), "Unknown command: nope");
    // A line of spaces has no command word, so there is nothing to run and the result is false.
    EXPECT_FALSE(DebugConsole::Execute("   "));
    // Execute catches what a handler throws, returns false and puts the exception's text in the
    // output.
    DebugConsole::Register("boom", "throws", [](const std::vector<std::string>&) { throw std::runtime_error("bad"); });
    EXPECT_FALSE(DebugConsole::Execute("boom"));
    EXPECT_EQ(DebugConsole::Output().back(), "Command failed: bad");
    EXPECT_TRUE(DebugConsole::Execute("help"));
    DebugConsole::Unregister("shots");
    EXPECT_FALSE(DebugConsole::Has("shots"));
}

TEST_F(ConsoleTest, ToggleKeysAndTypingRunALine) {
    std::vector<std::string> got;
    // Arguments come without the command name, so the handler puts "win" in front to show which
    // line ran.
    DebugConsole::Register("win", "wins the battle", [&](const std::vector<std::string>& a) { got = a; got.insert(got.begin(), "win"); });
    Press({Key::W});
    EXPECT_TRUE(DebugConsole::InputLine().empty()) << "closed: keys are not typed";
    Press({Key::BackQuote});
    EXPECT_TRUE(DebugConsole::IsOpen());
    for (Key k : {Key::W, Key::I, Key::N, Key::Space, Key::Alpha3}) Press({k});
    EXPECT_EQ(DebugConsole::InputLine(), "win 3");
    // Backspace takes the 3 off "win 3" and the next key adds a 2, so Return runs "win 2".
    Press({Key::Backspace});
    Press({Key::Alpha2});
    Press({Key::Return});
    EXPECT_EQ(got, (std::vector<std::string>{"win", "2"}));
    EXPECT_TRUE(DebugConsole::InputLine().empty());
    // Return emptied the input line but kept it in the history, from which the up arrow brings it
    // back.
    Press({Key::UpArrow});
    EXPECT_EQ(DebugConsole::InputLine(), "win 2");
    Press({Key::F1});
    EXPECT_FALSE(DebugConsole::IsOpen());
}

TEST_F(ConsoleTest, OverlayDrawsOnlyWhenOpen) {
    NullRenderer r;
    r.BeginFrame();
    DebugConsole::Draw(r);
    EXPECT_EQ(r.CallCount(), 0);
    DebugConsole::Print("hello");
    DebugConsole::SetOpen(true);
    DebugConsole::Draw(r);
    r.EndFrame();
    // The printed line alone is not enough: the open overlay must draw at least one more text.
    EXPECT_GE(r.Count(NullRenderer::Kind::Text), 2);
}

#else

TEST(ConsoleReleaseTest, IsAnInertFacade) {
    bool ran = false;
    DebugConsole::Register("x", "", [&](const std::vector<std::string>&) { ran = true; });
    EXPECT_FALSE(DebugConsole::Execute("x"));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(DebugConsole::IsOpen());
}

#endif

}  // namespace
}  // namespace engine
