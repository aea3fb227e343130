/*
 * Keeps coroutine tasks moving from one shared state: a list of live frames, two queues of timed
 * waits and a ready list. A suspending task leaves a wait entry stamped with its serial; a pass
 * over a queue first sweeps out dead owners and canceled tokens, then resumes what is due.
 * Resuming bumps the serial, so other entries for the same wait become stale and are dropped. A
 * task that ends or is killed moves its awaiters to the ready list, which is drained between
 * resumes. The state has no locks, so all calls must come from one thread.
 */
#include "engine/task/task_scheduler.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/task/task.h"

namespace engine {
namespace detail {
namespace {

constexpr double kTimeEpsilon = 1e-6;  // float steps summing to a delay's end

// The reference in who keeps the core readable after its frame is gone, so stale entries can be
// recognized and dropped. frame is read only for NextFrame and due only for the two delays.
struct TimedWait {
    WakeEntry who;
    WaitKind kind;
    int64_t frame;
    double due;
    std::function<bool()> condition;
    bool until;
    CancellationToken token;
};

struct ReadyEntry {
    WakeEntry who;
    std::exception_ptr exception;  // thrown from the await it resumes at, or null
};

// live holds raw pointers, so a core must leave it through Unlive before it is freed. pendingName
// carries a name from AllocateFrame to InitFrame, and scratch lends Sweep its capacity.
struct SchedulerState {
    std::vector<TaskCore*> live;  // every coroutine frame that exists
    std::vector<TimedWait> update;
    std::vector<TimedWait> endOfFrame;
    std::vector<ReadyEntry> ready;
    std::vector<RefPtr<TaskCore>> scratch;
    TaskCore* current = nullptr;
    const char* pendingName = nullptr;
    uint64_t nextId = 0;
    bool hasScope = false;
    ObjectId scopeOwner;
};

// Never destroyed: tasks may be released by other statics at exit.
SchedulerState& S() {
    static SchedulerState* s = new SchedulerState;
    return *s;
}

bool Contains(const std::vector<ObjectId>& ids, ObjectId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One dead owner is enough to fail; a task without owners passes.
bool OwnersAlive(const TaskCore* c) {
    for (ObjectId id : c->owners) {
        if (!ObjectRegistry::IsAlive(id)) return false;
    }
    return true;
}

// Removes in constant time by moving the last entry into the gap: taking A out of [A, B, C] gives
// [C, B], with C's index now 0. live is therefore not in creation order. The guard makes a second
// call, or one for a frameless task, do nothing.
void Unlive(TaskCore* c) {
    auto& live = S().live;
    if (c->liveIndex >= live.size() || live[c->liveIndex] != c) return;
    live[c->liveIndex] = live.back();
    live[c->liveIndex]->liveIndex = c->liveIndex;
    live.pop_back();
    c->liveIndex = SIZE_MAX;
}

// Only queues the awaiters; they run at the next DrainReady. No exception is attached because the
// outcome stays in the finished core.
void WakeAll(TaskCore* c) {
    auto& ready = S().ready;
    for (auto& entry : c->continuations) ready.push_back({std::move(entry), nullptr});
    c->continuations.clear();
}

// Destroys the frame at its wait (or at its next wait when it is running now).
void KillFrame(TaskCore* c) {
    if (!c->handle) return;
    // A frame that is executing can't be destroyed, so the request is left for OnSuspend. If the
    // body ends first, the task keeps its own outcome.
    if (c->running) {
        c->killRequested = true;
        return;
    }
    RefPtr<TaskCore> keep(c);
    // Only a helper this task created is taken down with it: task 7 kills an awaitee whose
    // parentId is 7, while a task started elsewhere carries on. The wake this queues for c is
    // harmless, since c's handle is cleared and its serial bumped below.
    if (c->awaitee && c->awaitee->parentId == c->id) {
        RefPtr<TaskCore> helper = c->awaitee;
        KillFrame(helper.Get());
    }
    c->awaitee.Reset();
    std::coroutine_handle<> frame = c->handle;
    // Handle, serial, live list and status are settled before destroy(), because destructors of
    // locals may call back in and must find this task already gone.
    c->handle = {};
    c->suspended = false;
    ++c->serial;
    Unlive(c);
    if (c->status == TaskStatus::Running) {
        c->status = TaskStatus::Canceled;
        c->exception = std::make_exception_ptr(TaskCanceled{});
    }
    auto& s = S();
    TaskCore* saved = s.current;
    s.current = nullptr;  // locals' destructors run now, outside any task
    frame.destroy();
    s.current = saved;
    WakeAll(c);
}

void Resume(const WakeEntry& who, std::exception_ptr exception) {
    TaskCore* c = who.core.Get();
    // Drops a wake for a wait that is already over. If a task at serial 4 was woken by
    // cancellation, it is now at 5, and its old delay entry with serial 4 no longer matches.
    if (!c->handle || !c->suspended || c->serial != who.serial) return;
    if (!OwnersAlive(c)) {
        KillFrame(c);
        return;
    }
    // The body may end during resume() and drop the last other reference.
    RefPtr<TaskCore> keep(c);
    auto& s = S();
    c->pendingException = std::move(exception);
    c->suspended = false;
    ++c->serial;
    c->prevCurrent = s.current;
    s.current = c;
    c->running = true;
    std::coroutine_handle<> frame = c->handle;
    frame.resume();  // returns at its next wait or end, which restore s.current
}

void DrainReady() {
    auto& s = S();
    // Each batch is swapped out because resumed tasks may add entries. Looping until empty lets a
    // chain finish in one call: A ends and wakes B, whose end wakes C.
    while (!s.ready.empty()) {
        std::vector<ReadyEntry> batch;
        batch.swap(s.ready);
        for (auto& entry : batch) Resume(entry.who, std::move(entry.exception));
    }
}

// Frames whose owner is gone are destroyed; frames whose token was canceled are woken
// with TaskCanceled.
void Sweep() {
    auto& s = S();
    if (s.live.empty()) return;
    // Works on referenced copies, since KillFrame reorders live and destructors may create or
    // release tasks. The buffer is taken out of scratch while in use, and cleared before it goes
    // back so that no references linger.
    std::vector<RefPtr<TaskCore>> snapshot;
    snapshot.swap(s.scratch);
    snapshot.clear();
    for (TaskCore* c : s.live) snapshot.emplace_back(c);
    for (auto& ref : snapshot) {
        TaskCore* c = ref.Get();
        if (!c->handle || !c->suspended) continue;
        if (!OwnersAlive(c)) {
            KillFrame(c);
        } else if (c->token.IsCancellationRequested()) {
            s.ready.push_back({{ref, c->serial}, std::make_exception_ptr(TaskCanceled{})});
        }
    }
    snapshot.clear();
    snapshot.swap(s.scratch);
}

bool IsDue(TimedWait& w, std::exception_ptr& error) {
    switch (w.kind) {
        // A wait begun in frame 10 is first due in frame 11, even if another pass runs within
        // frame 10.
        case WaitKind::NextFrame: return Time::FrameCount() > w.frame;
        case WaitKind::EndOfFrame: return true;
        case WaitKind::Delay: return Time::TimeSinceStart() + kTimeEpsilon >= w.due;
        case WaitKind::DelayRealtime: return Time::UnscaledTime() + kTimeEpsilon >= w.due;
        case WaitKind::Condition:
            try {
                return w.condition() == w.until;
            } catch (...) {
                // A throwing condition counts as due, so its exception surfaces at the task's own
                // await instead of breaking the pass.
                error = std::current_exception();
                return true;
            }
    }
    return true;
}

void RunPass(std::vector<TimedWait>& queue) {
    Sweep();
    DrainReady();
    std::vector<TimedWait> batch;
    // Emptying the queue first sends waits begun during this pass into the fresh queue, out of
    // reach of the loop below.
    batch.swap(queue);
    std::vector<TimedWait> kept;
    for (auto& w : batch) {
        TaskCore* c = w.who.core.Get();
        if (!c->handle || !c->suspended || c->serial != w.who.serial) continue;  // stale
        if (!OwnersAlive(c)) {
            KillFrame(c);
        } else if (w.token.IsCancellationRequested() || c->token.IsCancellationRequested()) {
            Resume(w.who, std::make_exception_ptr(TaskCanceled{}));
        } else {
            std::exception_ptr error;
            if (IsDue(w, error)) {
                Resume(w.who, std::move(error));
            } else {
                kept.push_back(std::move(w));
                continue;
            }
        }
        // Awaiters of a task that just finished run before the next wait is looked at.
        DrainReady();
    }
    DrainReady();
    // Waits still pending go before those that began during this pass.
    if (!kept.empty()) {
        // With A and C still pending and D begun during the pass, the queue becomes A, C, D, which
        // preserves the order in which waits began.
        kept.insert(kept.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
        queue.swap(kept);
    }
}

// Cuts a compiler-made signature down to the qualified function name: "engine::Task<>
// Battle::Animation::PlayTurnAnim(MatchResult)" loses its return type, then everything from the
// first parenthesis outside <>, leaving "Battle::Animation::PlayTurnAnim".
std::string ShortName(const char* signature) {
    std::string_view sig(signature);
    if (auto with = sig.find(" [with"); with != std::string_view::npos) sig = sig.substr(0, with);
    // Skip the return type: the first space outside <> and ().
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < sig.size(); ++i) {
        char ch = sig[i];
        if (ch == '<' || ch == '(') ++depth;
        else if (ch == '>' || ch == ')') --depth;
        else if (ch == ' ' && depth == 0) {
            start = i + 1;
            break;
        }
    }
    sig = sig.substr(start);
    // Looked up before the cut below, which can remove the lambda part from the text.
    bool lambda = sig.find("<lambda") != std::string_view::npos;
    depth = 0;
    for (size_t i = 0; i < sig.size(); ++i) {
        char ch = sig[i];
        if (ch == '<') ++depth;
        else if (ch == '>') --depth;
        else if (ch == '(' && depth == 0) {
            sig = sig.substr(0, i);
            break;
        }
    }
    std::string out(sig);
    if (lambda) out += " (lambda)";
    return out;
}

}  // namespace

// Ids start at 1, which leaves 0 free to mean "no parent" in parentId.
TaskCore::TaskCore() : id(++S().nextId) {}

void TaskCore::Release() noexcept {
    if (--refs_ != 0) return;
    // Cancellation is not reported, only an unobserved failure. Building the message may throw,
    // and this function is noexcept, hence the catch-all around the log call.
    if (status == TaskStatus::Faulted && !observed) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        try {
            Log::Error("[Task] " + DisplayName() + " failed and nobody awaited it: " + what);
        } catch (...) {
        }
    }
    delete this;
}

std::string TaskCore::DisplayName() const {
    if (!customName.empty()) return customName;
    if (!name) return "task";
    return ShortName(name);
}

void* AllocateFrame(std::size_t size, const char* name) {
    // Parked for InitFrame, which the promise constructor calls once the frame has its memory.
    S().pendingName = name;
    return ::operator new(size);
}

void FreeFrame(void* p, std::size_t size) noexcept {
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size);
#else
    // clang leaves sized deallocation off unless asked.
    (void)size;
    ::operator delete(p);
#endif
}

void InitFrame(TaskCore* core, const ObjectId* parameterOwners, std::size_t count) {
    auto& s = S();
    core->name = s.pendingName;
    s.pendingName = nullptr;
    TaskCore* parent = s.current;
    core->parentId = parent ? parent->id : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!parameterOwners[i].IsNull() && !Contains(core->owners, parameterOwners[i])) {
            core->owners.push_back(parameterOwners[i]);
        }
    }
    // Owners come from the first source that applies: the coroutine's Object parameters, then an
    // active TaskOwnerScope, then the running task. The parent's token is inherited in the last
    // case, and in the first only if the parent shares the front owner; a scope cuts the token
    // off.
    bool sameWork;
    if (!core->owners.empty()) {
        // A task of the same object as the running one continues its work (shares its token).
        sameWork = parent && Contains(parent->owners, core->owners.front());
    } else if (s.hasScope) {
        if (!s.scopeOwner.IsNull()) core->owners.push_back(s.scopeOwner);
        sameWork = false;
    } else {
        if (parent) core->owners = parent->owners;
        sameWork = true;
    }
    if (parent && sameWork) core->token = parent->token;
    core->liveIndex = s.live.size();
    s.live.push_back(core);
}

void OnStart(TaskCore* core) {
    auto& s = S();
    // Starts nest: if A creates B, B becomes current, and B's first wait or end makes A current
    // again.
    core->prevCurrent = s.current;
    s.current = core;
    core->running = true;
}

void OnSuspend(TaskCore* core) {
    core->running = false;
    core->suspended = true;
    S().current = core->prevCurrent;
    // Must come last: running is already false, so KillFrame destroys the frame now instead of
    // postponing again, and nothing in the frame may be touched afterwards.
    if (core->killRequested) KillFrame(core);
}

void OnFinalSuspend(TaskCore* core, std::coroutine_handle<> frame) noexcept {
    // Destroying the frame may drop the promise's reference, while the core is still needed to
    // wake the awaiters.
    RefPtr<TaskCore> keep(core);
    auto& s = S();
    s.current = core->prevCurrent;
    core->running = false;
    // StoreException may already have set Faulted or Canceled; only a body that ended normally is
    // still Running here.
    if (core->status == TaskStatus::Running) core->status = TaskStatus::Succeeded;
    core->handle = {};
    core->awaitee.Reset();
    Unlive(core);
    frame.destroy();
    WakeAll(core);
}

void StoreException(TaskCore* core, std::exception_ptr e) noexcept {
    // Rethrowing is how the type is found: a TaskCanceled that escapes the body makes the task
    // Canceled, anything else Faulted.
    try {
        std::rethrow_exception(e);
    } catch (const TaskCanceled&) {
        core->status = TaskStatus::Canceled;
    } catch (...) {
        core->status = TaskStatus::Faulted;
    }
    core->exception = std::move(e);
}

void EnqueueWait(TaskCore* core, FrameWait&& wait) {
    // Reads the same clock that IsDue will compare with. A 0.5 s delay begun at 2.0 is due at 2.5.
    double now = wait.kind == WaitKind::DelayRealtime ? Time::UnscaledTime() : Time::TimeSinceStart();
    TimedWait w{{RefPtr<TaskCore>(core), core->serial}, wait.kind,           Time::FrameCount(),
                now + wait.seconds,                      std::move(wait.condition), wait.until,
                std::move(wait.token)};
    (wait.kind == WaitKind::EndOfFrame ? S().endOfFrame : S().update).push_back(std::move(w));
}

// Leaves status as the caller set it, so it must be final before the awaiters run.
void Finish(TaskCore* core) { WakeAll(core); }

void ThrowIfPending(TaskCore* core) {
    if (core->pendingException) {
        std::exception_ptr e = std::move(core->pendingException);
        // Cleared before throwing, so that a task which catches the exception does not get it
        // again at its next await.
        core->pendingException = nullptr;
        std::rethrow_exception(e);
    }
}

void RethrowFailure(TaskCore* target) {
    // Keeps Release from logging the failure as unnoticed.
    target->observed = true;
    if (target->exception) std::rethrow_exception(target->exception);
    throw TaskCanceled{};
}

void BindOwner(TaskCore* core, ObjectId owner) {
    if (core->IsDone() || owner.IsNull()) return;
    if (!Contains(core->owners, owner)) core->owners.push_back(owner);
    // Passes down the chain of awaited helpers and stops at the first task that this one did not
    // create.
    if (core->awaitee && core->awaitee->parentId == core->id) BindOwner(core->awaitee.Get(), owner);
}

void BindToken(TaskCore* core, const CancellationToken& token) {
    if (core->IsDone()) return;
    // Replaces the old token instead of combining the two, then follows the same chain as
    // BindOwner.
    core->token = token;
    if (core->awaitee && core->awaitee->parentId == core->id) BindToken(core->awaitee.Get(), token);
}

TaskCore* CurrentTask() { return S().current; }

}  // namespace detail

// ---- public entry points ----

void TaskScheduler::ResumeUpdate() { detail::RunPass(detail::S().update); }

void TaskScheduler::ResumeEndOfFrame() { detail::RunPass(detail::S().endOfFrame); }

void TaskScheduler::ResumeReady() { detail::DrainReady(); }

void TaskScheduler::CancelOwner(ObjectId owner) {
    auto& s = detail::S();
    // Collected first because KillFrame changes live while it works. The references keep later
    // entries valid if an earlier kill releases them.
    std::vector<detail::RefPtr<detail::TaskCore>> doomed;
    for (detail::TaskCore* c : s.live) {
        if (detail::Contains(c->owners, owner)) doomed.emplace_back(c);
    }
    for (auto& c : doomed) detail::KillFrame(c.Get());
}

double TaskScheduler::SecondsUntilDue() {
    auto& s = detail::S();
    if (!s.ready.empty() || !s.endOfFrame.empty()) return 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (const detail::TimedWait& w : s.update) {
        switch (w.kind) {
            case detail::WaitKind::Delay: {
                float scale = Time::TimeScale();
                // Converts scaled time to real time: 3 s left at scale 2 gives 1.5. Overdue waits
                // count as 0, and at scale 0 a delay adds nothing, so the result can stay
                // infinite.
                if (scale > 0.f) best = std::min(best, std::max(0.0, (w.due - Time::TimeSinceStart()) / scale));
                break;
            }
            case detail::WaitKind::DelayRealtime:
                best = std::min(best, std::max(0.0, w.due - Time::UnscaledTime()));
                break;
            default: return 0.0;
        }
    }
    return best;
}

size_t TaskScheduler::PendingCount() {
    size_t n = 0;
    for (detail::TaskCore* c : detail::S().live) n += c->suspended ? 1 : 0;
    return n;
}

void TaskScheduler::Clear() {
    auto& s = detail::S();
    // Destructors of killed frames may start new tasks, so the sweep repeats, with a limit of 8
    // rounds. Clearing ready each round keeps the awaiters just woken from being resumed.
    for (int round = 0; round < 8 && !s.live.empty(); ++round) {
        std::vector<detail::RefPtr<detail::TaskCore>> all;
        for (detail::TaskCore* c : s.live) all.emplace_back(c);
        for (auto& c : all) detail::KillFrame(c.Get());
        s.ready.clear();
    }
    s.update.clear();
    s.endOfFrame.clear();
    s.ready.clear();
}

TaskOwnerScope::TaskOwnerScope(ObjectId owner)
    : previous_(detail::S().scopeOwner), hadPrevious_(detail::S().hasScope) {
    detail::S().hasScope = true;
    detail::S().scopeOwner = owner;
}

TaskOwnerScope::~TaskOwnerScope() {
    // Restores what the constructor saved, so nested scopes must end in reverse order.
    detail::S().hasScope = hadPrevious_;
    detail::S().scopeOwner = previous_;
}

// ---- routines and combinators ----

RoutineHandle StartRoutine(ObjectId owner, Task<> task) {
    // A task that already finished during its eager start has nothing left to bind or stop.
    // Otherwise owner is added to the owners it already has.
    if (task.IsValid() && !task.IsDone()) {
        task.Core()->isRoutine = true;
        task.Core()->routineOwner = owner;
        task.BindOwner(owner);
    }
    return RoutineHandle(std::move(task));
}

void StopRoutine(const RoutineHandle& routine) {
    const Task<>& task = routine.GetTask();
    if (task.IsValid()) detail::KillFrame(task.Core().Get());
}

void StopAllRoutines(ObjectId owner) {
    auto& s = detail::S();
    std::vector<detail::RefPtr<detail::TaskCore>> doomed;
    for (detail::TaskCore* c : s.live) {
        // Matches the owner given to StartRoutine, not the owners list, so other tasks of the same
        // object are left alone.
        if (c->isRoutine && c->routineOwner == owner) doomed.emplace_back(c);
    }
    for (auto& c : doomed) detail::KillFrame(c.Get());
}

// The tasks are already under way, so awaiting them in turn takes about as long as the slowest.
// One failure does not cut the others short; the first failure in list order is rethrown at the
// end and outranks cancellation. An empty list completes at once.
Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr failure;
    bool canceled = false;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (const TaskCanceled&) {
            canceled = true;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    if (canceled) throw TaskCanceled{};
}

}  // namespace engine
