#pragma once
// The battle's item buttons (rocket, lightning, laser, universal colour), the item guide
// that lifts a button over a dim mask, and the interface the shopping panel sells through.

#include <string>
#include <utility>
#include <vector>

#include "battle/bubbles/bubble_types.h"
#include "battle/shooter.h"
#include "core/event_center.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "ui/view.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Battle {

// A button that sells a prop through the shopping panel.
class IPropInfo {
public:
    // Re-reads the counter after a purchase and opens the prop.
    virtual void UnLock() = 0;
    virtual std::string GetIcon() const = 0;
    // (category, name), such as ("Item", "Rocket").
    virtual std::pair<std::string, std::string> GetPropTypeString() const = 0;
    // Credits a purchase to the save and writes it.
    virtual void AddCount(int count) = 0;

protected:
    ~IPropInfo() = default;
};

class Item final : public Common::View, public IPropInfo {
public:
    // The save counter of an item type (1..4); null for any other.
    static int* SaveCounter(ItemType type);

    void Init(int itemNum, bool isLock, int unlockLv);
    void Render();
    void OnClickItem();
    void UseItem();
    void OpenGuide();

    void UnLock() override;
    std::string GetIcon() const override;
    std::pair<std::string, std::string> GetPropTypeString() const override;
    void AddCount(int count) override;

    ItemType itemType = ItemType::None;
    BubbleType bubbleType = BubbleType::None;
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::GameObject> locked;
    engine::Ref<engine::Button> itemBtn;
    engine::Ref<engine::Text> itemCountText;
    engine::Ref<engine::Text> unlockLvText;
    engine::Ref<engine::GameObject> itemNumContainer;
    engine::Ref<engine::Button> addBtn;
    engine::Ref<engine::GameObject> hand;

    int itemCount = 0;
    bool isInfinite = false;

protected:
    void OnDestroy() override;

private:
    void WireShopping();
    engine::ListenerId guideToken_ = engine::kNoListener;

protected:
    // Binds the button's parts below its own object.
    void BindLook() override;
};

// Lifts an item button over its dim mask and puts it back.
class NewbieGuide final : public engine::Component {
public:
    void StartItemGuide(engine::Transform& itemTrans);
    void CloseItemGuide();

    engine::Ref<engine::GameObject> mask;
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Ref<engine::GameObject>>> parentList;
};

}  // namespace Battle
