#pragma once
// Draws a world polyline: a solid stroke in a colour, or a named sprite stamped along it
// (the dotted aim line). Points are world positions, or local to the object when
// useWorldSpace is off.

#include "engine/base/redraw.h"
#include <string>
#include <vector>

#include "engine/render/world_renderer.h"

namespace engine {

class LineRenderer final : public WorldRenderer {
public:
    void SetPositions(std::vector<Vec3> points) { AssignAndMark(points_, std::move(points)); }
    void SetPositionCount(int n) {
        size_t count = n < 0 ? 0 : static_cast<size_t>(n);
        if (count != points_.size()) MarkChanged();
        points_.resize(count);
    }
    int PositionCount() const { return static_cast<int>(points_.size()); }
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < PositionCount()) AssignAndMark(points_[i], p);
    }
    Vec3 GetPosition(int i) const { return (i >= 0 && i < PositionCount()) ? points_[i] : Vec3{}; }

    float Width() const { return width_; }
    void SetWidth(float w) { AssignAndMark(width_, w); }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { AssignAndMark(color_, c); }
    bool UseWorldSpace() const { return worldSpace_; }
    void SetUseWorldSpace(bool w) { AssignAndMark(worldSpace_, w); }
    // A sprite repeated along the line every `spacing` world units at the line width
    // (empty: a solid stroke). Spacing 0 uses the width.
    const std::string& TextureName() const { return texture_; }
    void SetTexture(std::string sprite, float spacing = 0.f) {
        AssignAndMark(texture_, std::move(sprite));
        AssignAndMark(spacing_, spacing);
    }

    void Draw(Renderer& renderer) override;

private:
    std::vector<Vec3> points_;
    float width_ = 0.1f;
    Color color_ = Color::White();
    bool worldSpace_ = true;
    std::string texture_;
    float spacing_ = 0.f;
};

}  // namespace engine
