/*
 * Rebuilds a view's object tree by recursion: each call makes one object, copies its transform and
 * any image or text settings, then does the same for the children. Other component types are not
 * carried over, and later changes to the view don't reach the copy.
 */
#include "ui/view_copy.h"

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace UI {

// The parent must lie outside the view's own tree, or the child loop would reach the new copy and
// recurse without end.
engine::GameObject& CopyView(const engine::GameObject& view, engine::GameObject* parent) {
    engine::GameObject& copy = engine::GameObject::Create(view.Name(), parent);
    // Uses the object's own flag, so a child hidden by itself stays hidden in the copy.
    copy.SetActive(view.IsActiveSelf());
    const engine::Transform& from = view.GetTransform();
    if (const auto* rect = view.GetComponent<engine::RectTransform>()) {
        engine::RectTransform& to = engine::EnsureRect(copy);
        to.SetAnchors(rect->AnchorMin(), rect->AnchorMax());
        to.SetPivot(rect->Pivot());
        to.SetSizeDelta(rect->SizeDelta());
        to.SetAnchoredPosition(rect->AnchoredPosition());
    } else {
        copy.GetTransform().SetLocalPosition(from.LocalPosition());
    }
    // Local values are copied unchanged, so under a differently placed or scaled parent the copy
    // appears elsewhere until the caller moves it.
    copy.GetTransform().SetLocalScale(from.LocalScale());
    copy.GetTransform().SetLocalEulerZ(from.LocalEulerZ());
    if (const auto* image = view.GetComponent<engine::ui::Image>()) {
        auto& to = copy.AddComponent<engine::ui::Image>();
        to.SetSprite(image->Sprite());
        to.SetColor(image->GetColor());
        to.SetType(image->GetType());
        to.SetFillAmount(image->FillAmount());
        to.SetPreserveAspect(image->PreserveAspect());
        to.SetRaycastTarget(false);
    }
    if (const auto* text = view.GetComponent<engine::Text>()) {
        auto& to = copy.AddComponent<engine::Text>();
        to.SetText(text->GetText());
        to.SetFontSize(text->FontSize());
        to.SetFontStyle(text->GetFontStyle());
        to.SetAlignment(text->Alignment());
        to.SetColor(text->GetColor());
        to.SetHorizontalOverflow(text->HorizontalOverflow());
        to.SetRaycastTarget(false);
    }
    for (int i = 0; i < from.ChildCount(); ++i) CopyView(from.GetChild(i).GetGameObject(), &copy);
    return copy;
}

}  // namespace UI
