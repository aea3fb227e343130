/*
 * Binds a view once, its shared frame before its own look, whether a factory or Awake asks first.
 */
#include "ui/view.h"

#include "engine/object/templates.h"

namespace Common {

void View::BindOnce() {
    if (bound_) return;
    bound_ = true;
    BindFrame();
    BindLook();
}

namespace view_detail {
engine::GameObject* InstantiateLook(std::string_view look, engine::GameObject* parent) {
    return engine::Templates::Instantiate(look, parent);
}
void Bind(View& view) { view.BindOnce(); }
}  // namespace view_detail

}  // namespace Common
