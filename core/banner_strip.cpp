/*
 * Shifts UI nodes up or down so that they stay clear of the banner strips at the screen's bottom
 * and top. Apply works from the place a node would have without its own shift, so it can run again
 * without drifting. Edge nodes avoid the strip alone and are listed in Edges(); other nodes also
 * clear the listed ones, through BottomInset.
 */
#include "core/banner_strip.h"

#include <algorithm>
#include <vector>

#include "core/services.h"
#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Common {

namespace {

// The live edge banners; pruned as they go.
std::vector<engine::Ref<KeepClearOfBanner>>& Edges() {
    static std::vector<engine::Ref<KeepClearOfBanner>> edges;
    return edges;
}

}  // namespace

void KeepClearOfBanner::Awake() { Apply(); }

bool KeepClearOfBanner::RestEdges(float& bottom, float& top, float& parentH) const {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    engine::RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    if (!parent) return false;
    // From the anchors, not from the drawn rectangle, so a pop-in's scale does not move
    // the answer.
    parentH = parent->Rect().height;
    // Takes out the shift already applied, leaving the rest position.
    const engine::Vec2 pos = rect->AnchoredPosition() - engine::Vec2{0.f, applied_};
    const engine::Rect local = rect->Rect();
    const float lo = rect->AnchorMin().y, hi = rect->AnchorMax().y;
    // With both anchors at 0, y 100 and a centred pivot, a node 120 high has its pivot at 100, its
    // bottom at 40 and its top at 160.
    const float pivotY = parentH * (lo + (hi - lo) * rect->Pivot().y) + pos.y;
    bottom = pivotY + local.y;
    top = pivotY + local.YMax();
    return true;
}

float KeepClearOfBanner::BottomInset() {
    float inset = Services::Get<IBannerStrip>().Bottom();
    auto& edges = Edges();
    std::erase_if(edges, [](const engine::Ref<KeepClearOfBanner>& e) { return !e.Live(); });
    for (const auto& ref : edges) {
        const KeepClearOfBanner* e = ref.Get();
        float bottom = 0.f, top = 0.f, parentH = 0.f;
        if (!e || !e->GetGameObject().IsActiveInHierarchy() || !e->RestEdges(bottom, top, parentH)) continue;
        // The rest top leaves out the shift, so it is added back: 160 lifted by 90 counts as 250.
        inset = std::max(inset, top + e->applied_);
    }
    return inset;
}

void KeepClearOfBanner::Apply() {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    float wanted = 0.f;
    float bottom = 0.f, top = 0.f, parentH = 0.f;
    if (RestEdges(bottom, top, parentH)) {
        const IBannerStrip& strip = Services::Get<IBannerStrip>();
        // An edge node must not use BottomInset, which counts the node itself and would make it
        // climb over its own top.
        const float b = edge ? strip.Bottom() : BottomInset();
        // A tall pop-up lifts no further than its top can go: its close button stays on
        // screen even where its foot cannot clear everything.
        if (b > 0.f) wanted = std::min(std::max(0.f, b - bottom), std::max(0.f, parentH - top));
        if (const float t = strip.Top(); t > 0.f) wanted = -std::max(0.f, top - (parentH - t));
    }
    if (wanted == applied_) return;
    // Adds only the difference, so going from a shift of 90 to 130 moves the node by 40.
    rect->SetAnchoredPosition(rect->AnchoredPosition() + engine::Vec2{0.f, wanted - applied_});
    applied_ = wanted;
}

KeepClearOfBanner* KeepClear(engine::GameObject* node, bool edge) {
    if (!node || !node->GetComponent<engine::RectTransform>()) return nullptr;
    KeepClearOfBanner* keep = node->GetComponent<KeepClearOfBanner>();
    if (!keep) keep = &node->AddComponent<KeepClearOfBanner>();
    // Listed once however often this is called; a later call with edge false does not undo it.
    if (edge && !keep->edge) {
        keep->edge = true;
        Edges().emplace_back(keep);
    }
    return keep;
}

}  // namespace Common
