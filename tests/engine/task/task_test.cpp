/*
 * Tests coroutine tasks and the scheduler that resumes them, by playing frames by hand. A task
 * runs at once up to its first real wait, and the scheduler's passes then carry it on according to
 * frame, clock, condition or the end of another task. Further tests cover how a task ends early:
 * its owner is destroyed, its token is canceled, its routine is stopped or the scheduler is
 * cleared. Owner and token pass on to tasks started from within. Failures go to the awaiter, or to
 * the log when nobody awaits.
 */
#include "engine/task/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/base/time.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

class TaskTest : public test_world::EngineWorldTest {
protected:
    // One frame as the loop runs it: clock, update pass, end-of-frame pass.
    static void Frame(double dt = 0.1) {
        // The clock has to move first: waits are measured against the current frame, and an update
        // pass without a new frame resumes no NextFrame wait.
        Time::BeginFrame(dt);
        TaskScheduler::ResumeUpdate();
        TaskScheduler::ResumeEndOfFrame();
    }
};

// Records what the task did; checks nothing is touched after its owner is gone.
struct Actor final : Object {
    std::vector<std::string> log;
    // As a member coroutine it belongs to its Actor, so destroying the object cancels the walk.
    // After each wait it writes to the object's log, which is why it must not resume once the
    // object is gone.
    Task<> Walk(int steps) {
        log.push_back("start");
        for (int i = 0; i < steps; ++i) {
            co_await NextFrame();
            log.push_back("step" + std::to_string(i));
        }
        log.push_back("end");
    }
    Task<int> Twice(int v) {
        co_await NextFrame();
        co_return v * 2;
    }
    Task<> Chain() {
        int a = co_await Twice(3);
        log.push_back("a=" + std::to_string(a));
        co_await Walk(1);
        log.push_back("chain end");
    }
};

// Marks a flag when the frame that holds it is destroyed.
struct Sentinel {
    // Shared with the test, so the flag can still be read after the coroutine frame has been
    // destroyed.
    std::shared_ptr<bool> destroyed;
    ~Sentinel() {
        if (destroyed) *destroyed = true;
    }
};

TEST_F(TaskTest, RunsEagerlyToItsFirstWait) {
    std::vector<int> seen;
    auto body = [&]() -> Task<> {  // a named closure: it outlives the task
        seen.push_back(1);
        co_await WaitUntil([] { return true; });  // already true: no wait
        seen.push_back(2);
        co_await NextFrame();
        seen.push_back(3);
    };
    Task<> task = body();
    // Both entries exist before a single pass has run: the call itself ran the body up to
    // NextFrame.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(task.IsPending());
    EXPECT_EQ(TaskScheduler::PendingCount(), 1u);
    Frame();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(TaskTest, ACompletedTaskGivesItsValueAtOnce) {
    auto quick = []() -> Task<int> { co_return 7; };
    Task<int> t = quick();
    EXPECT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_EQ(t.Result(), 7);
    int got = 0;
    // Awaiting a finished task does not suspend, so the value arrives without a pass. A coroutine
    // lambda reaches its captures through the closure object and not through its own frame; tests
    // whose capturing lambda waits therefore name it or hand it to Async or Spawn.
    auto outer = Async([&]() -> Task<> { got = co_await t; });
    EXPECT_EQ(got, 7);
    EXPECT_TRUE(outer.IsDone());
}

TEST_F(TaskTest, NextFrameResumesOncePerFrameAndOnlyInALaterFrame) {
    Actor actor;
    // The returned task is dropped and the walk still goes on, so a caller need not keep the
    // handle.
    actor.Walk(3);
    EXPECT_EQ(actor.log, (std::vector<std::string>{"start"}));
    // A second pass in the same frame resumes nothing.
    TaskScheduler::ResumeUpdate();
    EXPECT_EQ(actor.log.size(), 1u);
    Frame();
    EXPECT_EQ(actor.log.back(), "step0");
    Frame();
    EXPECT_EQ(actor.log.back(), "step1");
    Frame();
    EXPECT_EQ(actor.log, (std::vector<std::string>{"start", "step0", "step1", "step2", "end"}));
}

TEST_F(TaskTest, ATaskStartedDuringAPassWaitsForTheNextPass) {
    Actor actor;
    int inner = 0;
    auto outer = [&]() -> Task<> {
        co_await NextFrame();
        // Started inside ResumeUpdate: its NextFrame must not be resumed by this same pass.
        Async([&]() -> Task<> {
            co_await NextFrame();
            ++inner;
        });
    };
    outer();
    // This pass resumes the outer task, which starts the inner one. The inner task then waits for
    // the next Frame call, when the count becomes 1.
    Frame();
    EXPECT_EQ(inner, 0);
    Frame();
    EXPECT_EQ(inner, 1);
}

TEST_F(TaskTest, AwaitingATaskContinuesInTheSamePassItEnds) {
    Actor actor;
    actor.Chain();
    EXPECT_TRUE(actor.log.empty());
    Frame();  // Twice resumes and returns 6; Chain continues at once into Walk
    EXPECT_EQ(actor.log, (std::vector<std::string>{"a=6", "start"}));
    Frame();
    // One pass finishes the inner walk and then Chain, which waited on it. No frame is lost on the
    // way back up.
    EXPECT_EQ(actor.log, (std::vector<std::string>{"a=6", "start", "step0", "end", "chain end"}));
}

struct DelayCase {
    const char* name;
    float timeScale;
    bool realtime;
    int framesTo300ms;  // frames of 0.1 s until a 300 ms delay resumes; -1 never (in 10)
};

// Runs one delay test over several time scales, for scaled and real time. The table's frame counts
// are the expected answers.
class DelayTest : public TaskTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, ResumesAfterItsTime) {
    const DelayCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    bool done = false;
    auto task = Async([&]() -> Task<> {
        if (c.realtime) co_await DelayRealtime(300);
        else co_await Delay(300);
        done = true;
    });
    int frames = 0;
    // The limit ends the case where scaled time stands still; it is then reported as -1.
    while (!done && frames < 10) {
        Frame(0.1);
        ++frames;
    }
    EXPECT_EQ(done ? frames : -1, c.framesTo300ms) << c.name;
}

// Each frame adds 0.1 s times the scale. At scale 2 the clock reads 0.2 and then 0.4 s, passing
// 0.3 s on the second frame. Real time ignores the scale and needs three frames either way.
INSTANTIATE_TEST_SUITE_P(Scales, DelayTest,
                         ::testing::Values(DelayCase{"scale 1", 1.f, false, 3}, DelayCase{"scale 0 freezes", 0.f, false, -1},
                                           DelayCase{"scale 2 twice as fast", 2.f, false, 2},
                                           DelayCase{"realtime at scale 0", 0.f, true, 3},
                                           DelayCase{"realtime at scale 2", 2.f, true, 3}),
                         [](const auto& info) { return std::string("case") + std::to_string(info.index); });

TEST_F(TaskTest, DelayAtSixtyFramesASecondEndsOnTheSixthFrame) {
    int frames = 0;
    bool done = false;
    Async([&]() -> Task<> {
        co_await Delay(100);
        done = true;
    });
    while (!done) {
        // Five frames make about 83 ms and six make 100 ms. One sixtieth has no exact binary form,
        // so the sum may miss 0.1 by a rounding error, and that must not cost a seventh frame.
        Frame(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
}

TEST_F(TaskTest, ZeroDelayDoesNotWait) {
    bool done = false;
    Async([&]() -> Task<> {
        co_await Delay(0);
        done = true;
    });
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, EndOfFrameResumesInTheEndOfFramePass) {
    std::vector<std::string> log;
    Async([&]() -> Task<> {
        co_await EndOfFrame();
        log.push_back("eof1");
        co_await EndOfFrame();  // begun during the end-of-frame pass: the next frame's
        log.push_back("eof2");
    });
    // The passes are called one by one instead of through Frame, so the log can be checked between
    // them.
    Time::BeginFrame(0.1);
    TaskScheduler::ResumeUpdate();
    EXPECT_TRUE(log.empty());
    TaskScheduler::ResumeEndOfFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"eof1"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"eof1", "eof2"}));
}

TEST_F(TaskTest, WaitUntilAndWaitWhile) {
    int counter = 0;
    std::vector<std::string> log;
    Async([&]() -> Task<> {
        co_await WaitUntil([&] { return counter >= 2; });
        log.push_back("until");
        co_await WaitWhile([&] { return counter < 4; });
        log.push_back("while");
    });
    for (int i = 0; i < 5; ++i) {
        // The counter rises before the pass that tests it. The first condition holds at 2. The
        // second wait then starts with 2 < 4 still true and ends in the pass where the counter
        // reaches 4.
        ++counter;
        Frame();
        if (counter == 1) {
            EXPECT_TRUE(log.empty());
        }
        if (counter == 2) {
            EXPECT_EQ(log, (std::vector<std::string>{"until"}));
        }
    }
    EXPECT_EQ(log, (std::vector<std::string>{"until", "while"}));
}

TEST_F(TaskTest, ATaskWhoseOwnerIsDestroyedNeverResumes) {
    auto destroyed = std::make_shared<bool>(false);
    auto actor = std::make_unique<Actor>();
    Actor* raw = actor.get();
    // The lambda captures nothing. What it needs comes in as parameters, which are stored in the
    // coroutine frame, so calling a temporary or local closure is no concern.
    auto walk = [](Actor& a, std::shared_ptr<bool> flag) -> Task<> {  // owner: first parameter
        Sentinel s{std::move(flag)};
        co_await Delay(100);
        a.log.push_back("resumed");  // would be a use after free
    };
    Task<> task = walk(*raw, destroyed);
    Task<> member = raw->Walk(5);
    EXPECT_EQ(TaskScheduler::PendingCount(), 2u);
    // Both tasks belong to the actor, one through its first parameter and one as a member
    // coroutine. Destroying the object marks neither frame at once.
    actor.reset();
    EXPECT_FALSE(*destroyed);  // destroyed at its wait, in the next pass
    Frame();
    EXPECT_TRUE(*destroyed);
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_TRUE(member.IsCanceled());
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
    // Runs past the 100 ms delay and the five steps of the walk, so a wait left behind would show
    // up by now.
    for (int i = 0; i < 5; ++i) Frame();
}

TEST_F(TaskTest, SpawnBindsALambdaAndTheHelpersItAwaits) {
    auto owner = std::make_unique<Object>();
    auto helperGone = std::make_shared<bool>(false);
    int after = 0;
    // The helper takes no Object, so the owner reaches it through the spawned task that awaits it.
    auto helper = [&](std::shared_ptr<bool> flag) -> Task<> {
        Sentinel s{std::move(flag)};
        co_await Delay(500);
        ++after;
    };
    // Created before Spawn binds the owner (eager start): the helper is bound too.
    Task<> task = Spawn(*owner, [&]() -> Task<> {
        co_await helper(helperGone);
        ++after;
    });
    Frame();
    owner.reset();
    Frame();
    EXPECT_TRUE(*helperGone);
    EXPECT_TRUE(task.IsCanceled());
    // One second of frames passes the helper's 500 ms delay. The counter stays at 0, so neither
    // the helper nor the lambda went on.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(TaskTest, ChildrenInheritTheOwnerOfTheTaskThatStartsThem) {
    auto owner = std::make_unique<Object>();
    int ticks = 0;
    auto ticker = [&]() -> Task<> {
        // The loop has no exit of its own; it ends when its frame is destroyed along with the
        // owner.
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    };
    Spawn(*owner, [&]() -> Task<> {
        co_await NextFrame();
        ticker();  // fire and forget from inside the owned task
    });
    Frame();
    Frame();
    // The first frame starts the ticker and the second gives its first tick.
    EXPECT_EQ(ticks, 1);
    owner.reset();
    Frame();
    Frame();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(TaskTest, CancelOwnerDestroysFramesWhileTheOwnerStillExists) {
    Actor actor;
    auto flag = std::make_shared<bool>(false);
    auto t = [](Actor&, std::shared_ptr<bool> f) -> Task<> {
        Sentinel s{std::move(f)};
        co_await NextFrame();
    }(actor, flag);
    // Unlike the loss of an owner, which is noticed in the next pass, this destroys the waiting
    // frames before it returns. The flag is checked without running a frame.
    TaskScheduler::CancelOwner(actor.GetObjectId());
    EXPECT_TRUE(*flag);
    EXPECT_TRUE(t.IsCanceled());
}

TEST_F(TaskTest, AnAwaiterOfACanceledTaskGetsTaskCanceled) {
    auto other = std::make_unique<Object>();
    auto child = [](Object&) -> Task<int> {
        co_await Delay(1000);
        co_return 1;
    }(*other);
    std::string outcome;
    auto parent = Async([&]() -> Task<> {
        try {
            // The child belongs to the other object and the parent does not. When that object
            // goes, the parent is still alive and learns of it here as an exception.
            co_await child;
            outcome = "value";
        } catch (const TaskCanceled&) {
            outcome = "canceled";
        }
    });
    other.reset();
    Frame();
    EXPECT_EQ(outcome, "canceled");
    // The parent caught the cancellation and ran to its end, so it counts as a success and not as
    // canceled.
    EXPECT_TRUE(parent.IsCompletedSuccessfully());
}

TEST_F(TaskTest, WhenAllEndsWhenEveryTaskHasEnded) {
    auto wait = [](int ms) -> Task<> { co_await Delay(ms); };
    bool done = false;
    auto all = Async([&]() -> Task<> {
        // (g++ 12 cannot keep a braced list alive across co_await: name the vector.)
        std::vector<Task<>> tasks{wait(100), wait(300), wait(200)};
        // The longest of the three waits decides: 300 ms at 0.1 s a frame ends on the third frame.
        co_await WhenAll(std::move(tasks));
        done = true;
    });
    Frame();
    Frame();
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(done);

    auto value = [](int v) -> Task<int> {
        co_await NextFrame();
        co_return v;
    };
    bool variadic = false;
    Async([&]() -> Task<> {
        // The variadic form accepts tasks of different result types. Both end on the same frame,
        // one through NextFrame and one because 100 ms is a single step.
        co_await WhenAll(value(1), wait(100));
        variadic = true;
    });
    Frame();
    EXPECT_TRUE(variadic);

    bool empty = false;
    Async([&]() -> Task<> {
        // With no tasks to wait for, it finishes at once and never suspends.
        co_await WhenAll(std::vector<Task<>>{});
        empty = true;
    });
    EXPECT_TRUE(empty);
}

TEST_F(TaskTest, WhenAllRethrowsTheFirstFailureAfterAllEnded) {
    auto fail = [](int ms, const char* what) -> Task<> {
        co_await Delay(ms);
        throw std::runtime_error(what);
    };
    auto wait = [](int ms) -> Task<> { co_await Delay(ms); };
    std::string caught;
    int framesSeen = 0;
    Async([&]() -> Task<> {
        try {
            // The failures happen on frame 1 ("first") and frame 2 ("second"), while the plain
            // wait ends on frame 3. The exception rethrown is that of the earliest failed task in
            // the list, not the earliest in time.
            std::vector<Task<>> tasks{wait(300), fail(200, "second"), fail(100, "first")};
            co_await WhenAll(std::move(tasks));
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    });
    while (caught.empty() && framesSeen < 10) {
        Frame();
        ++framesSeen;
    }
    EXPECT_EQ(caught, "second");  // list order
    EXPECT_EQ(framesSeen, 3);     // after the 300 ms one
}

TEST_F(TaskTest, CompletionSource) {
    TaskCompletionSource<int> tcs;
    int got = 0;
    auto waiter = Async([&]() -> Task<> { got = co_await tcs.GetTask(); });
    Frame();
    EXPECT_EQ(got, 0);
    tcs.SetResult(42);
    EXPECT_EQ(got, 0);  // continues in the next pass, not inside SetResult
    // A source can be completed once. The Try form reports a second attempt by returning false,
    // the plain form throws, and the stored 42 survives both.
    EXPECT_FALSE(tcs.TrySetResult(43));
    EXPECT_THROW(tcs.SetResult(44), std::logic_error);
    // Continues tasks whose awaited result has arrived, without starting a new frame.
    TaskScheduler::ResumeReady();
    EXPECT_EQ(got, 42);
    EXPECT_TRUE(waiter.IsCompletedSuccessfully());
    EXPECT_EQ(tcs.GetTask().Result(), 42);

    TaskCompletionSource<> done;
    bool resumed = false;
    Async([&]() -> Task<> {
        co_await done.GetTask();
        resumed = true;
    });
    done.SetResult();
    // A full frame also picks up tasks that have become ready, so no separate call is needed.
    Frame();
    EXPECT_TRUE(resumed);
}

TEST_F(TaskTest, CompletionSourceFailureAndCancel) {
    TaskCompletionSource<int> failing("LoadConfig");
    std::string caught;
    Async([&]() -> Task<> {
        try {
            co_await failing.GetTask();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    });
    // The stored exception is thrown again at the co_await, where the task catches it like one
    // thrown locally.
    failing.SetException(std::make_exception_ptr(std::runtime_error("no file")));
    Frame();
    EXPECT_EQ(caught, "no file");

    ScopedLogCapture capture;
    TaskCompletionSource<> canceled;
    bool after = false;
    auto waiter = Async([&]() -> Task<> {
        // Nothing here catches the cancellation, so it passes through and the waiting task itself
        // ends as canceled.
        co_await canceled.GetTask();
        after = true;
    });
    canceled.SetCanceled();
    Frame();
    EXPECT_FALSE(after);
    EXPECT_TRUE(waiter.IsCanceled());
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);  // canceled tasks end quietly
}

Task<> ExplodingTask() {
    // The wait puts the throw inside a scheduler pass, after the caller has already received the
    // task.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(TaskTest, AnExceptionNobodyAwaitsIsLoggedWithTheTaskName) {
    ScopedLogCapture capture;
    // The handle is dropped before the failure happens, so nobody can collect it and the log is
    // the one place left to report it.
    ExplodingTask();  // fire and forget
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    Frame();
    EXPECT_TRUE(capture.Contains("ExplodingTask", LogLevel::Error));
    EXPECT_TRUE(capture.Contains("boom", LogLevel::Error));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);

    // Thrown in the eager part, dropped at once.
    capture.Clear();
    // The co_return is never reached, but it makes the lambda a coroutine. Without it the lambda
    // would be a plain function and the exception would escape from the call instead of being
    // stored in the task.
    []() -> Task<> {
        throw std::runtime_error("early");
        co_return;
    }();
    EXPECT_TRUE(capture.Contains("early", LogLevel::Error));

    // A custom name.
    capture.Clear();
    // The name is set on a temporary handle and still appears in the error raised a frame later,
    // so it belongs to the task and not to the handle.
    ExplodingTask().SetName("Battle.PlayTurn");
    Frame();
    EXPECT_TRUE(capture.Contains("Battle.PlayTurn", LogLevel::Error));
}

TEST_F(TaskTest, AnAwaitedExceptionPropagatesAndIsNotLogged) {
    ScopedLogCapture capture;
    std::string caught;
    Async([&]() -> Task<> {
        try {
            co_await ExplodingTask();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    });
    Frame();
    EXPECT_EQ(caught, "boom");
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);

    // Escaping the awaiter too: logged once, for the outermost task.
    capture.Clear();
    // The inner failure has an awaiter and stays silent. It then escapes the outer task, which
    // nobody awaits, and is logged there.
    Async([&]() -> Task<> { co_await ExplodingTask(); }).SetName("Outer");
    Frame();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains("Outer"));
}

TEST_F(TaskTest, ASupersededTaskEndsQuietlyAndMayCleanUp) {
    ScopedLogCapture capture;
    CancellationTokenSource cts;
    std::vector<std::string> log;
    // The name and token are taken by value so that they live in the coroutine frame across the
    // wait.
    auto show = [&](std::string name, CancellationToken token) -> Task<> {
        try {
            co_await Delay(1000, token);
            log.push_back(name + " shown");
        } catch (const TaskCanceled&) {
            log.push_back(name + " cleaned");
            // Rethrowing keeps the outcome canceled. Swallowing the exception here would let the
            // task end as a success.
            throw;
        }
    };
    Task<> first = show("a", cts.Token());
    // Renew cancels the token held by the first task and returns a fresh one. The first task's
    // cleanup waits for the next pass, which is why the log is still empty just below.
    Task<> second = show("b", cts.Renew());
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a cleaned"}));
    EXPECT_TRUE(first.IsCanceled());
    // With the frame above this makes eleven frames, or 1.1 s, enough for the second task's 1000
    // ms delay.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a cleaned", "b shown"}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);

    // Already canceled: the await throws at once.
    CancellationTokenSource gone;
    gone.Cancel();
    // The delay sees the canceled token before it suspends, so the task has already ended when the
    // call returns.
    Task<> t = show("c", gone.Token());
    EXPECT_TRUE(t.IsCanceled());
}

TEST_F(TaskTest, ATaskBoundToATokenStopsAtAnyWaitAndItsHelpersToo) {
    CancellationTokenSource cts;
    int steps = 0;
    int helperSteps = 0;
    auto helper = [&]() -> Task<> {
        for (;;) {
            co_await NextFrame();
            ++helperSteps;
        }
    };
    // None of the waits inside receives the token. Binding it to the task covers them, and it is
    // bound after the eager start, when the task already stands at its first wait.
    Task<> task = Async([&]() -> Task<> {
        co_await NextFrame();
        ++steps;
        co_await helper();  // created while the bound task runs: inherits the token
        ++steps;
    }).WithCancellation(cts.Token());
    Frame();
    // The first frame raised steps and started the helper; this one gives the helper its first
    // step. After the cancel both counters must stay at 1.
    Frame();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(helperSteps, 1);
    cts.Cancel();
    Frame();
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(helperSteps, 1);
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(TaskTest, RoutinesStartStopOneAndStopAll) {
    Actor actor;
    RoutineHandle a = StartRoutine(actor.GetObjectId(), actor.Walk(10));
    RoutineHandle b = StartRoutine(actor.GetObjectId(), actor.Walk(10));
    Task<> plain = actor.Walk(10);  // not a routine: StopAllRoutines leaves it
    Frame();
    EXPECT_TRUE(a.IsRunning());
    StopRoutine(a);
    EXPECT_FALSE(a.IsRunning());
    // Stopping from outside takes effect at once; no frame runs between the call and this check.
    EXPECT_TRUE(a.GetTask().IsCanceled());
    EXPECT_TRUE(b.IsRunning());
    StopAllRoutines(actor.GetObjectId());
    EXPECT_FALSE(b.IsRunning());
    // This walk has the same owner as the two routines, so the owner alone does not decide what
    // StopAllRoutines ends.
    EXPECT_TRUE(plain.IsPending());
    StopRoutine(a);  // stopping again is harmless
    // An empty handle is accepted, so callers need not check whether a routine was ever started.
    StopRoutine(RoutineHandle{});
}

TEST_F(TaskTest, ARoutineThatStopsItselfGoesAtItsNextWait) {
    Actor actor;
    RoutineHandle self;
    std::vector<std::string> log;
    auto body = [&]() -> Task<> {
        // The body starts before StartRoutine has returned and filled in the handle. Waiting a
        // frame first ensures that StopRoutine receives the real handle and not an empty one.
        co_await NextFrame();
        StopRoutine(self);
        // A running frame cannot be destroyed under itself, so the code goes on up to its next
        // wait.
        log.push_back("after stop");
        co_await NextFrame();
        log.push_back("never");
    };
    self = StartRoutine(actor.GetObjectId(), body());
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"after stop"}));
    EXPECT_TRUE(self.GetTask().IsCanceled());
}

TEST_F(TaskTest, ClearDestroysEverySuspendedFrame) {
    auto flag = std::make_shared<bool>(false);
    [](std::shared_ptr<bool> f) -> Task<> {
        Sentinel s{std::move(f)};
        // Far longer than the test runs, so this frame can end only through Clear. The waiter
        // below depends on a source that is never completed.
        co_await Delay(100000);
    }(flag);
    TaskCompletionSource<> never;
    auto waiter = [&]() -> Task<> { co_await never.GetTask(); };
    waiter();
    EXPECT_EQ(TaskScheduler::PendingCount(), 2u);
    TaskScheduler::Clear();
    // The sentinel's destructor ran, so Clear destroyed the frame with its locals and did not just
    // forget it.
    EXPECT_TRUE(*flag);
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(TaskTest, OwnerScopeOverridesInheritance) {
    auto owner = std::make_unique<Object>();
    int serviceTicks = 0;
    auto service = [&]() -> Task<> {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            ++serviceTicks;
        }
    };
    Spawn(*owner, Async([&]() -> Task<> {
        co_await NextFrame();
        // An empty id stands for no owner. While the scope lives, tasks started here do not take
        // the spawned task's owner, so the service can outlive that object.
        TaskOwnerScope unowned(ObjectId{});
        service();
    }));
    Frame();
    owner.reset();
    // The service started in the first frame and has three waits, so four more frames are enough
    // for all its ticks even though the owner is gone.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(serviceTicks, 3);
}

TEST_F(TaskTest, ConditionThatThrowsFailsTheTask) {
    ScopedLogCapture capture;
    bool armed = false;
    std::string caught;
    Async([&]() -> Task<> {
        try {
            // The condition is first tried when the wait begins, with the flag still unset, so the
            // task really suspends. The later throw happens inside a pass and comes out at this
            // co_await, not from the scheduler's call.
            co_await WaitUntil([&]() -> bool {
                if (armed) throw std::runtime_error("bad condition");
                return false;
            });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    });
    Frame();
    armed = true;
    Frame();
    EXPECT_EQ(caught, "bad condition");
}

TEST_F(TaskTest, ResultOfMoveOnlyValue) {
    auto make = []() -> Task<std::unique_ptr<int>> {
        co_await NextFrame();
        co_return std::make_unique<int>(5);
    };
    int got = 0;
    Async([&]() -> Task<> {
        // A unique_ptr cannot be copied, so the await has to move the value out of the finished
        // task.
        auto p = co_await make();
        got = *p;
    });
    Frame();
    EXPECT_EQ(got, 5);
}

}  // namespace
}  // namespace engine
