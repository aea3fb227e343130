#pragma once
// The frame loop's side of tasks. Game code does not call these (tests do).

#include <cstddef>

#include "engine/base/object.h"

namespace engine {

class TaskScheduler {
public:
    // After the components' Update: first cancels every suspended task whose owner is
    // gone (its frame is destroyed at its wait, never resumed) and wakes, with
    // TaskCanceled, tasks whose token was canceled; then resumes the NextFrame, Delay,
    // DelayRealtime and WaitUntil/WaitWhile waiters that are due, in the order they
    // began waiting. A wait that begins during this pass is looked at in the next pass
    // at the earliest, so no task is resumed twice by one pass. NextFrame resumes in the
    // first pass of a later frame (Time::FrameCount); delays are due once
    // Time::TimeSinceStart (or UnscaledTime for DelayRealtime) has passed their end.
    static void ResumeUpdate();
    // At the end of the frame: the same for EndOfFrame waiters.
    static void ResumeEndOfFrame();
    // Resumes tasks whose awaited task, completion source or tween has finished since
    // the last pass. Every pass ends with it; TweenManager::Update calls it after its
    // callbacks, so `co_await tween` continues in the frame the tween ends.
    static void ResumeReady();

    // Destroys, at their waits, the frames of every task owned by this object. The object
    // model calls this while the object is still intact (so destructors of the frames'
    // locals may still use it); ResumeUpdate does the same lazily for owners already gone.
    static void CancelOwner(ObjectId owner);

    // Real seconds until the earliest wait could be due: 0 when a task waits for the next
    // frame, the end of a frame, a condition or a finished task; infinity when none waits.
    // Scaled delays count at the current time scale.
    static double SecondsUntilDue();
    // Suspended task frames.
    static size_t PendingCount();
    // Destroys every suspended task frame without resuming anything and forgets every
    // wait (tests' tear-down, shutdown). Frames left at exit would leak.
    static void Clear();
};

// While alive, tasks created here that are not members of an engine::Object take this
// owner instead of the running task's owner (a null id: no owner, a process-wide task).
// Do not keep one across a co_await.
class TaskOwnerScope {
public:
    explicit TaskOwnerScope(ObjectId owner);
    explicit TaskOwnerScope(const Object& owner) : TaskOwnerScope(owner.GetObjectId()) {}
    ~TaskOwnerScope();
    TaskOwnerScope(const TaskOwnerScope&) = delete;
    TaskOwnerScope& operator=(const TaskOwnerScope&) = delete;

private:
    ObjectId previous_;
    bool hadPrevious_;
};

}  // namespace engine
