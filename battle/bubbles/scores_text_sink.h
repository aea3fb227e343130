#pragma once
// Where a bubble shows its points when it goes. The battle's score-text pool derives from
// this and makes itself current; without a live current sink no text is shown (no battle).

#include <string>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

namespace Battle {

class ScoresTextSink : public engine::Component {
public:
    // Shows the text at a world position. Called from a bubble's destroy step, so it must
    // not destroy that bubble's objects; it may create its own.
    virtual void Play(const std::string& text, engine::Vec3 position) = 0;

    static ScoresTextSink* Current() {
        ScoresTextSink* sink = CurrentSlot().Get();
        return sink && !sink->IsMarkedForDestroy() ? sink : nullptr;
    }
    static void SetCurrent(ScoresTextSink* sink) { CurrentSlot() = sink; }

private:
    static engine::Ref<ScoresTextSink>& CurrentSlot() {
        static engine::Ref<ScoresTextSink> current;
        return current;
    }
};

}  // namespace Battle
