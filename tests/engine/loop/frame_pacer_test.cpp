// Frame pacing with a hand-stepped clock: the display rate held, never faster; idle waits
// for input or the next due work; hidden windows tick slowly.

#include "engine/loop/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace engine::test {
namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

struct FakeTime {
    double now = 0.0;
    // An input event arrives at this time (a wait that may wake returns then).
    double inputAt = kNone;
    struct Wait {
        double seconds;
        bool wakeOnInput;
    };
    std::vector<Wait> waits;

    FramePacer Pacer(FramePacer::Settings settings = {}) {
        return FramePacer([this] { return now; },
                          [this](double seconds, bool wake) {
                              waits.push_back({seconds, wake});
                              double until = now + seconds;
                              // A queued event ends a wait that may wake at once.
                              if (wake && inputAt < until) {
                                  until = std::max(now, inputAt);
                                  inputAt = kNone;
                              }
                              now = until;
                          },
                          settings);
    }
};

// Frames begun in `seconds` of fake time when each frame works `work` seconds.
int FramesIn(FakeTime& t, FramePacer& pacer, double seconds, double work, bool busy, double due = 0.0,
             bool presented = false) {
    int frames = 0;
    double end = t.now + seconds;
    while (t.now < end - 1e-9) {
        pacer.BeginFrame();
        ++frames;
        t.now += work;
        pacer.EndFrame(busy, presented, due);
    }
    return frames;
}

TEST(FramePacer, BusyFramesHoldSixtyASecondNeverMore) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 0.002, true), 60);
    // However quick the frame, not one more.
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 0.0, true), 60);
    // Each frame covers one sixtieth.
    EXPECT_NEAR(pacer.BeginFrame(), 1.0 / 60.0, 1e-9);
}

TEST(FramePacer, TheDisplayRateAndAWaitingPresentSetThePace) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.SetPeriod(1.0 / 144.0);
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 0.001, true), 144);
    // With vertical sync the present waits a period itself: no sleep on top of it.
    pacer.SetPeriod(1.0 / 60.0);
    pacer.SetPresentWaits(true);
    t.waits.clear();
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 1.0 / 60.0, true, 0.0, true), 60);
    EXPECT_TRUE(t.waits.empty());
}

TEST(FramePacer, IdleWaitsForTheNextDueWorkUpToTheLimit) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.BeginFrame();
    pacer.EndFrame(false, false, 0.05);
    EXPECT_NEAR(t.now, 0.05, 1e-9);
    ASSERT_FALSE(t.waits.empty());
    EXPECT_TRUE(t.waits.back().wakeOnInput);
    // Nothing due at all: the idle limit.
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 0.0005, false, kNone), 10);
    // Due sooner than a period still waits the period.
    double start = t.now;
    pacer.BeginFrame();
    pacer.EndFrame(false, false, 0.001);
    EXPECT_NEAR(t.now - start, 1.0 / 60.0, 1e-9);
}

TEST(FramePacer, InputWakesAnIdleWaitButNotBeforeAPeriod) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.BeginFrame();
    t.inputAt = 0.005;
    pacer.EndFrame(false, false, kNone);
    EXPECT_NEAR(t.now, 1.0 / 60.0, 1e-9);  // the input waited for the period
    t.inputAt = 0.04;
    pacer.BeginFrame();
    pacer.EndFrame(false, false, kNone);
    EXPECT_NEAR(t.now, 0.04, 1e-9);
}

TEST(FramePacer, FramesCoverPlannedWaitsAndCapStalls) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.BeginFrame();
    pacer.EndFrame(false, false, kNone);  // sleeps the idle limit
    EXPECT_NEAR(pacer.BeginFrame(), 0.1, 1e-9);
    // A stall of two seconds (a slow load) counts as the planned period plus the stall cap.
    t.now += 2.0;
    pacer.EndFrame(true, false, 0.0);
    EXPECT_NEAR(pacer.BeginFrame(), 1.0 / 60.0 + 0.1, 1e-9);
}

TEST(FramePacer, HiddenWindowsTickAtTheHiddenRate) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.SetHidden(true);
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 0.001, true), 10);
    pacer.SetHidden(false);
    EXPECT_EQ(FramesIn(t, pacer, 1.0, 0.001, true), 60);
}

}  // namespace
}  // namespace engine::test
