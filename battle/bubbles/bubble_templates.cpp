/*
 * Turns two constant tables, one of bubble kinds and one of attachment looks, into named templates
 * that build complete game objects on demand. RegisterBubbleTemplates must run before anything is
 * made by template name; it adds the layers and stores one builder for each table row. When a
 * template is used, BuildBubble or BuildAttachment creates the object, adds the component class
 * for its type, copies the row's values and hangs the pictures below it as child objects. The
 * lookup functions read the same kind table and sizes, so a change to a row or a constant reaches
 * both the built bubbles and the callers that only ask.
 */
#include "battle/bubbles/bubble_templates.h"

#include <array>
#include <memory>

#include "battle/bubbles/attachments.h"
#include "battle/bubbles/bubble_kinds.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/templates.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"

namespace Battle::Bubble {

namespace {

using T = BubbleType;
using C = BubbleColor;
using S = SkillType;

// One cell size serves all kinds. The picture is 0.58 high but the cell only 0.5, so pictures one
// cell height apart overlap by 0.08.
constexpr float kCellWidth = 0.58f;
constexpr float kCellHeight = 0.5f;
constexpr float kPictureSize = 0.58f;

// Blast kinds are Special so they break stones and spiked bubbles; items and the power
// bomb are never Normal, so the turn pops them on landing instead of inserting them.
constexpr BubbleTemplateData kTemplates[] = {
    {T::Blue, "bubble_blue", C::Blue, S::Normal, 50},
    {T::Green, "bubble_green", C::Green, S::Normal, 50},
    {T::Yellow, "bubble_yellow", C::Yellow, S::Normal, 50},
    {T::Red, "bubble_red", C::Red, S::Normal, 50},
    {T::Indigo, "bubble_indigo", C::Indigo, S::Normal, 50},
    {T::Orange, "bubble_orange", C::Orange, S::Normal, 50},
    {T::Violet, "bubble_violet", C::Violet, S::Normal, 50},
    {T::BlueGem, "bubble_blue", C::Blue, S::Normal, 50},
    {T::GreenGem, "bubble_green", C::Green, S::Normal, 50},
    {T::YellowGem, "bubble_yellow", C::Yellow, S::Normal, 50},
    {T::RedGem, "bubble_red", C::Red, S::Normal, 50},
    {T::IndigoGem, "bubble_indigo", C::Indigo, S::Normal, 50},
    {T::OrangeGem, "bubble_orange", C::Orange, S::Normal, 50},
    {T::VioletGem, "bubble_violet", C::Violet, S::Normal, 50},
    {T::Coin, "icon_coin", C::None, S::Normal, 50},
    {T::GiantCoinPlaceholder, "bubble_kind_clear", C::None, S::Normal, 0},
    {T::GiantCoin, "icon_coin", C::None, S::Normal, 200},
    {T::Boom, "icon_bomb", C::None, S::Special, 50},
    {T::Rocket, "icon_rocket", C::None, S::Special, 50},
    {T::RoadBlock, "icon_padlock", C::None, S::Special, 50},
    {T::Lightning, "icon_lightning", C::None, S::Special, 50, true, true},
    {T::Stone, "bubble_kind_stone", C::None, S::Normal, 50},
    {T::Paintball, "bubble_kind_paint", C::None, S::Normal, 50, false, true},
    {T::Air, "bubble_kind_air", C::None, S::Normal, 50},
    {T::Brush, "icon_brush", C::None, S::Special, 50},
    {T::Spiked, "bubble_kind_spiked", C::None, S::Normal, 50},
    {T::DoubleColor, "bubble_blue", C::None, S::Normal, 50},
    {T::ArrowRight, "bubble_kind_arrow", C::None, S::Special, 50},
    {T::ArrowLeft, "bubble_kind_arrow", C::None, S::Special, 50},
    {T::ArrowTopLeft, "bubble_kind_arrow", C::None, S::Special, 50},
    {T::ArrowTopRight, "bubble_kind_arrow", C::None, S::Special, 50},
    {T::Windmill, "bubble_kind_windmill", C::None, S::Normal, 50},
    {T::SlatePlaceholder, "bubble_kind_clear", C::None, S::Normal, 0},
    {T::SlateHorizon, "bubble_kind_slate", C::None, S::Normal, 50},
    {T::SlateUpperLeft, "bubble_kind_slate", C::None, S::Normal, 50},
    {T::SlateUpperRight, "bubble_kind_slate", C::None, S::Normal, 50},
    {T::AddBall, "icon_plus", C::None, S::Normal, 50},
    {T::WaterDrop, "icon_drop", C::None, S::Normal, 50},
    {T::Bomb, "icon_bomb", C::None, S::Special, 0, false, false, false},
    {T::RocketProp, "icon_rocket", C::None, S::Special, 0, false, false, false},
    {T::LightningProp, "icon_lightning", C::None, S::Special, 0, false, false, false},
    {T::LaserProp, "icon_laser", C::None, S::Global, 0, false, false, false},
    {T::UniversalColorProp, "bubble_kind_rainbow", C::None, S::Special, 0, false, false, false},
};

// Chooses the class that decides how the bubble behaves; the table row only supplies data. Several
// types may share a class, which then has to read Info.bubbleType to tell them apart. A type
// without a case falls to NormalBubble, so a forgotten case shows up as a bubble with plain colour
// rules, not as an error.
Bubble& AddKindComponent(engine::GameObject& go, BubbleType type) {
    switch (type) {
        case T::Blue: case T::Green: case T::Yellow: case T::Red: case T::Indigo: case T::Orange: case T::Violet:
            return go.AddComponent<NormalBubble>();
        case T::BlueGem: case T::GreenGem: case T::YellowGem: case T::RedGem: case T::IndigoGem:
        case T::OrangeGem: case T::VioletGem:
            return go.AddComponent<GemBubble>();
        case T::Coin: return go.AddComponent<CoinBubble>();
        case T::GiantCoinPlaceholder: return go.AddComponent<GiantCoinPlaceholder>();
        case T::GiantCoin: return go.AddComponent<GiantCoinBubble>();
        case T::Boom: return go.AddComponent<BoomBubble>();
        case T::Rocket: return go.AddComponent<RocketBubble>();
        case T::RoadBlock: return go.AddComponent<RoadBlockBubble>();
        case T::Lightning: return go.AddComponent<LightningBubble>();
        case T::Stone: return go.AddComponent<StoneBubble>();
        case T::Paintball: return go.AddComponent<PaintballBubble>();
        case T::Air: return go.AddComponent<AirBubble>();
        case T::Brush: return go.AddComponent<BrushBubble>();
        case T::Spiked: return go.AddComponent<SpikedBubble>();
        case T::DoubleColor: return go.AddComponent<DoubleColorBubble>();
        case T::ArrowRight: case T::ArrowLeft: case T::ArrowTopLeft: case T::ArrowTopRight:
            return go.AddComponent<ArrowBubble>();
        case T::Windmill: return go.AddComponent<WindmillBubble>();
        case T::SlatePlaceholder: return go.AddComponent<SlatePlaceholder>();
        case T::SlateHorizon: case T::SlateUpperLeft: case T::SlateUpperRight: return go.AddComponent<SlateBubble>();
        case T::AddBall: return go.AddComponent<AddBallBubble>();
        case T::WaterDrop: return go.AddComponent<WaterDropBubble>();
        case T::Bomb: return go.AddComponent<BombBubble>();
        case T::RocketProp: return go.AddComponent<RocketItemBubble>();
        case T::LightningProp: return go.AddComponent<LightningItemBubble>();
        case T::LaserProp: return go.AddComponent<LaserItemBubble>();
        case T::UniversalColorProp: return go.AddComponent<UniversalColorItemBubble>();
        default: return go.AddComponent<NormalBubble>();
    }
}

// The arrow picture points left at rotation 0; each arrow kind is turned to its way.
float ArrowAngle(BubbleType type) {
    // Degrees, counter-clockwise when positive. Left is the direction 180, so turning by -60 gives
    // 120, up and to the left, and turning by -120 gives 60, up and to the right.
    switch (type) {
        case T::ArrowRight: return 180.f;
        case T::ArrowLeft: return 0.f;
        case T::ArrowTopLeft: return -60.f;
        case T::ArrowTopRight: return -120.f;
        default: return 0.f;
    }
}

// Each picture is a child object, so it can be turned, sized or hidden without changing the
// bubble's own transform or collider. Callers use the returned renderer to adjust it or to keep a
// reference.
engine::SpriteRenderer& AddPicture(engine::GameObject& parent, const char* name, std::string_view sprite,
                                   int order = 0) {
    auto& go = engine::GameObject::Create(name, &parent);
    auto& r = go.AddComponent<engine::SpriteRenderer>(std::string(sprite));
    r.SetSize(engine::Vec2{kPictureSize, kPictureSize});
    r.SetSortingLayerName(std::string(kBubbleLayer));
    r.SetSortingOrder(order);
    return r;
}

// The ring is a tenth larger than the picture, 0.638 against 0.58, so it shows around the edge.
// Order 20000 keeps it above the landing shot, which is drawn at 10000. It starts inactive and
// stays hidden until something switches it on.
engine::Ref<engine::GameObject> AddHighlight(engine::GameObject& parent, const char* name, engine::Color tint) {
    auto& go = engine::GameObject::Create(name, &parent);
    auto& r = go.AddComponent<engine::SpriteRenderer>(std::string("ring"));
    r.SetSize(engine::Vec2{kPictureSize * 1.1f, kPictureSize * 1.1f});
    r.SetColor(tint);
    r.SetSortingLayerName(std::string(kBubbleLayer));
    r.SetSortingOrder(20000);
    go.SetActive(false);
    return go;
}

// The kind component is created before its Info is filled, so a kind's constructor sees only the
// defaults of BubbleInfo. Fields not written here, such as mapPos and TriggerBubble, keep those
// defaults until play sets them.
engine::GameObject& BuildBubble(const BubbleTemplateData& data, engine::GameObject* parent) {
    auto& go = engine::GameObject::Create(std::string(BubbleTypeName(data.type)), parent);
    go.SetLayer(engine::Layers::Add(kBubbleLayer));
    // The radius is half the cell width, 0.29, so bubbles side by side in a row just touch.
    auto& collider = go.AddComponent<engine::CircleCollider2D>(kCellWidth / 2);
    Bubble& bubble = AddKindComponent(go, data.type);
    bubble.Info.bubbleType = data.type;
    bubble.Info.bubbleColor = data.color;
    bubble.Info.skillType = data.skill;
    bubble.Info.scores = data.scores;
    bubble.Info.CanDropTrigger = data.canDropTrigger;
    bubble.Info.IsNextRoundTrigger = data.isNextRoundTrigger;
    bubble.bubbleCollider = collider;
    bubble.colliderSize = {kCellWidth, kCellHeight};

    auto& picture = AddPicture(go, "Sprite", data.sprite);
    bubble.bubbleSprite = picture;
    // The test relies on the enum order: the four arrow types must stay together, with ArrowRight
    // first and ArrowTopRight last. Only the picture child is turned here.
    if (data.type >= T::ArrowRight && data.type <= T::ArrowTopRight) {
        picture.GetTransform().SetLocalEulerZ(ArrowAngle(data.type));
    }
    // This range check needs the gem types to stay together from BlueGem to VioletGem. The gem
    // lies one order above the coloured picture and at 0.55 of its size, so the colour stays
    // visible around it.
    if (data.type >= T::BlueGem && data.type <= T::VioletGem) {
        auto& gem = AddPicture(go, "Gem", "icon_gem", 1);
        gem.SetSize(engine::Vec2{kPictureSize * 0.55f, kPictureSize * 0.55f});
    }
    // The bubble starts as blue with a green half on top, but these are only pictures: both
    // colours in Info are still None, so BubbleColor() gives None until they are set. The cast
    // holds because AddKindComponent makes a DoubleColorBubble for this type.
    if (data.type == T::DoubleColor) {
        auto& half = AddPicture(go, "Half", ColorSpriteName(C::Green, true), 1);
        static_cast<DoubleColorBubble&>(bubble).anotherColor = half;
    }
    // The wheel is the same renderer as bubbleSprite, so a change through either reference shows
    // in both.
    if (data.type == T::Windmill) static_cast<WindmillBubble&>(bubble).wheel = picture;
    // Replaces the bubble layer set above, so that aim rays pass through an air bubble instead of
    // stopping at it.
    if (data.type == T::Air) go.SetLayer(engine::Layers::kIgnoreRaycast);
    // Kinds without highlights keep both references empty, so code that shows or hides them must
    // test them first.
    if (data.highlights) {
        bubble.selectedStaticFx = AddHighlight(go, "SelectedStatic", engine::Color::White());
        bubble.selectedDynamicFx = AddHighlight(go, "SelectedDynamic", engine::Color::FromHex(0xFFD54A));
    }
    return go;
}

struct AttachmentLook {
    AttachmentType type;
    std::string_view sprite;
    engine::Color tint;
};

// Alpha carries meaning here: ice at 0.55 lets the bubble show through, and the open shell is the
// closed shell's picture at 0.6. The registered builders keep references to these rows, so the
// table needs static storage.
constexpr AttachmentLook kAttachmentLooks[] = {
    {AttachmentType::Ice, "bubble_white", {0.7f, 0.9f, 1.f, 0.55f}},
    {AttachmentType::Cloud, "soft_circle", {1.f, 1.f, 1.f, 0.95f}},
    {AttachmentType::Random, "attachment_random", {1.f, 1.f, 1.f, 1.f}},
    {AttachmentType::Net, "bubble_kind_net", {1.f, 1.f, 1.f, 1.f}},
    {AttachmentType::ShellClose, "half_circle", {0.95f, 0.75f, 0.6f, 1.f}},
    {AttachmentType::ShellOpen, "half_circle", {0.95f, 0.75f, 0.6f, 0.6f}},
};

// Both shell states share ShellAttachment and differ by the type that BuildAttachment writes
// afterwards. The switch has no default, which lets a compiler warn about a new enumerator; a
// value outside the cases ends up as ice.
BaseAttachment& AddAttachmentComponent(engine::GameObject& go, AttachmentType type) {
    switch (type) {
        case AttachmentType::Ice: return go.AddComponent<IceAttachment>();
        case AttachmentType::Cloud: return go.AddComponent<CloudAttachment>();
        case AttachmentType::Random: return go.AddComponent<RandomAttachment>();
        case AttachmentType::Net: return go.AddComponent<NetAttachment>();
        case AttachmentType::ShellClose:
        case AttachmentType::ShellOpen: return go.AddComponent<ShellAttachment>();
    }
    return go.AddComponent<IceAttachment>();
}

// Builds the attachment object only. It is not entered in a bubble's attachment list here; that
// takes a call to Bubble::AddAttachment.
engine::GameObject& BuildAttachment(const AttachmentLook& look, engine::GameObject* parent) {
    auto& go = engine::GameObject::Create(std::string(AttachmentTypeName(look.type)), parent);
    BaseAttachment& attachment = AddAttachmentComponent(go, look.type);
    attachment.type = look.type;
    // Order 5 puts the attachment above the gem and the colour half, both at 1, and below the
    // highlights.
    auto& picture = AddPicture(go, "Sprite", look.sprite, 5);
    picture.SetColor(look.tint);
    // Holds the picture's child object, not the attachment's root, so hiding or moving it leaves
    // the component's own object alone.
    attachment.attachItem = picture.GetGameObject();
    return go;
}

}  // namespace

// Returns a pointer into the constant table, valid for the whole run and not to be freed, or
// nullptr for a type without a row, so callers must test it.
const BubbleTemplateData* FindBubbleTemplateData(BubbleType type) {
    for (const BubbleTemplateData& d : kTemplates) {
        if (d.type == type) return &d;
    }
    return nullptr;
}

// The size is the same for each kind in the table; the lookup only separates known types from
// unknown ones, which get a default Vec2.
engine::Vec2 TemplateCellSize(BubbleType type) {
    return FindBubbleTemplateData(type) ? engine::Vec2{kCellWidth, kCellHeight} : engine::Vec2{};
}

std::string ColorSpriteName(BubbleColor color, bool half) {
    // The colour's enum value is the index, so the names must follow the enum order. Slot 0 and
    // values outside 1..7 fall back to blue: value 2 with `half` gives "bubble_green_half", value
    // 9 without it gives "bubble_blue".
    static constexpr std::array<std::string_view, 8> kNames{"blue",   "blue",   "green",  "yellow",
                                                            "red",    "indigo", "orange", "violet"};
    const int i = static_cast<int>(color);
    std::string name = "bubble_" + std::string(kNames[(i >= 1 && i <= 7) ? i : 0]);
    if (half) name += "_half";
    return name;
}

void RegisterBubbleTemplates() {
    // The layers come first because the builders refer to them by name.
    engine::Layers::Add(kBubbleLayer);
    engine::SortingLayers::Add(std::string(kBubbleLayer));
    engine::SortingLayers::Add(std::string(kEffectLayer));
    // The loop variable must stay a reference: the lambda captures it and runs after this function
    // has returned, which works because it refers to a row of the static table. A copy would be
    // gone by then.
    for (const BubbleTemplateData& d : kTemplates) {
        // The name is the prefix followed by the type's text, so a request for a template must put
        // it together in the same way. Nothing is built until the template is used.
        engine::Templates::Register(std::string(kBubblePrefix) + std::string(BubbleTypeName(d.type)),
                                    [&d](engine::GameObject* parent) -> engine::GameObject& {
                                        return BuildBubble(d, parent);
                                    });
    }
    // Attachments have a prefix of their own, which keeps their names apart from those of the
    // bubble kinds.
    for (const AttachmentLook& look : kAttachmentLooks) {
        engine::Templates::Register(std::string(kAttachmentPrefix) + std::string(AttachmentTypeName(look.type)),
                                    [&look](engine::GameObject* parent) -> engine::GameObject& {
                                        return BuildAttachment(look, parent);
                                    });
    }
}

}  // namespace Battle::Bubble
