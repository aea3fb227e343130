#include "engine/ui/text.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/render/localization.h"
#include "engine/render/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

TextAlign AlignOf(TextAnchor a) {
    float x = AnchorFractionX(a);
    return x == 0.f ? TextAlign::Left : (x == 1.f ? TextAlign::Right : TextAlign::Center);
}

TextVAlign VAlignOf(TextAnchor a) {
    float y = AnchorFractionY(a);
    return y == 0.f ? TextVAlign::Top : (y == 1.f ? TextVAlign::Bottom : TextVAlign::Middle);
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void Text::Reflowed() {
    // A text's size is read only by a fitter on its own object and by its parent's group;
    // a label that neither sizes (a ticking counter) lays out nothing again.
    bool read = false;
    for (const auto& c : GetGameObject().Components()) read = read || c->HasRole(kRoleLayoutSelf);
    if (const GameObject* parent = GetGameObject().Parent()) {
        for (const auto& c : parent->Components()) read = read || c->HasRole(kRoleLayoutGroup);
    }
    if (read) Canvas::InvalidateLayout();
}

std::string Text::PlainText() const { return richText_ ? StripRichText(text_) : text_; }

Vec2 Text::PreferredSize() const {
    if (measuredFontSize_ == fontSize_ && measuredRich_ == richText_ && measuredText_ == text_) return measuredSize_;
    std::string plain = PlainText();
    int lines = plain.empty() ? 0 : 1;
    int longest = 0, current = 0;
    for (char c : plain) {
        if (c == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if (!IsContinuationByte(c)) {
            ++current;
        }
    }
    longest = std::max(longest, current);
    float size = static_cast<float>(fontSize_);
    return {longest * 0.55f * size, lines * size * 1.2f * lineSpacing_};
}

void Text::Draw(UiDrawContext& ctx) {
    Color color = DrawColor(ctx);
    if (color.a <= 0.f || text_.empty()) return;
    RectTransform& rt = GetRectTransform();
    TextDraw draw;
    draw.text = text_;
    draw.rect = ctx.PixelBoundsOf(rt);
    // A scaled node (a button popping in) scales its text with it: the layout is that of
    // the unscaled box, so lines never break differently while the scale changes.
    // The scale is read along the box's own edges: a turned box (a label on a wheel's
    // segment) has wider bounds but the same scale.
    const Vec2 size = rt.Size();
    const Quad quad = ctx.QuadOf(rt);
    float nodeScale = 1.f;
    if (ctx.scale > 0.f && size.x > 0.f) nodeScale = (quad.corners[3] - quad.corners[0]).Length() / (size.x * ctx.scale);
    else if (ctx.scale > 0.f && size.y > 0.f) nodeScale = (quad.corners[1] - quad.corners[0]).Length() / (size.y * ctx.scale);
    if (!(nodeScale > 1e-4f)) return;  // scaled to nothing: nothing to draw
    const float pixelsPerUnit = ctx.scale * nodeScale;
    draw.fontSize = static_cast<float>(fontSize_) * pixelsPerUnit;
    draw.color = color;
    draw.bold = fontStyle_ == FontStyle::Bold;
    draw.align = AlignOf(alignment_);
    draw.valign = VAlignOf(alignment_);
    draw.wrap = wrap_ == HorizontalWrapMode::Wrap;
    draw.richText = richText_;
    draw.lineSpacing = lineSpacing_;
    if (pixelsPerUnit > 0.f && (measuredFontSize_ != fontSize_ || measuredRich_ != richText_ || measuredText_ != text_)) {
        TextDraw unwrapped = draw;
        unwrapped.wrap = false;
        TextMetrics m = ctx.renderer.MeasureText(unwrapped);
        measuredText_ = text_;
        measuredFontSize_ = fontSize_;
        measuredRich_ = richText_;
        Vec2 size = Vec2{m.width, m.height} / pixelsPerUnit;
        // Layouts that fit this text see the measured size in the next frame.
        if (!(size == measuredSize_)) {
            Redraw::MarkAfterDraw();
            Reflowed();
        }
        measuredSize_ = size;
    }
    if (bestFit_ && maxSize_ > 0) {
        // The largest size in [min, max] whose layout fits the box.
        int lo = std::max(1, std::min(minSize_, maxSize_)), hi = maxSize_, best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            draw.fontSize = static_cast<float>(mid) * pixelsPerUnit;
            TextMetrics m = ctx.renderer.MeasureText(draw);
            if (m.width <= draw.rect.width + 0.5f && m.height <= draw.rect.height + 0.5f) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        draw.fontSize = static_cast<float>(best) * pixelsPerUnit;
    }
    drawnFontSize_ = draw.fontSize / pixelsPerUnit;
    ctx.renderer.DrawText(draw);
}

void LocalizedText::SetKey(std::string key, std::vector<std::string> args) {
    key_ = std::move(key);
    args_ = std::move(args);
    Refresh();
}

void LocalizedText::SetArgs(std::vector<std::string> args) {
    args_ = std::move(args);
    Refresh();
}

void LocalizedText::Refresh() {
    shownLanguage_ = static_cast<int>(Localization::CurrentLanguage());
    if (key_.empty()) return;
    if (auto* text = GetComponent<Text>()) text->SetText(Localization::Format(Localization::Get(key_), args_));
}

void LocalizedText::LateUpdate() {
    if (shownLanguage_ != static_cast<int>(Localization::CurrentLanguage())) Refresh();
}

}  // namespace engine
