#pragma once
// Cancellation for tasks that a newer one supersedes.
//
// A CancellationTokenSource hands out tokens; Cancel() flags them all. A task sees the flag
// at its waits: an await that carries the token (Delay(ms, token), NextFrame(token), ...) or
// any await of a task bound to it (Task::WithCancellation, Spawn(owner, task, token))
// throws engine::TaskCanceled, at once when the token is already canceled, else at the
// next scheduler pass. An uncaught TaskCanceled ends the task quietly (status Canceled,
// nothing logged) and an awaiter of that task gets TaskCanceled in turn, so a whole chain
// unwinds and may clean up in catch blocks or destructors on the way. A task created while
// a bound task runs inherits its token when it has no owner of its own or the same owner
// (the helpers of a superseded routine stop with it).
//
//     cts_.Renew();                                   // cancels the previous run
//     Spawn(*this, ShowTips()).WithCancellation(cts_.Token());

#include <exception>
#include <memory>

namespace engine {

// Thrown from an await whose task was canceled. Catch it only to clean up, then rethrow.
class TaskCanceled : public std::exception {
public:
    const char* what() const noexcept override { return "task canceled"; }
};

namespace detail {
struct CancelState {
    bool canceled = false;
};
}  // namespace detail

// A view of one cancellation flag. Default-constructed: never canceled.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return state_ && state_->canceled; }
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw TaskCanceled{};
    }
    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::CancelState> state_;
};

// Owns one flag at a time. Destroying the source does not cancel its tokens (the task
// owner does that: a task dies with its owner anyway).
class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;
    CancellationTokenSource(CancellationTokenSource&&) = default;
    CancellationTokenSource& operator=(CancellationTokenSource&&) = default;

    CancellationToken Token() const { return CancellationToken(state_); }
    void Cancel() { state_->canceled = true; }
    bool IsCancellationRequested() const { return state_->canceled; }
    // Cancels the current flag and starts a fresh one; returns the fresh token.
    CancellationToken Renew() {
        Cancel();
        state_ = std::make_shared<detail::CancelState>();
        return Token();
    }

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace engine
