/*
 * Counts a label down once a second and calls back at the end. Each start replaces both callbacks
 * and spawns a Countdown that takes a new sign; an older one sees the changed sign when its wait
 * ends and stops.
 */
#include "ui/ui_countdown.h"

#include "engine/object/game_object.h"

namespace UI {

void UICountdown::Awake() { text = GetComponent<engine::Text>(); }

void UICountdown::StartCountdown(int seconds, std::function<std::string(int)> oneSecondPass,
                                 std::function<void(int)> completeCallback) {
    onOneSecondPass = std::move(oneSecondPass);
    onCountdownComplete = std::move(completeCallback);
    engine::Spawn(*this, Countdown(seconds));
}

void UICountdown::StartCountdown(engine::DateTime startTime, engine::DateTime endTime,
                                 std::function<std::string(int)> oneSecondPass,
                                 std::function<void(int)> completeCallback) {
    // Integer division cuts toward zero, so 2.9 seconds give 2; spans beyond the int range are
    // held at its limits.
    const int64_t whole = (endTime - startTime).Ticks() / engine::TimeSpan::kTicksPerSecond;
    const int seconds = whole > INT32_MAX ? INT32_MAX : whole < INT32_MIN ? INT32_MIN : static_cast<int>(whole);
    StartCountdown(seconds, std::move(oneSecondPass), std::move(completeCallback));
}

// Does not stop a running countdown: it goes on with plain numbers and ends without a completion
// call.
void UICountdown::Clear() {
    onCountdownComplete = nullptr;
    onOneSecondPass = nullptr;
}

engine::Task<> UICountdown::Countdown(int seconds) {
    const int mine = ++sign;
    while (true) {
        // A superseded countdown ends before anything else, so it never fires the newer
        // countdown's completion early.
        if (sign != mine) co_return;
        if (seconds <= 0) {
            // Starting at 3 shows 3, 2, 1 and completes with 0; a negative start completes at once
            // with that value.
            if (onCountdownComplete) onCountdownComplete(seconds);
            co_return;
        }
        if (engine::Text* label = text.Get()) {
            label->SetText(onOneSecondPass ? onOneSecondPass(seconds) : std::to_string(seconds));
        }
        co_await engine::Delay(1000);
        --seconds;
    }
}

}  // namespace UI
