#pragma once
// A scroll view for long lists that keeps only the visible items alive.
//
// Sits on the object of a ScrollRect (vertical: items from the top down; horizontal:
// from the left). For each index coming into view it asks the get-item callback, which
// takes an item from NewListItem(template) and fills it; items leaving the view go back
// to a pool, inactive, for reuse. Item sizes along the scrolling axis are read after the
// fill, so items may differ in size.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/object/component.h"

namespace engine {

class GameObject;
class RectTransform;
class ScrollRect;
class RecyclingList;

// Marks an item of a RecyclingList.
class RecyclingListItem final : public Component {
public:
    int ItemIndex() const { return index_; }
    const std::string& TemplateName() const { return templateName_; }

private:
    friend class RecyclingList;
    int index_ = -1;
    std::string templateName_;
};

class RecyclingList final : public Component {
public:
    using ItemFactory = std::function<GameObject&(GameObject& parent)>;
    // Returns the item for an index (from NewListItem), or null to leave the slot empty.
    using GetItem = std::function<RecyclingListItem*(RecyclingList& list, int index)>;
    using Fill = std::function<void(GameObject& item, int index)>;

    // A named item template. A name with no template falls back to Templates::Instantiate.
    void AddItemTemplate(std::string name, ItemFactory factory);

    void InitListView(int itemCount, GetItem getItem);
    // The common case: one template, filled per index.
    void InitListView(int itemCount, std::string templateName, Fill fill);

    // A fresh or pooled item of the template, active, under the content. For the
    // get-item callback; null (with a logged error) for an unknown template.
    RecyclingListItem* NewListItem(std::string_view templateName);

    int ItemCount() const { return itemCount_; }
    // Changes the count; the shown items are filled again.
    void SetListItemCount(int count, bool resetPosition = true);
    // Fills every shown item again (its data changed).
    void RefreshAllShownItem();
    void RefreshItemByIndex(int index);
    // Scrolls so the item's leading edge sits `offset` units inside the view's leading edge.
    void MovePanelToItemIndex(int index, float offset = 0.f);

    int ShownItemCount() const { return static_cast<int>(shown_.size()); }
    // The shown item of an index, or null when it is out of view.
    RecyclingListItem* GetShownItemByIndex(int index) const;

    float ItemSpacing() const { return spacing_; }
    void SetItemSpacing(float v) { spacing_ = v; }
    // Space before the first and after the last item.
    void SetPadding(float start, float end) { padStart_ = start; padEnd_ = end; }
    // The size assumed for items not yet measured (until the first item is made).
    void SetDefaultItemSize(float v) { defaultSize_ = v; }

    // Lays the items out for the content's current position.
    void UpdateVisibleItems();

protected:
    void Start() override;
    void LateUpdate() override { UpdateVisibleItems(); }

private:
    void PrepareContent();
    ScrollRect* Scroll() const;
    RectTransform* ContentRect() const;
    bool IsVertical() const;
    float ViewLength() const;
    float ScrollOffset() const;
    void SetScrollOffset(float offset);
    void RecomputeOffsets();
    void Recycle(int index);
    void RecycleAll();
    void PlaceItem(RecyclingListItem& item, int index);

    std::unordered_map<std::string, ItemFactory> templates_;
    std::unordered_map<std::string, std::vector<Ref<RecyclingListItem>>> pool_;
    std::map<int, Ref<RecyclingListItem>> shown_;
    GetItem getItem_;
    int itemCount_ = 0;
    std::vector<float> sizes_;    // per index along the scrolling axis; < 0 when unmeasured
    std::vector<float> offsets_;  // leading edge of each item from the content's leading edge
    float total_ = 0.f;
    float spacing_ = 0.f;
    float padStart_ = 0.f;
    float padEnd_ = 0.f;
    float defaultSize_ = 100.f;
    bool measuredDefault_ = false;
    bool initialised_ = false;
    bool updating_ = false;
};

}  // namespace engine
