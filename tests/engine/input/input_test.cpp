/*
 * Checks the global Input state when it is fed by direct injection and by SDL events, which both
 * end in the same queries. Input::BeginFrame opens a frame: it drops the down and up edges and
 * lets the held state carry over. Window events travel on to Application as pause and focus
 * notices, so the fixture resets both globals around each test. The key name lookup at the end
 * needs no such state.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/base/application.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Application::ResetState();
    }
    void TearDown() override {
        Input::Reset();
        Application::ResetState();
    }
};

TEST_F(InputTest, PointerEdgesLastOneFrame) {
    struct FrameCase {
        std::vector<PointerPhase> events;
        bool down, held, up;
    };
    // The rows are consecutive frames on one Input state, not separate cases. The button is held
    // from the first Down until the Up three rows later, so inserting or moving a row changes what
    // the following ones must expect.
    const FrameCase kFrames[] = {
        {{}, false, false, false},
        {{PointerPhase::Down}, true, true, false},
        {{}, false, true, false},
        {{PointerPhase::Move}, false, true, false},
        {{PointerPhase::Up}, false, false, true},
        {{}, false, false, false},
        {{PointerPhase::Down, PointerPhase::Up}, true, false, true},  // a tap inside one frame
        {{PointerPhase::Up}, false, false, false},                    // stray release: no edge
    };
    int frame = 0;
    for (const FrameCase& f : kFrames) {
        SCOPED_TRACE(frame++);
        Input::BeginFrame();
        // The trace line has already raised the counter, so x is ten times the row's index plus
        // one: row 1 injects x = 20.
        for (PointerPhase p : f.events) Input::InjectPointer(p, {10.f * frame, 20.f});
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
        EXPECT_EQ(Input::GetMouseButton(0), f.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
        if (!f.events.empty()) {
            // Even the stray release in row 7 moves the pointer, to x = 80, though it raises no
            // edge.
            EXPECT_EQ(Input::MousePosition(), Vec2(10.f * frame, 20.f));
        }
    }
    // Button numbers such as 7 and -1 read as not pressed instead of failing.
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

TEST_F(InputTest, KeyEdgesAndHeld) {
    Input::BeginFrame();
    // Injection takes effect at once, so the queries right after it already see the press in the
    // same frame.
    Input::InjectKey(Key::Escape, true);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetKeyDown(Key::Return));
    Input::BeginFrame();
    Input::InjectKey(Key::Escape, true);  // a repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Input::BeginFrame();
    Input::InjectKey(Key::Escape, false);
    // In the frame of the release the up edge is set and the held state is already gone.
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::AnyKeyDown());
}

// The event is zeroed first, so fields a test does not set have a fixed value. A nonzero repeat is
// how SDL marks a key-down that comes from holding the key.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST_F(InputTest, SdlEventsMapToKeysAndButtons) {
    struct Case {
        SDL_Keycode sym;
        Key key;
    };
    // Two SDL keys, escape and the Android back button, share Key::Escape.
    const Case kCases[] = {{SDLK_a, Key::A},         {SDLK_z, Key::Z},          {SDLK_0, Key::Alpha0},
                           {SDLK_9, Key::Alpha9},    {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape},
                           {SDLK_RETURN, Key::Return}, {SDLK_SPACE, Key::Space},  {SDLK_UP, Key::UpArrow},
                           {SDLK_F1, Key::F1},       {SDLK_F12, Key::F12},      {SDLK_BACKQUOTE, Key::BackQuote}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(KeyName(c.key));
        Input::BeginFrame();
        Input::ProcessSdlEvent(KeyEvent(SDL_KEYDOWN, c.sym));
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        // Releasing within the same frame keeps the down edge and adds the up edge. It also leaves
        // the key free, so the second row that maps to Escape counts as a new press.
        Input::ProcessSdlEvent(KeyEvent(SDL_KEYUP, c.sym));
        EXPECT_TRUE(Input::GetKeyUp(c.key));
    }

    Input::BeginFrame();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 200;
    Input::ProcessSdlEvent(motion);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    // SDL's number for the right button is 3, while Input reads it as button 1.
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 110;
    press.button.y = 210;
    Input::ProcessSdlEvent(press);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // The button event carries its own position, which replaces the (100, 200) of the motion
    // before it.
    EXPECT_EQ(Input::MousePosition(), Vec2(110.f, 210.f));
}

TEST_F(InputTest, KeyRepeatIsNotAPress) {
    Input::BeginFrame();
    Input::ProcessSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Input::BeginFrame();
    // The repeated key-down raises no new edge but leaves the key held.
    Input::ProcessSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1));
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
}

TEST_F(InputTest, WindowEventsRaiseNotices) {
    std::vector<std::pair<AppNotice, bool>> seen;
    // The listener refers to the local vector, so it must be removed before the test returns;
    // TearDown resets Application only after that vector is gone.
    auto token = Application::AddNoticeListener([&](AppNotice n, bool v) { seen.emplace_back(n, v); });
    Input::ProcessSdlEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(Application::IsPaused());
    Input::ProcessSdlEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Input::ProcessSdlEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Input::ProcessSdlEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Application::RemoveNoticeListener(token);
    // The flag means paused for Pause but focused for Focus, so minimizing gives true while losing
    // focus gives false.
    std::vector<std::pair<AppNotice, bool>> expected{
        {AppNotice::Pause, true}, {AppNotice::Pause, false}, {AppNotice::Focus, false}, {AppNotice::Focus, true}};
    EXPECT_EQ(seen, expected);
}

TEST(KeyNameTest, NamesRoundTrip) {
    // The loop needs the Key values to run without gaps from 1 to Count - 1; value 0 is left out.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // Lookup accepts lower case and short forms besides the names KeyName returns. An unknown or
    // empty name gives a result that tests as false.
    EXPECT_EQ(KeyFromName("escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("Back"), Key::Escape);
    EXPECT_EQ(KeyFromName("7"), Key::Alpha7);
    EXPECT_EQ(KeyFromName("up"), Key::UpArrow);
    EXPECT_FALSE(KeyFromName("NoSuchKey"));
    EXPECT_FALSE(KeyFromName(""));
}

}  // namespace
}  // namespace engine
