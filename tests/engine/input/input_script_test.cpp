/*
 * Parses small input scripts and plays them into the global Input and Application state. Parse
 * turns text lines into events timed in frames or milliseconds and counts the lines it rejects;
 * Step then sends the events that have become due, and a quit event raises the application's quit
 * request. Input::BeginFrame has to come before Step in a frame, or edges from the frame before
 * would still be visible. The fixture resets both globals before and after each test.
 */
#include "engine/input/input_script.h"

#include <gtest/gtest.h>

#include "engine/base/application.h"
#include "engine/base/log.h"

namespace engine {
namespace {

class InputScriptTest : public ::testing::Test {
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

TEST_F(InputScriptTest, ParsesEventsAndReportsBadLines) {
    // The capture must exist before Parse runs, since the errors are logged during parsing.
    ScopedLogCapture capture;
    InputScript script = InputScript::Parse(
        "# a road through the menu\n"
        "frame 30 down 540 1500\n"
        "frame 31 up 540 1500   # release\n"
        "\n"
        "ms 1200 move 300 400\n"
        "frame 40 key Escape down\n"
        "frame 41 jump 1 2\n"          // line 7: unknown action
        "frame x down 1 2\n"            // line 8: bad time
        "frame 42 down 1\n"             // line 9: missing y
        "frame 43 key Nope down\n"      // line 10: unknown key
        "frame 44 tap 10 20\n"
        "ms 50 key Space press\n"
        "frame 2.5 down 1 2\n"          // line 13: fractional frame
        "frame 900 quit",
        "road.txt");
    EXPECT_EQ(script.ErrorCount(), 5);
    for (int line : {7, 8, 9, 10, 13}) {
        EXPECT_TRUE(capture.Contains("[InputScript] road.txt:" + std::to_string(line) + ":", LogLevel::Error))
            << line;
    }
    const auto& e = script.Events();
    // Seven lines are valid, and the tap and the press each give two events, which makes nine.
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].action, InputScript::Action::PointerDown);
    EXPECT_EQ(e[0].at, 30);
    EXPECT_EQ(e[0].position, Vec2(540.f, 1500.f));
    EXPECT_EQ(e[1].action, InputScript::Action::PointerUp);
    EXPECT_EQ(e[2].unit, InputScript::TimeUnit::Milliseconds);
    EXPECT_EQ(e[2].action, InputScript::Action::PointerMove);
    EXPECT_EQ(e[3].key, Key::Escape);
    EXPECT_EQ(e[3].line, 6);
    // tap and press expand to a down and an up.
    EXPECT_EQ(e[4].action, InputScript::Action::PointerDown);
    EXPECT_EQ(e[5].action, InputScript::Action::PointerUp);
    // The tap at frame 44 is released one frame later, at 45.
    EXPECT_EQ(e[5].at, 45);
    EXPECT_EQ(e[6].action, InputScript::Action::KeyDown);
    EXPECT_EQ(e[7].action, InputScript::Action::KeyUp);
    // A press timed in milliseconds is held for 50 of them: down at 50, up at 100.
    EXPECT_EQ(e[7].at, 100);
    EXPECT_EQ(e[8].action, InputScript::Action::Quit);
}

TEST_F(InputScriptTest, StepInjectsWhatIsDueThroughTheMapping) {
    InputScript script = InputScript::Parse(
        "frame 2 down 540 960\n"
        "frame 2 move 1080 1920\n"
        "ms 100 key Return down\n"
        "frame 4 up 0 0\n"
        "frame 5 quit\n");
    // Window half the reference size.
    script.SetMapping([](Vec2 p) { return p * 0.5f; });

    struct Frame {
        int64_t frame;
        double ms;
        bool down, held, up, returnDown;
    };
    // Rows share one script and one Input state, so they depend on their order: the pointer stays
    // held in frame 3 because nothing has released it since frame 2.
    const Frame kFrames[] = {
        {0, 0, false, false, false, false},
        {1, 16.7, false, false, false, false},
        {2, 33.3, true, true, false, false},
        {3, 100.0, false, true, false, true},
        {4, 116.7, false, false, true, false},
    };
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(f.frame);
        Input::BeginFrame();
        // Step takes both clocks. In frame 3 no frame event is due, but the time is exactly 100.0
        // ms, and an event due at that very time is sent.
        script.Step(f.frame, f.ms);
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
        EXPECT_EQ(Input::GetMouseButton(0), f.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
        EXPECT_EQ(Input::GetKeyDown(Key::Return), f.returnDown);
        if (f.frame == 2) {
            // The mapping halves both points of this frame: the press lands at (270, 480), then
            // the move at (540, 960), which is the position left to read.
            EXPECT_EQ(Input::MousePosition(), Vec2(540.f, 960.f));
        }
        if (f.frame == 4) {
            EXPECT_EQ(Input::MousePosition(), Vec2(0.f, 0.f));
        }
    }
    // After frame 4 the quit line for frame 5 is still pending, so the script is not finished
    // until that event is sent as well.
    EXPECT_FALSE(script.IsFinished());
    EXPECT_FALSE(Application::IsQuitRequested());
    script.Step(5, 133.3);
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_TRUE(script.IsFinished());
}

TEST_F(InputScriptTest, LateStepSendsEverythingDueInLineOrder) {
    // A slow first frame: both the press and the release arrive together, so the frame
    // sees a whole tap.
    InputScript script = InputScript::Parse("ms 10 down 5 5\nms 20 up 5 5\nms 500 down 1 1\n");
    Input::BeginFrame();
    // At 250 ms the events for 10 and 20 ms are both overdue, while the one for 500 ms stays
    // pending. The button is not held because the release is applied after the press.
    script.Step(1, 250);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(script.Pending(), 1u);
}

TEST_F(InputScriptTest, MissingFileIsLogged) {
    ScopedLogCapture capture;
    // A file that cannot be read gives a result that tests as false and a logged error, not an
    // exception.
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.txt"));
    EXPECT_TRUE(capture.Contains("[InputScript] cannot read", LogLevel::Error));
}

}  // namespace
}  // namespace engine
