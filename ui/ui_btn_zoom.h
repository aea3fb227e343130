#pragma once
// Shrinks a button while it is held and lets it spring back on release.

#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace Common {

class UIBtnZoom final : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // Each displayed frame advances the change by this much, whatever the frame took.
    static constexpr float kFixedStep = 0.02f;

    float downScale = 0.9f;  // absolute, not relative to originalScale
    float downDuration = 0.15f;
    float upDuration = 0.15f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    engine::Vec3 OriginalScale() const { return originalScale; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    engine::Button* Btn();
    bool ButtonInteractable();
    void StartScale(float from, float to, float duration);
    engine::Task<> ScaleRoutine(float from, float to, float duration);

    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::Button> btn;
    bool looked = false;
    engine::Vec3 originalScale{1.f, 1.f, 1.f};
    engine::RoutineHandle scaling;
};

}  // namespace Common
