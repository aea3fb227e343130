/*
 * Turns an image's settings into one sprite draw. Draw starts from the local rectangle, shrinks it
 * first to keep the sprite's aspect and then for a pill-shaped fill, and only afterwards maps its
 * corners to pixels, so the order of those steps matters. Sizing reads the sprite from the shared
 * atlas, while drawing uses the renderer's atlas. The material floats form a small list searched
 * by name, and an image that has any takes its own path to the renderer.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Image::SetMaterialFloat(std::string_view name, float value) {
    // A known name is overwritten in place, so each name has one entry and lookups can stop at the
    // first match.
    for (auto& [key, v] : materialFloats_) {
        if (key == name) {
            AssignAndMark(v, value);
            return;
        }
    }
    materialFloats_.emplace_back(std::string(name), value);
    MarkChanged();
}

float Image::GetMaterialFloat(std::string_view name) const {
    for (const auto& [key, v] : materialFloats_) {
        if (key == name) return v;
    }
    return 0.f;
}

bool Image::HasMaterialFloat(std::string_view name) const {
    return std::any_of(materialFloats_.begin(), materialFloats_.end(),
                       [&](const auto& e) { return e.first == name; });
}

Vec2 Image::NativeSize() const {
    if (sprite_.empty()) return {};
    const engine::Sprite* s = found_.Peek(SpriteAtlas::Shared(), sprite_);
    return s ? s->PixelSize() : Vec2{};
}

void Image::SetNativeSize() {
    Vec2 size = NativeSize();
    // An unknown or missing sprite leaves the rectangle as it was.
    if (size.x <= 0.f || size.y <= 0.f) return;
    RectTransform& rt = GetRectTransform();
    // With both anchors at one point the parent's size adds nothing, so the size delta below is
    // the size itself.
    rt.SetAnchors(rt.AnchorMin(), rt.AnchorMin());
    rt.SetSizeDelta(size);
}

Vec2 Image::PreferredSize() const {
    Vec2 size = NativeSize();
    return size.x > 0.f ? size : Graphic::PreferredSize();
}

void Image::Draw(UiDrawContext& ctx) {
    Color color = DrawColor(ctx);
    if (color.a <= 0.f) return;
    RectTransform& rt = GetRectTransform();
    engine::Rect local = rt.Rect();
    // Also keeps the aspect division below from dividing by zero.
    if (local.width <= 0.f || local.height <= 0.f) return;

    if (preserveAspect_ && !sprite_.empty()) {
        const engine::Sprite* s = found_.Peek(ctx.renderer.Atlas(), sprite_);
        Vec2 native = s ? s->PixelSize() : Vec2{};
        if (native.x > 0.f && native.y > 0.f) {
            float aspect = native.x / native.y;
            // A square sprite in a 200 by 100 rectangle has aspect 1 against 2, so the width drops
            // to 100; with pivot x 0.5 the left edge moves in by 50.
            if (local.width / local.height > aspect) {
                float w = local.height * aspect;
                local.x += (local.width - w) * rt.Pivot().x;
                local.width = w;
            } else {
                float h = local.width / aspect;
                local.y += (local.height - h) * rt.Pivot().y;
                local.height = h;
            }
        }
    }
    // A sideways fill of a nine-sliced sprite is a pill that grows from a disc to the whole
    // rect: its ends keep their shape at every amount instead of being cut off.
    float pillScale = 0.f;
    // An amount of zero stays out of this branch, since the pill would still show a disc; the
    // plain fill below then draws nothing.
    if (type_ == Type::Filled && fillMethod_ == engine::FillMethod::Horizontal && fillAmount_ > 0.f && !sprite_.empty() &&
        ctx.renderer.Atlas().Has(sprite_)) {
        const engine::Sprite* s = ctx.renderer.Atlas().Find(sprite_);
        const float rows = s ? s->border.bottom + s->border.top : 0.f;
        if (rows > 0.f) {
            const float full = local.width;
            const float cap = std::min(local.height, full);
            // At 200 by 40 and amount 0.25, cap is 40 and the width 40 + 0.25 * 160 = 80. A
            // rectangle narrower than it is tall has cap equal to full and keeps its whole width.
            const float width = cap + fillAmount_ * (full - cap);
            if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) local.x += full - width;
            local.width = width;
            // Scales the top and bottom borders to fill the height together: height 40 over
            // borders of 20 gives 2.
            pillScale = local.height / rows;
        }
    }
    SpriteDraw draw;
    draw.sprite = sprite_.empty() ? std::string_view("white") : std::string_view(sprite_);
    if (local == rt.Rect()) {
        // The whole rectangle: its corners are kept while nothing moves.
        const std::array<Vec3, 4> world = rt.WorldCorners();
        for (int i = 0; i < 4; ++i) draw.quad.corners[i] = ctx.ToPixels(world[i]);
    } else {
        // A shrunken rectangle has no stored world corners, so its own are put through the
        // transform, which must be up to date first.
        rt.SyncTransform();
        const Transform& t = GetTransform();
        Vec3 corners[4] = {{local.x, local.y, 0.f},
                           {local.x, local.YMax(), 0.f},
                           {local.XMax(), local.YMax(), 0.f},
                           {local.XMax(), local.y, 0.f}};
        for (int i = 0; i < 4; ++i) draw.quad.corners[i] = ctx.ToPixels(t.TransformPoint(corners[i]));
    }
    draw.color = color;
    draw.sliced = type_ == Type::Sliced;
    draw.sliceScale = sliceScale_ * ctx.scale;
    // The pill's width already carries the fill amount, so no fill is set on the draw as well.
    if (pillScale > 0.f) {
        draw.sliced = true;
        draw.sliceScale = pillScale * ctx.scale;
    } else if (type_ == Type::Filled) {
        draw.fill.method = fillMethod_;
        draw.fill.amount = fillAmount_;
        draw.fill.origin = fillOrigin_;
        draw.fill.clockwise = fillClockwise_;
        if (fillAmount_ <= 0.f) return;
    }
    if (materialFloats_.empty()) {
        draw.resolved = found_.Get(ctx.renderer.Atlas(), draw.sprite);
        ctx.renderer.DrawSprite(draw);
        return;
    }
    std::vector<MaterialFloat> floats;
    floats.reserve(materialFloats_.size());
    for (const auto& [name, value] : materialFloats_) floats.push_back(MaterialFloat{name, value});
    draw.materialFloats = floats;
    ctx.renderer.DrawSprite(draw);
}

}  // namespace engine::ui
