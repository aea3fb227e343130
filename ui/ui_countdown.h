#pragma once
// A label that counts whole seconds down. Only the newest countdown on a label runs; an
// older one stops silently at its next tick.

#include <functional>
#include <string>

#include "engine/base/date_time.h"
#include "engine/object/component.h"
#include "engine/task/task.h"
#include "engine/ui/text.h"

namespace UI {

class UICountdown final : public engine::Component {
public:
    std::function<void(int)> onCountdownComplete;
    std::function<std::string(int)> onOneSecondPass;

    void StartCountdown(int seconds, std::function<std::string(int)> oneSecondPass,
                        std::function<void(int)> completeCallback);
    // Whole seconds from startTime to endTime, fractions cut off.
    void StartCountdown(engine::DateTime startTime, engine::DateTime endTime,
                        std::function<std::string(int)> oneSecondPass, std::function<void(int)> completeCallback);
    void Clear();

    int Sign() const { return sign; }

protected:
    void Awake() override;
    void OnDestroy() override { Clear(); }

private:
    engine::Task<> Countdown(int seconds);

    engine::Ref<engine::Text> text;
    int sign = 0;
};

}  // namespace UI
