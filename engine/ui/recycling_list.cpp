/*
 * Maps the scroll position to a window of indices and keeps live objects just for that window.
 * InitListView and SetListItemCount size the per-index arrays, then UpdateVisibleItems recycles
 * what left the window, asks the callback for what is missing, measures the new items and places
 * the shown ones. sizes_ and offsets_ run parallel by index, and offsets_ must be recomputed after
 * a size changes and before items are placed. Until InitListView has run, UpdateVisibleItems
 * returns at once.
 */
#include "engine/ui/recycling_list.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

void RecyclingList::AddItemTemplate(std::string name, ItemFactory factory) {
    templates_[std::move(name)] = std::move(factory);
}

void RecyclingList::InitListView(int itemCount, GetItem getItem) {
    getItem_ = std::move(getItem);
    // Set before the count, because SetListItemCount ends in UpdateVisibleItems, which does
    // nothing while this is false.
    initialised_ = true;
    PrepareContent();
    SetListItemCount(itemCount, true);
}

void RecyclingList::InitListView(int itemCount, std::string templateName, Fill fill) {
    InitListView(itemCount, [name = std::move(templateName), fill = std::move(fill)](RecyclingList& list, int index) {
        RecyclingListItem* item = list.NewListItem(name);
        if (item && fill) fill(item->GetGameObject(), index);
        return item;
    });
}

ScrollRect* RecyclingList::Scroll() const { return GetComponent<ScrollRect>(); }

RectTransform* RecyclingList::ContentRect() const {
    ScrollRect* scroll = Scroll();
    return scroll ? scroll->Content() : nullptr;
}

bool RecyclingList::IsVertical() const {
    ScrollRect* scroll = Scroll();
    // Vertical wins when both axes or neither are enabled; the list is horizontal just when that
    // is the sole enabled axis.
    return !scroll || scroll->Vertical() || !scroll->Horizontal();
}

float RecyclingList::ViewLength() const {
    ScrollRect* scroll = Scroll();
    RectTransform* view = scroll ? scroll->Viewport() : nullptr;
    if (!view) return 0.f;
    return IsVertical() ? view->Size().y : view->Size().x;
}

float RecyclingList::ScrollOffset() const {
    RectTransform* content = ContentRect();
    if (!content) return 0.f;
    Vec2 p = content->AnchoredPosition();
    // The content hangs from its top or left edge and y points up, so scrolling on raises y but
    // lowers x: a content x of -250 is an offset of 250.
    return IsVertical() ? p.y : -p.x;
}

void RecyclingList::SetScrollOffset(float offset) {
    RectTransform* content = ContentRect();
    if (!content) return;
    Vec2 p = content->AnchoredPosition();
    if (IsVertical()) p.y = offset;
    else p.x = -offset;
    content->SetAnchoredPosition(p);
}

void RecyclingList::PrepareContent() {
    // The content hangs from the leading edge and spans the view across.
    RectTransform* content = ContentRect();
    if (!content) return;
    Vec2 position = content->AnchoredPosition();
    Vec2 size = content->SizeDelta();
    // Along the scrolling axis the anchors coincide, so sizeDelta there is the full length; across
    // it they span 0 to 1, so a zero sizeDelta matches the parent's size.
    if (IsVertical()) {
        content->SetAnchors({0.f, 1.f}, {1.f, 1.f});
        content->SetPivot({0.5f, 1.f});
        content->SetSizeDelta({0.f, size.y});
        content->SetAnchoredPosition({0.f, position.y});
    } else {
        content->SetAnchors({0.f, 0.f}, {0.f, 1.f});
        content->SetPivot({0.f, 0.5f});
        content->SetSizeDelta({size.x, 0.f});
        content->SetAnchoredPosition({position.x, 0.f});
    }
}

void RecyclingList::Start() {
    if (initialised_) UpdateVisibleItems();
}

RecyclingListItem* RecyclingList::NewListItem(std::string_view templateName) {
    RectTransform* content = ContentRect();
    if (!content) {
        Log::Error("[RecyclingList] no scroll content on " + GetGameObject().Name());
        return nullptr;
    }
    std::string name(templateName);
    auto& pool = pool_[name];
    while (!pool.empty()) {
        Ref<RecyclingListItem> ref = pool.back();
        pool.pop_back();
        // A pooled item may have been destroyed meanwhile; such entries are dropped and the next
        // one is tried.
        if (RecyclingListItem* item = ref.Get(); item && !item->IsMarkedForDestroy()) {
            item->GetGameObject().SetActive(true);
            return item;
        }
    }
    GameObject* object = nullptr;
    if (auto it = templates_.find(name); it != templates_.end()) {
        object = &it->second(content->GetGameObject());
    } else {
        object = Templates::Instantiate(name, &content->GetGameObject());
    }
    if (!object) {
        Log::Error("[RecyclingList] unknown item template: " + name);
        return nullptr;
    }
    RecyclingListItem* item = object->GetComponent<RecyclingListItem>();
    if (!item) item = &object->AddComponent<RecyclingListItem>();
    item->templateName_ = name;
    EnsureRect(*object);
    return item;
}

void RecyclingList::SetListItemCount(int count, bool resetPosition) {
    itemCount_ = std::max(0, count);
    // -1 marks a size as unmeasured, so the offsets below are estimates from defaultSize_ until
    // items come into view.
    sizes_.assign(static_cast<size_t>(itemCount_), -1.f);
    RecycleAll();
    RecomputeOffsets();
    if (resetPosition) SetScrollOffset(0.f);
    if (ScrollRect* scroll = Scroll(); scroll && resetPosition) scroll->StopMovement();
    UpdateVisibleItems();
}

void RecyclingList::RefreshAllShownItem() {
    RecycleAll();
    UpdateVisibleItems();
}

void RecyclingList::RefreshItemByIndex(int index) {
    if (!shown_.count(index)) return;
    Recycle(index);
    UpdateVisibleItems();
}

void RecyclingList::MovePanelToItemIndex(int index, float offset) {
    if (itemCount_ == 0) return;
    index = std::clamp(index, 0, itemCount_ - 1);
    float maxOffset = std::max(0.f, total_ - ViewLength());
    // With the item at 1000 and offset 20 the list scrolls to 980, unless that passes the end.
    // Edges beyond unmeasured items are estimates, so the landing point is too.
    SetScrollOffset(std::clamp(offsets_[static_cast<size_t>(index)] - offset, 0.f, maxOffset));
    if (ScrollRect* scroll = Scroll()) scroll->StopMovement();
    UpdateVisibleItems();
}

RecyclingListItem* RecyclingList::GetShownItemByIndex(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.Get();
}

void RecyclingList::RecomputeOffsets() {
    offsets_.resize(sizes_.size());
    float at = padStart_;
    for (size_t i = 0; i < sizes_.size(); ++i) {
        offsets_[i] = at;
        // Spacing goes between items but not after the last. Three unmeasured items of 100 with
        // spacing 10 and padding 5 at both ends start at 5, 115 and 225, for a total of 330.
        at += (sizes_[i] >= 0.f ? sizes_[i] : defaultSize_) + (i + 1 < sizes_.size() ? spacing_ : 0.f);
    }
    total_ = at + padEnd_;
    if (RectTransform* content = ContentRect()) {
        content->SetSizeWithCurrentAnchors(IsVertical() ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal,
                                           total_);
    }
}

// The index is taken by value because RecycleAll passes a key of the map entry erased here. An
// item that is gone or being destroyed is forgotten instead of pooled.
void RecyclingList::Recycle(int index) {
    auto it = shown_.find(index);
    if (it == shown_.end()) return;
    if (RecyclingListItem* item = it->second.Get(); item && !item->IsMarkedForDestroy()) {
        item->GetGameObject().SetActive(false);
        item->index_ = -1;
        pool_[item->templateName_].push_back(it->second);
    }
    shown_.erase(it);
}

void RecyclingList::RecycleAll() {
    while (!shown_.empty()) Recycle(shown_.begin()->first);
}

void RecyclingList::PlaceItem(RecyclingListItem& item, int index) {
    RectTransform& rt = EnsureRect(item.GetGameObject());
    float size = sizes_[static_cast<size_t>(index)];
    if (IsVertical()) {
        rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, offsets_[static_cast<size_t>(index)], size);
    } else {
        rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, offsets_[static_cast<size_t>(index)], size);
    }
}

void RecyclingList::UpdateVisibleItems() {
    // updating_ stops a callback that refreshes the list from starting this layout again half-way
    // through.
    if (!initialised_ || updating_ || !ContentRect()) return;
    updating_ = true;
    // Measuring new items can shift the ones after them; a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        float from = ScrollOffset();
        float to = from + ViewLength();
        int first = 0, last = -1;
        if (itemCount_ > 0) {
            auto begin = offsets_.begin();
            // The last item starting at or before `from`, then on while items start before `to`.
            first = static_cast<int>(std::upper_bound(begin, offsets_.end(), from) - begin) - 1;
            // Offsets 0, 100, 200, 300 with a view from 150 to 350 give first 1 and last 3. Pulled
            // back before the first item, the search yields -1, which the clamp turns into 0.
            first = std::clamp(first, 0, itemCount_ - 1);
            last = first;
            while (last + 1 < itemCount_ && offsets_[static_cast<size_t>(last + 1)] < to) ++last;
        }
        // Collected first, since Recycle erases from the map being walked.
        std::vector<int> gone;
        for (auto& [index, ref] : shown_) {
            if (index < first || index > last || !ref.Live()) gone.push_back(index);
        }
        for (int index : gone) Recycle(index);

        bool resized = false;
        for (int i = first; i <= last; ++i) {
            RecyclingListItem* item = GetShownItemByIndex(i);
            if (!item) {
                item = getItem_ ? getItem_(*this, i) : nullptr;
                // A null leaves the slot empty, and the callback is asked again on later updates
                // while the index is in view.
                if (!item) continue;
                item->index_ = i;
                shown_[i] = Ref<RecyclingListItem>(item);
                RectTransform& rt = EnsureRect(item->GetGameObject());
                float measured = IsVertical() ? rt.Size().y : rt.Size().x;
                // The first item measured replaces the default size for the unmeasured ones.
                if (!measuredDefault_) {
                    defaultSize_ = measured;
                    measuredDefault_ = true;
                }
                float& known = sizes_[static_cast<size_t>(i)];
                // A first measurement counts as a change even if it equals the default, since the
                // stored value was -1.
                if (known != measured) {
                    known = measured;
                    resized = true;
                }
            }
        }
        if (resized) RecomputeOffsets();
        for (auto& [index, ref] : shown_) {
            if (RecyclingListItem* item = ref.Get()) PlaceItem(*item, index);
        }
        // With no size changed, the window worked out in this pass still holds.
        if (!resized) break;
    }
    updating_ = false;
}

}  // namespace engine
