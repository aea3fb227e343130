#pragma once
// The whole UI module, with every type also reachable as ui::<Name>.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"

namespace engine::ui {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::CanvasScaler;
using engine::EventSystem;
using engine::Graphic;
using engine::GraphicRaycaster;
using engine::LocalizedText;
using engine::PointerEventData;
using engine::RectMask2D;
using engine::RectTransform;
using engine::Selectable;
using engine::Text;
using engine::TextAnchor;

}  // namespace engine::ui
