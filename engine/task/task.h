#pragma once
// Coroutine tasks: the game's async work.
//
//   Task<int> CountDown(int from);         // any function with co_await/co_return
//
// Start: a task runs at once, synchronously, up to its first wait that is not already
// satisfied (eager). After that only the frame loop resumes it (TaskScheduler passes).
//
// Waits (only inside a Task): co_await NextFrame(), EndOfFrame(), Delay(ms) (scaled game
// time: frozen at time scale 0), DelayRealtime(ms), WaitUntil(cond), WaitWhile(cond),
// another Task (finished: its value at once), WhenAll(...), a TaskCompletionSource's
// task, a tween (engine/tween). A task awaiting another continues in the same pass the
// other one finishes in.
//
// Owner. Every task is bound to the objects it works on; once any of them is gone the
// task is canceled at its wait: its frame is destroyed there and never resumed (the
// locals' destructors do run then). The owner is found this way:
//   1. a member coroutine of an engine::Object (Component, GameObject) is owned by that
//      object, and every parameter that is an Object-derived reference or (non-null)
//      pointer adds its object: `Task<> Fly(GameObject& coin)` dies with the coin;
//   2. otherwise it takes the owner of a live TaskOwnerScope, else of the task that is
//      running when it is created (work started by a routine dies with the routine's
//      owner), else it has none: a process-wide task that lives until it ends or
//      TaskScheduler::Clear();
//   3. Spawn(owner, task) / task.BindOwner(id) adds an owner afterwards (also to the
//      helper tasks it created and is awaiting).
// Lambdas: a coroutine lambda reaches its captures through the closure object, so never
// call a capturing lambda coroutine as a temporary (`[this]() -> Task<> {...}()` dangles
// at its first wait). Hand the lambda itself to Spawn / Async / StartRoutine, which keep
// it alive in the task:
//          Spawn(*this, [this]() -> Task<> { co_await Delay(200); Close(); });
// Awaiting a canceled task throws TaskCanceled into the awaiter (see cancellation.h).
//
// Failures. An exception escaping a task goes to whoever awaits it (or reads Result()).
// One that nobody ever observed is written with Log::Error, with the task's name, when the
// last Task handle to it goes (for a fire-and-forget task: when it ends).
//
// Main thread only.

#include <concepts>
#include <coroutine>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/object.h"
#include "engine/task/cancellation.h"
#include "engine/task/task_core.h"
#include "engine/task/task_scheduler.h"

namespace engine {

template <class T = void>
class Task;
template <class T>
class TaskCompletionSource;

namespace detail {
template <class T>
class TaskPromise;
}

// A shared handle to a task's state; cheap to copy, safe to keep after the task ended.
// Dropping every handle does not stop a task. A default-constructed Task is empty:
// awaiting an empty Task<> returns at once.
template <class T>
class Task {
public:
    using ValueType = T;
    using promise_type = detail::TaskPromise<T>;

    Task() = default;
    // Any task viewed as a Task<> (for WhenAll, routines, ...).
    template <class U>
        requires(std::is_void_v<T> && !std::is_void_v<U>)
    Task(const Task<U>& other) : core_(other.Core()) {}  // NOLINT

    bool IsValid() const { return static_cast<bool>(core_); }
    TaskStatus Status() const { return core_ ? core_->status : TaskStatus::Succeeded; }
    // Finished in any way (an empty task counts as finished).
    bool IsDone() const { return !core_ || core_->IsDone(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // Suspended at a wait (has a frame that has not ended).
    bool IsPending() const { return core_ && core_->handle && !core_->IsDone(); }

    // The value of a task that succeeded. Rethrows the failure of a faulted one (which
    // then counts as observed), throws TaskCanceled for a canceled one and
    // std::logic_error while it still runs.
    decltype(auto) Result() const {
        if (!core_) {
            if constexpr (std::is_void_v<T>) return;
            else throw std::logic_error("Result() of an empty task");
        } else {
            if (core_->status == TaskStatus::Running) throw std::logic_error("Result() of a running task");
            if (core_->status != TaskStatus::Succeeded) detail::RethrowFailure(core_.Get());
            if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*State()->value);
        }
    }
    // The failure (Faulted) or the TaskCanceled (Canceled), marking it observed; else null.
    std::exception_ptr Exception() const {
        if (!core_) return nullptr;
        core_->observed = true;
        return core_->exception;
    }

    // The coroutine's name (or the one given with SetName), used in logs.
    std::string Name() const { return core_ ? core_->DisplayName() : std::string("<empty task>"); }
    Task& SetName(std::string name) {
        if (core_) core_->customName = std::move(name);
        return *this;
    }
    // Adds an owner: the task is canceled at its wait once that object is gone.
    Task& BindOwner(ObjectId owner) {
        if (core_) detail::BindOwner(core_.Get(), owner);
        return *this;
    }
    Task& BindOwner(const Object& owner) { return BindOwner(owner.GetObjectId()); }
    // Binds the task to a token: its waits throw TaskCanceled once the token is canceled.
    // Also binds the helper tasks it created and is awaiting.
    Task& WithCancellation(CancellationToken token) {
        if (core_) detail::BindToken(core_.Get(), token);
        return *this;
    }
    // Says in code that nobody awaits this task on purpose.
    void Forget() const {}

    friend bool operator==(const Task& a, const Task& b) { return a.core_.Get() == b.core_.Get(); }

    // Internals.
    const detail::RefPtr<detail::TaskCore>& Core() const { return core_; }
    explicit Task(detail::RefPtr<detail::TaskCore> core) : core_(std::move(core)) {}

private:
    detail::TaskState<T>* State() const { return static_cast<detail::TaskState<T>*>(core_.Get()); }
    detail::RefPtr<detail::TaskCore> core_;
};

// ---- waits ----

// Resumes in the first ResumeUpdate pass of a later frame.
inline detail::FrameWait NextFrame(CancellationToken token = {}) {
    return {detail::WaitKind::NextFrame, 0.0, {}, true, std::move(token)};
}
// Resumes in the next ResumeEndOfFrame pass.
inline detail::FrameWait EndOfFrame(CancellationToken token = {}) {
    return {detail::WaitKind::EndOfFrame, 0.0, {}, true, std::move(token)};
}
// Scaled game time: frozen at time scale 0, twice as fast at 2. Zero or less: no wait.
inline detail::FrameWait Delay(int milliseconds, CancellationToken token = {}) {
    return {detail::WaitKind::Delay, milliseconds / 1000.0, {}, true, std::move(token)};
}
// Unscaled time.
inline detail::FrameWait DelayRealtime(int milliseconds, CancellationToken token = {}) {
    return {detail::WaitKind::DelayRealtime, milliseconds / 1000.0, {}, true, std::move(token)};
}
// Checked at once and then in every ResumeUpdate pass until it holds. An exception from
// the condition is thrown from the await.
inline detail::FrameWait WaitUntil(std::function<bool()> condition, CancellationToken token = {}) {
    return {detail::WaitKind::Condition, 0.0, std::move(condition), true, std::move(token)};
}
inline detail::FrameWait WaitWhile(std::function<bool()> condition, CancellationToken token = {}) {
    return {detail::WaitKind::Condition, 0.0, std::move(condition), false, std::move(token)};
}

// Ends when every task has ended. Rethrows the first failure (in list order) after all
// have ended; TaskCanceled if one was canceled and none failed. (g++ 12 miscompiles a
// braced list inside a co_await expression: build the vector first, then await.)
Task<> WhenAll(std::vector<Task<>> tasks);
template <class... Ts>
    requires(sizeof...(Ts) > 0)
Task<> WhenAll(Task<Ts>... tasks) {
    return WhenAll(std::vector<Task<>>{Task<>(tasks)...});
}

// A task without a body that code completes by hand. Copies share the same task.
// Awaiters continue in the next scheduler pass (or ResumeReady), never inside SetResult.
template <class T = void>
class TaskCompletionSource {
public:
    explicit TaskCompletionSource(std::string name = "TaskCompletionSource")
        : state_(new detail::TaskState<T>) {
        state_->customName = std::move(name);
    }

    Task<T> GetTask() const { return Task<T>(detail::RefPtr<detail::TaskCore>(state_)); }
    bool IsDone() const { return state_->IsDone(); }

    template <class... V>
        requires(std::is_void_v<T> ? sizeof...(V) == 0 : sizeof...(V) == 1)
    bool TrySetResult(V&&... value) {
        if (state_->IsDone()) return false;
        if constexpr (!std::is_void_v<T>) state_->value.emplace(std::forward<V>(value)...);
        state_->status = TaskStatus::Succeeded;
        detail::Finish(state_.Get());
        return true;
    }
    // Throws std::logic_error when the task is already done.
    template <class... V>
        requires(std::is_void_v<T> ? sizeof...(V) == 0 : sizeof...(V) == 1)
    void SetResult(V&&... value) {
        if (!TrySetResult(std::forward<V>(value)...)) throw std::logic_error("TaskCompletionSource already done");
    }
    bool TrySetCanceled() {
        if (state_->IsDone()) return false;
        state_->status = TaskStatus::Canceled;
        state_->exception = std::make_exception_ptr(TaskCanceled{});
        detail::Finish(state_.Get());
        return true;
    }
    void SetCanceled() {
        if (!TrySetCanceled()) throw std::logic_error("TaskCompletionSource already done");
    }
    bool TrySetException(std::exception_ptr e) {
        if (state_->IsDone()) return false;
        state_->status = TaskStatus::Faulted;
        state_->exception = std::move(e);
        detail::Finish(state_.Get());
        return true;
    }
    void SetException(std::exception_ptr e) {
        if (!TrySetException(std::move(e))) throw std::logic_error("TaskCompletionSource already done");
    }

private:
    detail::RefPtr<detail::TaskState<T>> state_;
};

// ---- owners and routines ----

// Binds the task to an owner and returns it: `Spawn(*this, PlayTurn());` starts a
// fire-and-forget task that dies with this component.
template <class T>
Task<T> Spawn(const Object& owner, Task<T> task) {
    task.BindOwner(owner.GetObjectId());
    return task;
}
template <class T>
Task<T> Spawn(ObjectId owner, Task<T> task) {
    task.BindOwner(owner);
    return task;
}
template <class T>
Task<T> Spawn(const Object& owner, Task<T> task, CancellationToken token) {
    task.BindOwner(owner.GetObjectId());
    task.WithCancellation(std::move(token));
    return task;
}

namespace detail {
// Runs fn() in a task whose frame holds fn, so the lambda's captures outlive its waits.
template <class F>
std::invoke_result_t<F&> KeepCallableAlive(F fn) {
    auto inner = fn();
    CurrentTask()->customName = inner.Name();
    if constexpr (std::is_void_v<typename std::invoke_result_t<F&>::ValueType>) {
        co_await inner;
    } else {
        co_return co_await inner;
    }
}
template <class F>
concept TaskCallable = std::invocable<F&> && requires { typename std::invoke_result_t<F&>::promise_type; };
}  // namespace detail

// Calls a (capturing) coroutine lambda and keeps it alive until its task ends.
template <detail::TaskCallable F>
auto Async(F&& fn) {
    return detail::KeepCallableAlive<std::decay_t<F>>(std::forward<F>(fn));
}
template <detail::TaskCallable F>
auto Spawn(const Object& owner, F&& fn) {
    return Spawn(owner, Async(std::forward<F>(fn)));
}
template <detail::TaskCallable F>
auto Spawn(const Object& owner, F&& fn, CancellationToken token) {
    return Spawn(owner, Async(std::forward<F>(fn)), std::move(token));
}

// A routine a component started; empty or finished handles are fine to stop.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(Task<> task) : task_(std::move(task)) {}
    bool IsRunning() const { return task_.IsValid() && !task_.IsDone(); }
    const Task<>& GetTask() const { return task_; }

private:
    Task<> task_;
};

// Binds the task to the owner and records it as one of the owner's routines.
RoutineHandle StartRoutine(ObjectId owner, Task<> task);
template <detail::TaskCallable F>
RoutineHandle StartRoutine(ObjectId owner, F&& fn) {
    return StartRoutine(owner, Task<>(Async(std::forward<F>(fn))));
}
// Destroys the routine's frame at its wait, with the helper tasks it created and is
// awaiting; a routine that stops itself goes at its next wait. Its awaiters get TaskCanceled.
void StopRoutine(const RoutineHandle& routine);
// Stops every routine started for this owner with StartRoutine.
void StopAllRoutines(ObjectId owner);

// ---- the promise ----
namespace detail {

template <class First>
ObjectId OwnerOfParameter(First& first) {
    using F = std::remove_cv_t<First>;
    if constexpr (std::is_class_v<F> && std::is_base_of_v<Object, F>) {
        return static_cast<const Object&>(first).GetObjectId();
    } else if constexpr (std::is_pointer_v<F> && std::is_class_v<std::remove_cv_t<std::remove_pointer_t<F>>> &&
                         std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<F>>>) {
        return first ? static_cast<const Object*>(first)->GetObjectId() : ObjectId{};
    } else {
        return ObjectId{};
    }
}

struct InitialAwaiter {
    TaskCore* core;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept { OnStart(core); }
};

struct FinalAwaiter {
    TaskCore* core;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { OnFinalSuspend(core, h); }
    void await_resume() const noexcept {}
};

inline bool TokenCanceled(TaskCore* self, const CancellationToken& token) {
    return token.IsCancellationRequested() || self->token.IsCancellationRequested();
}

struct FrameWaitAwaiter {
    TaskCore* self;
    FrameWait wait;

    bool await_ready() {
        if (TokenCanceled(self, wait.token)) return true;
        switch (wait.kind) {
            case WaitKind::Delay:
            case WaitKind::DelayRealtime: return wait.seconds <= 0.0;
            case WaitKind::Condition: return wait.condition() == wait.until;
            default: return false;
        }
    }
    void await_suspend(std::coroutine_handle<>) {
        EnqueueWait(self, std::move(wait));
        OnSuspend(self);  // last: the frame may be gone after it
    }
    void await_resume() {
        ThrowIfPending(self);
        if (TokenCanceled(self, wait.token)) throw TaskCanceled{};
    }
};

template <class U>
struct TaskAwaiter {
    TaskCore* self;
    RefPtr<TaskCore> target;

    bool await_ready() const { return !target || target->IsDone() || self->token.IsCancellationRequested(); }
    void await_suspend(std::coroutine_handle<>) {
        target->continuations.push_back({RefPtr<TaskCore>(self), self->serial});
        self->awaitee = target;
        OnSuspend(self);
    }
    U await_resume() {
        self->awaitee.Reset();
        ThrowIfPending(self);
        if (self->token.IsCancellationRequested()) throw TaskCanceled{};
        if (!target) {
            if constexpr (std::is_void_v<U>) return;
            else throw std::logic_error("awaited an empty task");
        } else {
            if (target->status != TaskStatus::Succeeded) RethrowFailure(target.Get());
            target->observed = true;
            if constexpr (!std::is_void_v<U>) {
                auto& value = *static_cast<TaskState<U>*>(target.Get())->value;
                if constexpr (std::is_copy_constructible_v<U>) return value;
                else return std::move(value);
            }
        }
    }
};

class PromiseBase {
public:
    // The default argument is evaluated in the coroutine, which names the task.
#if defined(__cpp_lib_source_location)
    static void* operator new(std::size_t size, std::source_location where = std::source_location::current()) {
        return AllocateFrame(size, where.function_name());
    }
#else
    // Where the library has no source_location (clang 14 over libstdc++ 12), the builtin that
    // both compilers know gives the plain function name.
    static void* operator new(std::size_t size, const char* where = __builtin_FUNCTION()) {
        return AllocateFrame(size, where);
    }
#endif
    static void operator delete(void* p, std::size_t size) noexcept { FreeFrame(p, size); }

    InitialAwaiter initial_suspend() noexcept { return {core_.Get()}; }
    FinalAwaiter final_suspend() noexcept { return {core_.Get()}; }
    void unhandled_exception() noexcept { StoreException(core_.Get(), std::current_exception()); }

    FrameWaitAwaiter await_transform(FrameWait wait) { return {core_.Get(), std::move(wait)}; }
    template <class U>
    TaskAwaiter<U> await_transform(const Task<U>& task) {
        return {core_.Get(), task.Core()};
    }
    // Anything that offers AwaitCompletion() -> Task<> (tweens, sequences).
    template <class X>
        requires requires(const X& x) {
            { x.AwaitCompletion() } -> std::same_as<Task<void>>;
        }
    TaskAwaiter<void> await_transform(const X& x) {
        return {core_.Get(), x.AwaitCompletion().Core()};
    }

protected:
    explicit PromiseBase(TaskCore* core) : core_(core) {}
    RefPtr<TaskCore> core_;
};

template <class T>
class TaskPromise final : public PromiseBase {
public:
    TaskPromise() : PromiseBase(new TaskState<T>) { InitFrame(core_.Get(), nullptr, 0); }
    template <class... Args>
    explicit TaskPromise(Args&... args) : PromiseBase(new TaskState<T>) {
        const ObjectId owners[] = {OwnerOfParameter(args)...};
        InitFrame(core_.Get(), owners, sizeof...(Args));
    }

    Task<T> get_return_object() {
        core_->handle = std::coroutine_handle<TaskPromise>::from_promise(*this);
        return Task<T>(core_);
    }
    template <class V>
        requires std::is_convertible_v<V&&, T>
    void return_value(V&& value) {
        static_cast<TaskState<T>*>(core_.Get())->value.emplace(std::forward<V>(value));
        core_->status = TaskStatus::Succeeded;
    }
};

template <>
class TaskPromise<void> final : public PromiseBase {
public:
    TaskPromise() : PromiseBase(new TaskState<void>) { InitFrame(core_.Get(), nullptr, 0); }
    template <class... Args>
    explicit TaskPromise(Args&... args) : PromiseBase(new TaskState<void>) {
        const ObjectId owners[] = {OwnerOfParameter(args)...};
        InitFrame(core_.Get(), owners, sizeof...(Args));
    }

    Task<void> get_return_object() {
        core_->handle = std::coroutine_handle<TaskPromise>::from_promise(*this);
        return Task<void>(core_);
    }
    void return_void() { core_->status = TaskStatus::Succeeded; }
};

}  // namespace detail
}  // namespace engine
