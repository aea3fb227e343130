#pragma once
// A floating score label: pops in, stays, then fades to clear black while it rises, and
// goes back to its pool.

#include <string>

#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/task/task.h"
#include <functional>

namespace Battle {

class ScoresText final : public engine::Component {
public:
    void Show(const std::string& str, engine::Vec3 pos);
    // How long the whole show lasts, from the pop-in to the return to the pool.
    float TotalSeconds() const { return scaleDuration + lifetime + dimDuration + 0.1f; }

    // Draws the label; the template binds it to its text component. The shown text and
    // colour are kept here too.
    std::function<void(const std::string& text, engine::Color color)> text;
    float lifetime = 0.5f;
    float scaleDuration = 0.2f;
    float dimDuration = 0.3f;
    float moveUpValue = 0.5f;

    std::string shownText;
    engine::Color color = engine::Color::White();

private:
    engine::Task<> ShowRoutine(engine::Vec3 pos);
    void ApplyColor(engine::Color c);
    uint32_t serial_ = 0;
};

}  // namespace Battle
