#pragma once
// A timed full-screen touch blocker: each Show makes its own mask, which destroys itself
// after the given time.

#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Battle {

class MaskPanel final : public engine::Component {
public:
    static constexpr const char* kTemplate = "UI/MaskPanel";
    static void RegisterTemplate();
    // The mask made, or null when the template is missing.
    static MaskPanel* Show(float duration, engine::GameObject* parent);
    void Init();
};

}  // namespace Battle
