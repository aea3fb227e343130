/*
 * Checks the tween engine by stepping its clock frame by frame: single tweens first, then
 * sequences, then the ease curves on their own. A tween made by Tween::To reads its start through
 * a getter and writes through a setter, so the tests watch plain variables change and log
 * callbacks to check their order. Each Frame call advances the time, resumes tasks, updates the
 * tweens and then resumes end-of-frame tasks, which lets awaiting coroutines be tested in the same
 * loop. Setters and callbacks hold references to locals or to the fixture, so those must live as
 * long as the tweens may run.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/base/time.h"
#include "engine/task/task.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

class TweenTest : public test_world::EngineWorldTest {
protected:
    // One frame of the loop's tween part (dt chosen exact in binary).
    static void Frame(double dt = 0.25) {
        // The time step must be set before the update that uses it. Steps of 0.25 add up without
        // rounding, so delays and loops end exactly on a frame and some checks can compare floats
        // with plain equality.
        Time::BeginFrame(dt);
        TaskScheduler::ResumeUpdate();
        TweenManager::Update();
        TaskScheduler::ResumeEndOfFrame();
    }
    // Shared by the tweens FloatTo makes: two of them running together write the same number, so
    // tests that need separate values use locals with Tween::To.
    float value = 0.f;
    // No ease is set here, so a test that expects evenly spaced values has to add Ease::Linear
    // itself.
    Tween FloatTo(float end, float duration) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST_F(TweenTest, LinearFloatFrameByFrameWithCallbacksInOrder) {
    std::vector<std::string> log;
    Tween t = FloatTo(10.f, 1.f)
                  .SetEase(Ease::Linear)
                  .OnStart([&] { log.push_back("start"); })
                  .OnUpdate([&] { log.push_back("update " + std::to_string(static_cast<int>(value * 10))); })
                  .OnStepComplete([&] { log.push_back("step"); })
                  .OnComplete([&] { log.push_back("complete"); })
                  .OnKill([&] { log.push_back("kill"); });
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 1u);
    EXPECT_EQ(value, 0.f);  // nothing until the first update
    Frame();
    EXPECT_FLOAT_EQ(value, 2.5f);
    Frame();
    EXPECT_FLOAT_EQ(value, 5.f);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
    // The last frame runs four callbacks in a fixed order: update with the end value, step,
    // complete, kill. Start comes once, ahead of the first update.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 25", "update 50", "update 75", "update 100", "step",
                                             "complete", "kill"}));
    // A dead handle is safe to use.
    t.Kill();
    t.Complete();
    t.SetEase(Ease::InQuad).OnComplete([] {});
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    FloatTo(1.f, 1.f);
    Frame(0.5);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, where linear would give 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
    value = 5.f;
    // The delay of 0.5 takes two frames. The third is the first with time to spend: 6 + (10 - 6) *
    // 0.25 = 7, which shows that the start was 6 and not 5.
    FloatTo(10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    value = 6.f;  // changed before the start: the tween starts from here
    Frame();
    EXPECT_FLOAT_EQ(value, 6.f);
    Frame();  // the delay ends exactly: starts with no time left over
    EXPECT_FLOAT_EQ(value, 6.f);
    Frame();
    EXPECT_FLOAT_EQ(value, 7.f);
}

TEST_F(TweenTest, DelayLeftoverCarriesIntoTheTween) {
    FloatTo(1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.25f);
    // Of the 0.5 s step the delay uses 0.25, and the remaining 0.25 moves the tween within the
    // same frame.
    Frame(0.5);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensNotUnscaledOnes) {
    float unscaled = 0.f;
    FloatTo(1.f, 1.f).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on unscaled time, so it goes on while the time scale is 0.
    Tween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0.f);
    Frame();
    Frame();
    EXPECT_EQ(value, 0.f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    // At scale 2 the 0.25 step counts as 0.5 for the scaled tween, while the unscaled one adds
    // 0.25 to its 0.5.
    Time::SetTimeScale(2.f);
    Frame();
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
}

TEST_F(TweenTest, YoyoLoopsGoBackAndForth) {
    int steps = 0;
    bool completed = false;
    FloatTo(1.f, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Yoyo)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { completed = true; });
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Frame();
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f}));
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(completed);
}

TEST_F(TweenTest, RestartAndIncrementalLoops) {
    float inc = 0.f;
    FloatTo(1.f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
    Tween::To([&] { return inc; }, [&](float v) { inc = v; }, 1.f, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    std::vector<float> restart, incremental;
    for (int i = 0; i < 6; ++i) {
        Frame();
        restart.push_back(value);
        incremental.push_back(inc);
    }
    // A frame that lands on the end of a loop already shows the start of the next one, hence 0 in
    // second place and not 1. The last loop has no successor and stays at 1 for the remaining
    // frames.
    EXPECT_EQ(restart, (std::vector<float>{0.5f, 0.f, 0.5f, 1.f, 1.f, 1.f}));
    // Each incremental loop adds its range to where the loop before ended, so three loops of 0 to
    // 1 finish at 3.
    EXPECT_EQ(incremental, (std::vector<float>{0.5f, 1.f, 1.5f, 2.f, 2.5f, 3.f}));
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilledAndIgnoreComplete) {
    int steps = 0;
    bool completed = false;
    Tween t = FloatTo(1.f, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { completed = true; });
    // Forty frames of 0.25 s are 10 s, which makes 20 loops of 0.5 s.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(t.CompletedLoops(), 20);
    // An endless tween has no last value to jump to, so Complete leaves it running.
    t.Complete();
    EXPECT_TRUE(t.IsActive());
    t.Kill(true);  // completing is impossible: just killed
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, KillVersusComplete) {
    std::vector<std::string> log;
    Tween a = FloatTo(1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("a complete"); }).OnKill([&] {
        log.push_back("a kill");
    });
    Frame();
    // A plain Kill runs OnKill but not OnComplete and writes no further value.
    a.Kill();
    EXPECT_FLOAT_EQ(value, 0.25f);  // stays where it was
    EXPECT_EQ(log, (std::vector<std::string>{"a kill"}));

    log.clear();
    float b = 0.f;
    Tween bt = Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1.f)
                   .OnComplete([&] { log.push_back("b complete"); })
                   .OnKill([&] { log.push_back("b kill"); });
    Frame();
    // Passing true completes first: the end value is written and OnComplete runs, and OnKill
    // follows.
    bt.Kill(true);
    EXPECT_FLOAT_EQ(b, 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"b complete", "b kill"}));

    // Complete before it started (still in its delay) starts it and ends it.
    float c = 3.f;
    Tween::To([&] { return c; }, [&](float v) { c = v; }, 9.f, 1.f).SetDelay(5.f).Complete();
    EXPECT_FLOAT_EQ(c, 9.f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, PauseAndPlay) {
    Tween t = FloatTo(1.f, 1.f).SetEase(Ease::Linear);
    Frame();
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Paused time is not caught up later: this frame adds nothing, and after Play the value goes
    // on from 0.25 to 0.5.
    Frame();
    EXPECT_FLOAT_EQ(value, 0.25f);
    t.Play();
    Frame();
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, KillingByTarget) {
    Object a, b;
    float va = 0.f, vb = 0.f;
    // The target only groups tweens for lookup and killing; the values still travel through the
    // getter and setter.
    Tween::To([&] { return va; }, [&](float v) { va = v; }, 1.f, 1.f).SetTarget(a);
    Tween::To([&] { return va; }, [&](float v) { va = v; }, 1.f, 1.f).SetTarget(a);
    Tween tb = Tween::To([&] { return vb; }, [&](float v) { vb = v; }, 1.f, 1.f).SetTarget(b);
    EXPECT_TRUE(TweenManager::IsTweening(a.GetObjectId()));
    EXPECT_EQ(TweenManager::Kill(a), 2);
    EXPECT_FALSE(TweenManager::IsTweening(a.GetObjectId()));
    EXPECT_TRUE(tb.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 1u);
    // The count includes tweens that are completed on the way out, and vb jumps to its end value.
    EXPECT_EQ(TweenManager::Kill(b, true), 1);
    EXPECT_FLOAT_EQ(vb, 1.f);
    EXPECT_EQ(TweenManager::Kill(ObjectId{}), 0);
}

TEST_F(TweenTest, ADestroyedTargetKillsItsTweenSilently) {
    struct Box final : Object {
        float v = 0.f;
    };
    // Held by pointer so that the test can end the object's life between two frames.
    auto box = std::make_unique<Box>();
    Box* raw = box.get();
    bool anyCallback = false;
    Tween t = Tween::To([raw] { return raw->v; }, [raw](float v) { raw->v = v; }, 1.f, 1.f)
                  .SetTarget(*raw)
                  .OnUpdate([&] { anyCallback = true; })
                  .OnKill([&] { anyCallback = true; });
    Frame();
    // The first frame set the flag through OnUpdate, so it is cleared here to catch only what runs
    // after the object has died.
    anyCallback = false;
    box.reset();  // the setter would now write to freed memory
    // The update notices the dead target before it calls the setter, and drops the tween without
    // running even OnKill.
    Frame();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(anyCallback);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);

    // A link dies the same way.
    auto owner = std::make_unique<Object>();
    // The tween writes to the fixture's value, not to owner: a link ties the lifetime to an object
    // the tween doesn't otherwise touch.
    Tween linked = FloatTo(1.f, 1.f).SetLink(*owner);
    owner.reset();
    Frame();
    EXPECT_FALSE(linked.IsActive());
}

TEST_F(TweenTest, AwaitingATweenEndsWhenItCompletesOrIsKilled) {
    std::vector<std::string> log;
    Tween moving = FloatTo(1.f, 0.5f);
    Tween doomed = FloatTo(1.f, 5.f);
    // The closure is a named local because the coroutine reaches its captures through it after
    // each suspension.
    auto body = [&]() -> Task<> {
        co_await moving;
        log.push_back("completed at " + std::to_string(Time::FrameCount()));
        // Waiting through AwaitCompletion ends on a kill as well, so code after an await can't
        // assume that the end value was reached.
        co_await doomed.AwaitCompletion();
        log.push_back("killed");
        co_await moving;  // inactive already: returns at once
        log.push_back("again");
    };
    Task<> task = body();
    Frame();
    EXPECT_TRUE(log.empty());
    Frame();  // ends in this frame's tween update; the task continues in the same frame
    EXPECT_EQ(log, (std::vector<std::string>{"completed at 2"}));
    doomed.Kill();
    // The kill happened between frames, and the task goes on within this one. The second wait on
    // moving doesn't suspend, so both log entries arrive together.
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"completed at 2", "killed", "again"}));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(TweenTest, AwaitingATweenWhoseTargetDiesReturnsAndTheOwnerlessTaskGoesOn) {
    auto target = std::make_unique<Object>();
    Tween t = FloatTo(1.f, 1.f).SetTarget(*target);
    bool after = false;
    auto body = [&]() -> Task<> {
        co_await t;
        after = true;
    };
    body();
    target.reset();
    // This update finds the target gone and kills the tween. That ends the wait normally, and the
    // task runs on instead of being cancelled.
    Frame();
    EXPECT_TRUE(after);
}

TEST_F(TweenTest, IntegerCounterReportsEveryStep) {
    int shown = 100;
    std::vector<int> reported;
    // The type of the end value and the setter select whole numbers: the getter's 100 and the end
    // 200 give one rounded value per update.
    Tween::To([&] { return shown; }, [&](int v) {
        shown = v;
        reported.push_back(v);
    }, 200, 1.f).SetEase(Ease::Linear);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(reported, (std::vector<int>{125, 150, 175, 200}));
    // Halves round to even, as the game's engine did.
    std::vector<int> halves;
    // Value is given both ends, so it needs no getter and reads nothing at the start.
    Tween::Value(0, 3, 1.f, [&](int v) { halves.push_back(v); }).SetEase(Ease::Linear);
    Frame(0.5);
    EXPECT_EQ(halves, (std::vector<int>{2}));  // 1.5 -> 2
}

TEST_F(TweenTest, VectorAndColourValues) {
    Vec2 v2{};
    Vec3 v3{};
    Color c = Color::Black();
    Tween::To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(2.f, 4.f), 1.f).SetEase(Ease::Linear);
    Tween::To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3(1.f, 2.f, 3.f), 1.f).SetEase(Ease::Linear);
    // Colours blend per channel, alpha included: it falls from 1 to 0 and is 0.5 half way, while
    // the other three rise to 0.5.
    Tween::To([&] { return c; }, [&](Color v) { c = v; }, Color(1.f, 1.f, 1.f, 0.f), 1.f).SetEase(Ease::Linear);
    Frame(0.5);
    EXPECT_EQ(v2, Vec2(1.f, 2.f));
    EXPECT_EQ(v3, Vec3(0.5f, 1.f, 1.5f));
    EXPECT_EQ(c, Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(TweenTest, RelativeAndFrom) {
    value = 2.f;
    // Relative makes the end an offset from the start: 2 + 3 = 5.
    FloatTo(3.f, 1.f).SetEase(Ease::Linear).SetRelative();
    Frame(1.0);
    EXPECT_FLOAT_EQ(value, 5.f);

    value = 1.f;
    // From swaps the ends: the given 0 becomes the start and the current 1 the end. The setter
    // runs within this call, before any frame.
    FloatTo(0.f, 1.f).SetEase(Ease::Linear).From();
    EXPECT_FLOAT_EQ(value, 0.f);  // jumps to the "from" value at once
    Frame(0.5);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Frame(0.5);
    EXPECT_FLOAT_EQ(value, 1.f);
}

TEST_F(TweenTest, DelayedCall) {
    int calls = 0;
    // Two frames make up the 0.5 s. The call runs once and isn't repeated by later frames.
    Tween::DelayedCall(0.5f, [&] { ++calls; });
    Frame();
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    Frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    // Declared ahead of the tween so that the callback can capture the handle by reference; it is
    // assigned before the first update can run the callback.
    Tween self;
    int updates = 0;
    self = FloatTo(1.f, 1.f).OnUpdate([&] {
        ++updates;
        self.Kill();  // kills itself from its own callback
    });
    float other = 0.f;
    Tween spawned;
    FloatTo(1.f, 0.25f).OnComplete([&] {
        // Adds a tween while the manager is in the middle of its update, so the update has to cope
        // with its set of tweens growing.
        spawned = Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.f, 0.25f).SetEase(Ease::Linear);
    });
    Frame();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_TRUE(spawned.IsActive());
    EXPECT_EQ(other, 0.f);  // made during the update: first advanced by the next one
    Frame();
    EXPECT_FLOAT_EQ(other, 1.f);
    TweenManager::KillAll();
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, AReusedSlotDoesNotReviveAnOldHandle) {
    Tween old = FloatTo(1.f, 1.f);
    old.Kill();
    Frame();
    Tween fresh = FloatTo(1.f, 1.f);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    // A kill through the stale handle must not reach the newer tween, even if that one has taken
    // over the old one's storage.
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenTest, KillAllWithComplete) {
    float a = 0.f;
    float b = 0.f;
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 1.f);
    Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1.f).SetLoops(-1);
    // The endless tween can't be completed and is simply killed, but it still counts, so the
    // result is 2.
    EXPECT_EQ(TweenManager::KillAll(true), 2);
    EXPECT_FLOAT_EQ(a, 1.f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

// ---- sequences ----

struct Recorder {
    std::vector<std::string> events;
    // Builds a linear tween to 1 that logs its start and end. The slot is captured by reference
    // and has to stay alive, while the name is copied because the argument may be a temporary.
    Tween Track(const std::string& name, float& slot, float duration) {
        return Tween::To([&slot] { return slot; }, [&slot](float v) { slot = v; }, 1.f, duration)
            .SetEase(Ease::Linear)
            .OnStart([this, name] { events.push_back(name + " start"); })
            .OnComplete([this, name] { events.push_back(name + " end"); });
    }
    void Say(const std::string& what) { events.push_back(what); }
    // Hands over the events and leaves the list empty, so each check sees only what happened since
    // the one before.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

TEST_F(TweenTest, SequenceTimelineSteppedFrameByFrame) {
    Recorder r;
    float a = 0, b = 0, c = 0, d = 0;
    // Timeline after PrependInterval(0.5):
    //   0.50 - 1.50  a        (append)
    //   0.50 - 1.00  b        (join a)
    //   0.75         "cb 0.25" (insert callback at 0.25, moved by the prepend)
    //   0.75 - 1.25  d        (insert at 0.25)
    //   1.50 - 2.00  interval
    //   2.00 - 2.50  c        (append)
    //   2.50         "cb end" (append callback)
    Sequence s = Sequence::Create();
    // Join uses the start of the tween appended last, and Append goes to the current end. Neither
    // b nor d reaches past a's end at 1.0, so they don't push the interval or c back.
    // PrependInterval then moves everything already placed, the callback included, by 0.5.
    s.Append(r.Track("a", a, 1.f))
        .Join(r.Track("b", b, 0.5f))
        .InsertCallback(0.25f, [&] { r.Say("cb 0.25"); })
        .Insert(0.25f, r.Track("d", d, 0.5f))
        .AppendInterval(0.5f)
        .Append(r.Track("c", c, 0.5f))
        .AppendCallback([&] { r.Say("cb end"); })
        .PrependInterval(0.5f)
        .OnStart([&] { r.Say("seq start"); })
        .OnComplete([&] { r.Say("seq end"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    EXPECT_EQ(TweenManager::ActiveCount(), 1u);  // the nested tweens belong to the sequence

    // The sequence itself starts here, although its first half second is an empty interval and no
    // nested tween has begun.
    Frame();  // 0.25
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"seq start"}));
    EXPECT_EQ(a, 0.f);
    // The nested tweens start exactly on this frame with no time elapsed, so their start callbacks
    // run while a is still 0.
    Frame();  // 0.50
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"a start", "b start"}));
    EXPECT_EQ(a, 0.f);
    Frame();  // 0.75
    // The callback and d share one position, and the one inserted first runs first.
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"cb 0.25", "d start"}));
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frame();  // 1.00
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"b end"}));
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.f);
    EXPECT_FLOAT_EQ(d, 0.5f);
    Frame();  // 1.25
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"d end"}));
    Frame();  // 1.50
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"a end"}));
    Frame();  // 1.75: the interval
    Frame();  // 2.00
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"c start"}));
    EXPECT_EQ(c, 0.f);
    Frame();  // 2.25
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_TRUE(r.Take().empty());
    Frame();  // 2.50
    // Three things fall on the same instant and run from the inside out: the nested tween ends,
    // the callback placed at the end runs, and the sequence completes.
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"c end", "cb end", "seq end"}));
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceChainsTweensOnOneValue) {
    // The second tween reads its start when it starts: after the first has ended.
    Sequence s = Sequence::Create();
    s.Append(FloatTo(1.f, 0.5f).SetEase(Ease::Linear)).Append(FloatTo(0.f, 0.5f).SetEase(Ease::Linear));
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Frame();
        seen.push_back(value);
    }
    // Had the second tween read its start while the sequence was being built, it would run from 0
    // to 0, and the third value would be 0 and not 0.5.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.f, 0.5f, 0.f}));
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
    float x = 0.f;
    int callbacks = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::To([&] { return x; }, [&](float v) { x = v; }, 1.f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2, LoopType::Restart);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Frame();
        seen.push_back(x);
    }
    // As with a single tween, the frame that ends the first cycle already shows the start of the
    // second. That cycle's callback at the end still runs before the rewind, which gives two calls
    // in all.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.f, 0.5f, 1.f}));
    EXPECT_EQ(callbacks, 2);

    float y = 0.f;
    int steps = 0;
    Sequence yoyo = Sequence::Create();
    yoyo.Append(Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Yoyo)
        .OnStepComplete([&] { ++steps; });
    seen.clear();
    for (int i = 0; i < 6; ++i) {
        Frame();
        seen.push_back(y);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f}));
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(yoyo.IsActive());
    // An endless sequence wouldn't stop by itself, and its setter refers to y, which ends with
    // this test.
    yoyo.Kill();
}

TEST_F(TweenTest, KillingASequenceKillsItsTweensAndAwaitersReturn) {
    std::vector<std::string> log;
    Tween inner = FloatTo(1.f, 1.f).OnKill([&] { log.push_back("inner kill"); });
    Sequence s = Sequence::Create();
    s.Append(inner).OnKill([&] { log.push_back("seq kill"); });
    bool awaited = false;
    auto body = [&]() -> Task<> {
        co_await s;
        awaited = true;
    };
    body();
    Frame();
    s.Kill();
    EXPECT_FALSE(inner.IsActive());
    // The nested tween reports its kill before the sequence that owns it.
    EXPECT_EQ(log, (std::vector<std::string>{"inner kill", "seq kill"}));
    // Resumes waiting tasks without a whole frame, so no time passes.
    TaskScheduler::ResumeReady();
    EXPECT_TRUE(awaited);
}

TEST_F(TweenTest, SequenceCompleteJumpsToTheEnd) {
    float a = 0.f, b = 0.f;
    int calls = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 1.f))
        .AppendCallback([&] { ++calls; })
        .Append(Tween::To([&] { return b; }, [&](float v) { b = v; }, 2.f, 1.f));
    Frame();
    // Everything still ahead is played out: a jumps to its end, the callback runs once, and b,
    // which had not begun, is started and finished too.
    s.Complete();
    EXPECT_FLOAT_EQ(a, 1.f);
    EXPECT_FLOAT_EQ(b, 2.f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ANestedTweenWhoseTargetDiesIsSkipped) {
    auto gone = std::make_unique<Object>();
    // A separate heap value rather than a member of gone, so that it can be freed by hand once the
    // target is dead.
    float* slot = new float(0.f);
    float kept = 0.f;
    Sequence s = Sequence::Create();
    s.Append(Tween::To([slot] { return *slot; }, [slot](float v) { *slot = v; }, 1.f, 1.f).SetTarget(*gone))
        .Join(Tween::To([&] { return kept; }, [&](float v) { kept = v; }, 1.f, 1.f).SetEase(Ease::Linear));
    Frame();
    gone.reset();
    delete slot;  // ASan would catch a write through the dead target's setter
    // The dead tween is passed over while the sequence keeps running: four frames in all make the
    // full second that the joined tween needs.
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(kept, 1.f);
}

TEST_F(TweenTest, BuildingAStartedSequenceIsRefused) {
    // Must exist before the refused call, or the warning would not be captured.
    ScopedLogCapture capture;
    Sequence s = Sequence::Create();
    s.AppendInterval(1.f);
    Frame();
    // The first frame has started the sequence, so its timeline is closed: the duration stays 1
    // instead of growing to 2, and a warning is logged.
    s.AppendInterval(1.f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);
    EXPECT_TRUE(capture.Contains("[Tween]", LogLevel::Warning));
}

TEST_F(TweenTest, NestedSequenceAndSequenceDelay) {
    Recorder r;
    float a = 0, b = 0;
    Sequence inner = Sequence::Create();
    inner.AppendCallback([&] { r.Say("inner begins"); }).Append(r.Track("b", b, 0.5f));
    Sequence outer = Sequence::Create();
    outer.Append(r.Track("a", a, 0.5f)).Append(inner).SetDelay(0.25f).OnComplete([&] { r.Say("outer end"); });
    // The duration is a's 0.5 plus the inner sequence's 0.5; the delay of 0.25 is not part of it.
    EXPECT_FLOAT_EQ(outer.Duration(), 1.f);
    Frame();  // the delay ends exactly: the sequence starts at 0
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"a start"}));
    EXPECT_EQ(a, 0.f);
    Frame();  // 0.25 into the outer timeline
    EXPECT_TRUE(r.Take().empty());
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frame();  // 0.50: a ends, the inner sequence begins
    // At the seam the finished tween reports first, then the inner sequence plays its own position
    // 0 in the order it was built.
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"a end", "inner begins", "b start"}));
    Frame();
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frame();
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"b end", "outer end"}));
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, RestartLoopsOfASequenceRunItsCallbacksEveryCycle) {
    std::vector<std::string> log;
    float x = 0.f;
    Sequence s = Sequence::Create();
    // Position 0 is passed once per cycle. Three cycles of two frames give three calls, and the
    // end of the last cycle doesn't cause a fourth.
    s.InsertCallback(0.f, [&] { log.push_back("begin"); })
        .Append(Tween::To([&] { return x; }, [&](float v) { x = v; }, 1.f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(3);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin", "begin"}));
    EXPECT_FLOAT_EQ(x, 1.f);
    EXPECT_FALSE(s.IsActive());
}

// ---- eases ----

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on values without gaps. An ease placed after
    // InOutBounce is not covered by this loop.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_NEAR(EvaluateEase(e, 0.f), 0.f, 1e-3f) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, 1.f), 1.f, 1e-3f) << EaseName(e);
        float mid = EvaluateEase(e, 0.5f);
        EXPECT_TRUE(std::isfinite(mid)) << EaseName(e);
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Some of these can be worked by hand: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, InExpo at
    // 0.5 is 2 to the power -5 = 0.03125, and OutSine at one third is the sine of 30 degrees, 0.5.
    // The InOut curves are symmetric about the middle and so give 0.5 there.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},    {Ease::InQuint, 0.5f, 0.03125f},   {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.f / 3.f, 0.5f},  {Ease::InExpo, 0.5f, 0.03125f},    {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBounce, 0.5f, 0.5f},  {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::InOutBack, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4f) << EaseName(c.ease);
    // Back overshoots its end, elastic swings past it.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.f);
    // InBack pulls back before it moves forward, so callers must expect results below 0 as well as
    // above 1.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.f);
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.f);
}

TEST(EaseTest, FlashBlinksBetweenZeroAndOne) {
    // Four flashes: up, down, up, down.
    EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.25f, 4.f, 0.f), 1.f, 1e-4f);
    // With four flashes each one takes a quarter of the time: the first rises to 1 at 0.25 and the
    // second falls back to 0 here.
    EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.5f, 4.f, 0.f), 0.f, 1e-4f);
    // Half way through the first flash, on a straight rise from 0 to 1.
    EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.125f, 4.f, 0.f), 0.5f, 1e-4f);
    EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.75f, 4.f, 0.f), 1.f, 1e-4f);
}

}  // namespace
}  // namespace engine
