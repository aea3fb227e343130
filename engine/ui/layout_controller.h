#pragma once
// Hooks of the canvas layout pass.
//
// Canvas::UpdateLayout walks its subtree top-down once per frame (before hit tests and
// drawing). On each active object it first calls the self controllers (size fitters),
// then the group controllers (layout groups), then writes the object's rectangle into
// its Transform, then goes on to the children. A controller may change the sizes and
// anchored positions of its own object (self) or of its direct children (group); it
// must not create or destroy objects. The walk finds controllers by their component role
// (Component::kRoleLayoutSelf, kRoleLayoutGroup), which an implementation adds in its
// constructor.

namespace engine {

class ILayoutSelfController {
public:
    virtual void ApplySelfLayout() = 0;

protected:
    ~ILayoutSelfController() = default;
};

class ILayoutGroupController {
public:
    virtual void ApplyGroupLayout() = 0;

protected:
    ~ILayoutGroupController() = default;
};

}  // namespace engine
