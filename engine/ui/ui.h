#pragma once
// The whole UI module, with every type also reachable as ui::<Name>.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_tweens.h"

namespace engine::ui {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::CanvasScaler;
using engine::ContentSizeFitter;
using engine::EventSystem;
using engine::Graphic;
using engine::GraphicRaycaster;
using engine::GridLayoutGroup;
using engine::HorizontalLayoutGroup;
using engine::InputField;
using engine::LayoutElement;
using engine::LocalizedText;
using engine::PointerEventData;
using engine::RecyclingList;
using engine::RecyclingListItem;
using engine::RectMask2D;
using engine::RectOffset;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::ScrollRect;
using engine::Selectable;
using engine::Slider;
using engine::Text;
using engine::TextAnchor;
using engine::Toggle;
using engine::ToggleGroup;
using engine::VerticalLayoutGroup;

}  // namespace engine::ui
