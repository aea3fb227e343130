#pragma once
// A sprite (by atlas name) drawn in a rectangle, optionally sliced or partly filled.
// Without a sprite it draws a plain rectangle in its colour.
//
// It lives in engine::ui because engine::Image is the renderer's pixel buffer; the
// other UI types are aliased into engine::ui too (engine/ui/ui.h), so game code can
// name them all alike: ui::Image, ui::Text, ui::Button.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/redraw.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    // Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    // Radial360 0 bottom, 1 right, 2 top, 3 left.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    const std::string& Sprite() const { return sprite_; }
    void SetSprite(std::string name) {
        if (sprite_ == name) return;
        sprite_ = std::move(name);
        found_.Reset();
        MarkChanged();
    }
    Type GetType() const { return type_; }
    void SetType(Type t) { AssignAndMark(type_, t); }

    engine::FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(engine::FillMethod m) { AssignAndMark(fillMethod_, m); }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { AssignAndMark(fillAmount_, Clamp01(v)); }
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { AssignAndMark(fillOrigin_, origin); }
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { AssignAndMark(fillClockwise_, v); }

    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { AssignAndMark(preserveAspect_, v); }
    // Output pixels per sprite pixel for the border of a sliced image.
    float PixelsPerUnitMultiplier() const { return sliceScale_; }
    void SetPixelsPerUnitMultiplier(float v) { AssignAndMark(sliceScale_, v); }

    // Named floats a sprite recipe may read while drawing ("_WaterDeep").
    void SetMaterialFloat(std::string_view name, float value);
    // 0 when never set.
    float GetMaterialFloat(std::string_view name) const;
    bool HasMaterialFloat(std::string_view name) const;

    // The sprite's own size in pixels ({0, 0} when unknown or without a sprite).
    Vec2 NativeSize() const;
    void SetNativeSize();

    void Draw(UiDrawContext& ctx) override;
    Vec2 PreferredSize() const override;

private:
    std::string sprite_;
    mutable engine::SpriteRef found_;
    Type type_ = Type::Simple;
    engine::FillMethod fillMethod_ = engine::FillMethod::Horizontal;
    float fillAmount_ = 1.f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    float sliceScale_ = 1.f;
    std::vector<std::pair<std::string, float>> materialFloats_;
};

}  // namespace engine::ui
