#pragma once
// Makes an image breathe: its alpha eases between 1 and 0.5 for as long as it is shown.

#include "engine/object/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace UI {

class BreathingEffect final : public engine::Component {
public:
    engine::Ref<engine::ui::Image> image;

    const engine::Sequence& BreathingSequence() const { return breathingSequence; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ImageShown() const;

    engine::Sequence breathingSequence;
    bool built = false;
};

}  // namespace UI
