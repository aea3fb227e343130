#pragma once
// The base of everything the UI builds from a look: panels and the cells, slots and rows
// inside them. A view binds the nodes it needs from its look exactly once: at creation when
// a factory below makes it, otherwise when it first wakes.
//
//   class BagItem final : public Common::View {
//   public:
//       static constexpr const char* kLook = "UI/BagItem";  // resources/UI/BagItem.json
//   protected:
//       void BindLook() override;                           // Bind(icon, *this, "Icon")
//   };
//
//   BagItem* cell = Common::CreateView<BagItem>(container);  // built and bound
//   BoosterItem& slot = Common::AttachView<BoosterItem>(node);  // a node of a larger look

#include <concepts>
#include <string_view>

#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Common {

class View;

namespace view_detail {
engine::GameObject* InstantiateLook(std::string_view look, engine::GameObject* parent);
void Bind(View& view);
}  // namespace view_detail

class View : public engine::Component {
public:
    // The look's nodes have been bound.
    bool IsBound() const { return bound_; }

protected:
    void Awake() override { BindOnce(); }
    // Binds the nodes the view needs from its look. Missing nodes are logged by Bind and
    // leave their handles empty.
    virtual void BindLook() {}

private:
    friend void view_detail::Bind(View& view);
    // The parts every view of a family shares, bound before BindLook.
    virtual void BindFrame() {}
    void BindOnce();

    bool bound_ = false;
};

// A view class built from a look of its own.
template <class T>
concept ViewWithLook = std::derived_from<T, View> && requires {
    { T::kLook } -> std::convertible_to<std::string_view>;
};

// Puts view T on node, a part of a larger look, and binds it there at once (the node may
// still be inactive).
template <std::derived_from<View> T>
T& AttachView(engine::GameObject& node) {
    T& view = node.AddComponent<T>();
    view_detail::Bind(view);
    return view;
}

// Builds T's look under parent and puts T, bound, on its root. Null (logged) when the look
// is missing.
template <ViewWithLook T>
T* CreateView(engine::GameObject* parent) {
    engine::GameObject* root = view_detail::InstantiateLook(T::kLook, parent);
    if (!root) return nullptr;
    return &AttachView<T>(*root);
}

}  // namespace Common
