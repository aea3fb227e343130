#include "core/banner_strip.h"

#include <algorithm>

#include "core/services.h"
#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Common {

void KeepClearOfBanner::Awake() { Apply(); }

void KeepClearOfBanner::Apply() {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    engine::RectTransform* parent = rect->ParentRect();
    const IBannerStrip& strip = Services::Get<IBannerStrip>();
    float wanted = 0.f;
    if (parent) {
        // The resting edges in the parent's units, from the anchors, not from the drawn
        // rectangle, so a pop-in's scale does not move the answer.
        const float parentH = parent->Rect().height;
        const engine::Vec2 pos = rect->AnchoredPosition() - engine::Vec2{0.f, applied_};
        const engine::Rect local = rect->Rect();
        const float lo = rect->AnchorMin().y, hi = rect->AnchorMax().y;
        const float pivotY = parentH * (lo + (hi - lo) * rect->Pivot().y) + pos.y;
        const float bottom = pivotY + local.y;
        const float top = pivotY + local.YMax();
        if (const float b = strip.Bottom(); b > 0.f) wanted = std::max(0.f, b - bottom);
        if (const float t = strip.Top(); t > 0.f) wanted = -std::max(0.f, top - (parentH - t));
    }
    if (wanted == applied_) return;
    rect->SetAnchoredPosition(rect->AnchoredPosition() + engine::Vec2{0.f, wanted - applied_});
    applied_ = wanted;
}

KeepClearOfBanner* KeepClear(engine::GameObject* node) {
    if (!node || !node->GetComponent<engine::RectTransform>()) return nullptr;
    if (auto* existing = node->GetComponent<KeepClearOfBanner>()) return existing;
    return &node->AddComponent<KeepClearOfBanner>();
}

}  // namespace Common
