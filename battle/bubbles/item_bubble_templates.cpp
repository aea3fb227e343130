/*
 * Registers a factory for each of five item types under the bubble prefix plus the type's name.
 * When a template is built, the factory makes one object with a circle collider and the kind's
 * component, hangs a sprite child under it, and fills the bubble's fields from the template data
 * or from fallbacks.
 */
#include "battle/bubbles/item_bubble_templates.h"

#include <string>

#include "battle/bubbles/bubble_kinds.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/laser_item_bubble.h"
#include "battle/bubbles/lightning_item_bubble.h"
#include "battle/bubbles/rocket_item_bubble.h"
#include "battle/bubbles/universal_color_item_bubble.h"
#include "engine/object/layers.h"
#include "engine/object/templates.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

namespace {

template <class Kind>
engine::GameObject& BuildItem(BubbleType type, engine::GameObject* parent) {
    const BubbleTemplateData* data = FindBubbleTemplateData(type);
    // The cell size comes from the Blue template, so items match plain bubbles. A width of zero or
    // less would give a useless collider, hence the fallback, whose radius is 0.58 / 2 = 0.29.
    engine::Vec2 cell = TemplateCellSize(BubbleType::Blue);
    if (cell.x <= 0.f) cell = {0.58f, 0.5f};
    auto& go = engine::GameObject::Create(std::string(BubbleTypeName(type)), parent);
    go.SetLayer(engine::Layers::Add(kBubbleLayer));
    auto& collider = go.AddComponent<engine::CircleCollider2D>(cell.x / 2);
    Kind& bubble = go.AddComponent<Kind>();
    bubble.Info.bubbleType = type;
    // Items are never Normal: the turn pops them on landing instead of inserting them.
    bubble.Info.skillType = data ? data->skill : SkillType::Special;
    bubble.Info.bubbleColor = data ? data->color : BubbleColor::None;
    bubble.Info.scores = data ? data->scores : 0;
    bubble.bubbleCollider = collider;
    bubble.colliderSize = cell;
    auto& picture = engine::GameObject::Create("Sprite", &go);
    auto& r = picture.AddComponent<engine::SpriteRenderer>(std::string(data ? data->sprite : "icon_bomb"));
    // The picture is a square of the cell's width, 0.58 by 0.58 with the fallback, because the
    // cell itself is lower than it is wide.
    r.SetSize(engine::Vec2{cell.x, cell.x});
    r.SetSortingLayerName(std::string(kBubbleLayer));
    bubble.bubbleSprite = r;
    // The branch is discarded at compile time for kinds not derived from BombBubbleBase, so those
    // need no skeletonAnimation member.
    if constexpr (std::is_base_of_v<BombBubbleBase, Kind>) bubble.skeletonAnimation = r;
    return go;
}

template <class Kind>
void Register(BubbleType type) {
    // The lambda holds the type by value because it can run long after this call has returned.
    engine::Templates::Register(std::string(kBubblePrefix) + std::string(BubbleTypeName(type)),
                                [type](engine::GameObject* parent) -> engine::GameObject& {
                                    return BuildItem<Kind>(type, parent);
                                });
}

}  // namespace

void RegisterItemBubbleTemplates() {
    Register<BombBubble>(BubbleType::Bomb);
    Register<RocketItemBubble>(BubbleType::RocketProp);
    Register<LightningItemBubble>(BubbleType::LightningProp);
    Register<LaserItemBubble>(BubbleType::LaserProp);
    Register<UniversalColorItemBubble>(BubbleType::UniversalColorProp);
}

}  // namespace Battle::Bubble
