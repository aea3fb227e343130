#pragma once
// Internals shared by Task, its awaitables and the scheduler. Not for game code.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/object.h"
#include "engine/task/cancellation.h"

namespace engine {

// Where a task stands. Anything but Running is final.
enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

namespace detail {

// Intrusive reference for types with AddRef/Release.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.Get()) {}  // NOLINT
    ~RefPtr() { if (p_) p_->Release(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() { RefPtr().Swap(*this); }
    void Swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

class TaskCore;

// "Resume this task if it is still suspended at the wait it was at" (serial).
struct WakeEntry {
    RefPtr<TaskCore> core;
    uint32_t serial = 0;
};

// The shared state of one task: status, result, exception, and while it has a
// coroutine frame, its owners and suspension bookkeeping. Tasks made by a completion
// source or a tween have no frame. Outlives the frame while any Task handle refers to it.
class TaskCore {
public:
    TaskCore();
    virtual ~TaskCore() = default;
    TaskCore(const TaskCore&) = delete;
    TaskCore& operator=(const TaskCore&) = delete;

    void AddRef() noexcept { ++refs_; }
    // Frees the state at the last reference; a failure nobody looked at is logged then.
    void Release() noexcept;

    bool IsDone() const { return status != TaskStatus::Running; }
    // "PlayTurnAnim" from "engine::Task<> Battle::Animation::PlayTurnAnim(MatchResult)".
    std::string DisplayName() const;

    TaskStatus status = TaskStatus::Running;
    std::exception_ptr exception;  // Faulted or Canceled
    bool observed = false;         // someone awaited it or read its result or exception
    const char* name = nullptr;    // the coroutine's signature, static storage
    std::string customName;
    uint64_t id = 0;

    // Frame bookkeeping (only for coroutine tasks).
    std::coroutine_handle<> handle;     // null once the frame is gone
    TaskCore* prevCurrent = nullptr;    // the task that was running when this one was resumed
    uint32_t serial = 0;                // bumped on every resume: stale wake entries are ignored
    bool suspended = false;
    bool running = false;
    bool killRequested = false;         // stop asked while it ran: the frame goes at its next wait
    std::exception_ptr pendingException;  // thrown from the await it is resumed at
    std::vector<ObjectId> owners;       // canceled at its wait once any of these is gone
    CancellationToken token;
    RefPtr<TaskCore> awaitee;           // the task it is suspended on, if any
    uint64_t parentId = 0;              // the task that was running when it was created
    size_t liveIndex = SIZE_MAX;
    bool isRoutine = false;             // started through StartRoutine
    ObjectId routineOwner;

    // Awaiters to wake when this finishes.
    std::vector<WakeEntry> continuations;

private:
    uint32_t refs_ = 0;
};

template <class T>
class TaskState final : public TaskCore {
public:
    std::optional<T> value;
};
template <>
class TaskState<void> final : public TaskCore {};

enum class WaitKind { NextFrame, EndOfFrame, Delay, DelayRealtime, Condition };

// What NextFrame(), Delay(ms), WaitUntil(...) return: a description of a wait that only
// a Task can await.
struct FrameWait {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition;
    bool until = true;  // resume when condition() == until
    CancellationToken token;
};

// ---- hooks implemented in task_scheduler.cpp ----
void* AllocateFrame(std::size_t size, const char* name);
void FreeFrame(void* p, std::size_t size) noexcept;
// Called from the promise constructor: name, owners, token and parent of a new frame.
// The owners are the Object parameters of the coroutine (null ids are skipped).
void InitFrame(TaskCore* core, const ObjectId* parameterOwners, std::size_t count);
// The body starts running (eager start).
void OnStart(TaskCore* core);
// The body suspends at an await; the last thing an await_suspend does.
void OnSuspend(TaskCore* core);
// The body ended; destroys the frame and wakes the awaiters.
void OnFinalSuspend(TaskCore* core, std::coroutine_handle<> frame) noexcept;
void StoreException(TaskCore* core, std::exception_ptr e) noexcept;
void EnqueueWait(TaskCore* core, FrameWait&& wait);
// Marks a frameless task done and wakes its awaiters.
void Finish(TaskCore* core);
// Throws what the scheduler left for the await the task resumes at.
void ThrowIfPending(TaskCore* core);
// For an awaiter: the target's exception (Faulted or Canceled), marking it observed.
[[noreturn]] void RethrowFailure(TaskCore* target);
void BindOwner(TaskCore* core, ObjectId owner);
void BindToken(TaskCore* core, const CancellationToken& token);
// The task whose body is executing now, or null.
TaskCore* CurrentTask();

}  // namespace detail
}  // namespace engine
