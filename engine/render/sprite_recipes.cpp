#include "engine/render/sprite_recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace engine::recipes {
namespace {

constexpr NamedColor kBubbleColors[] = {
    {"blue", Color::FromHex(0x2E86FF)},   {"green", Color::FromHex(0x3CC84A)},  {"yellow", Color::FromHex(0xFFD23A)},
    {"red", Color::FromHex(0xF0433A)},    {"indigo", Color::FromHex(0x5B45D6)}, {"orange", Color::FromHex(0xFF8A1F)},
    {"violet", Color::FromHex(0xC24BE0)},
};

float Coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

Color Shade(Color c, float k) { return {std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f), std::clamp(c.b * k, 0.f, 1.f), c.a}; }
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.f, 1.f)); }

float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

// Five-pointed star, outer radius R, inner r, pointing up, centred.
std::vector<float> StarPoints(float cx, float cy, float outer, float inner) {
    std::vector<float> pts;
    for (int i = 0; i < 10; ++i) {
        float r = (i % 2 == 0) ? outer : inner;
        float ang = -kPi / 2.f + static_cast<float>(i) * kPi / 5.f;
        pts.push_back(cx + r * std::cos(ang));
        pts.push_back(cy + r * std::sin(ang));
    }
    return pts;
}

}  // namespace

std::span<const NamedColor> BubbleColors() { return kBubbleColors; }

void FillShape(Image& image, const Sdf& sdf, Color color) {
    FillShape(image, sdf, [color](float, float) { return color; });
}

void FillShape(Image& image, const Sdf& sdf, const std::function<Color(float, float)>& shade) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float cov = Coverage(sdf(px, py));
            if (cov > 0.f) image.BlendPixel(x, y, shade(px, py), cov);
        }
    }
}

void StrokeShape(Image& image, const Sdf& sdf, float width, Color color) {
    FillShape(image, [&](float x, float y) { return std::fabs(sdf(x, y)) - width * 0.5f; }, color);
}

float CircleSdf(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float RoundedBoxSdf(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    radius = std::min({radius, halfW, halfH});
    float qx = std::fabs(x - cx) - (halfW - radius);
    float qy = std::fabs(y - cy) - (halfH - radius);
    float ox = Max(qx, 0.f), oy = Max(qy, 0.f);
    return std::hypot(ox, oy) + Min(Max(qx, qy), 0.f) - radius;
}

float SegmentSdf(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    float len2 = bax * bax + bay * bay;
    float h = len2 > 0.f ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
    return std::hypot(pax - bax * h, pay - bay * h) - halfWidth;
}

float PolygonSdf(float x, float y, std::span<const float> pts) {
    size_t n = pts.size() / 2;
    if (n < 3) return 1e9f;
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
        float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
        float len2 = ex * ex + ey * ey;
        float h = len2 > 0.f ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0.f;
        float dx = wx - ex * h, dy = wy - ey * h;
        d = Min(d, dx * dx + dy * dy);
        if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    float dist = std::sqrt(d);
    return inside ? -dist : dist;
}

void PaintBubble(Image& img, const RecipeParams& p) {
    float cx = img.width * 0.5f, cy = img.height * 0.5f;
    float r = Min(cx, cy) - 1.f;
    Color base = p.primary;
    bool half = p.kind == 1;
    auto shape = [=](float x, float y) {
        float d = CircleSdf(x, y, cx, cy, r);
        return half ? Max(d, x - cx) : d;
    };
    // A lit sphere: light from the upper left, a darker rim, a soft highlight.
    FillShape(img, shape, [=](float x, float y) {
        float nx = (x - cx) / r, ny = (y - cy) / r;
        float rr = std::min(nx * nx + ny * ny, 1.f);
        float nz = std::sqrt(1.f - rr);
        float lambert = std::max(0.f, -0.45f * nx - 0.55f * ny + 0.70f * nz);
        Color c = Shade(base, 0.62f + 0.55f * lambert);
        float rim = std::clamp((std::sqrt(rr) - 0.86f) / 0.14f, 0.f, 1.f);
        c = Mix(c, Shade(base, 0.55f), rim * 0.7f);
        float hx = nx + 0.36f, hy = ny + 0.42f;
        float spot = std::clamp(1.f - std::sqrt(hx * hx * 1.6f + hy * hy * 2.6f) / 0.36f, 0.f, 1.f);
        c = Mix(c, Color::White(), spot * 0.85f);
        c.a = base.a;
        return c;
    });
}

void PaintCircle(Image& img, const RecipeParams& p) {
    float cx = img.width * 0.5f, cy = img.height * 0.5f;
    float r = Min(cx, cy) - 0.5f;
    float soft = p.a;
    if (soft > 0.f) {
        FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy, r); },
                  [=](float x, float y) {
                      float t = std::hypot(x - cx, y - cy) / r;
                      return p.primary.WithAlpha(p.primary.a * std::clamp((1.f - t) / soft, 0.f, 1.f));
                  });
        return;
    }
    bool half = p.kind == 1;
    FillShape(img, [=](float x, float y) {
        float d = CircleSdf(x, y, cx, cy, r);
        return half ? Max(d, x - cx) : d;
    }, p.primary);
}

void PaintRing(Image& img, const RecipeParams& p) {
    float cx = img.width * 0.5f, cy = img.height * 0.5f;
    float r = Min(cx, cy) - 1.f;
    float t = (p.a > 0.f ? p.a : 0.15f) * r;
    FillShape(img, [=](float x, float y) { return std::fabs(CircleSdf(x, y, cx, cy, r - t * 0.5f)) - t * 0.5f; },
              p.primary);
}

void PaintStar(Image& img, const RecipeParams& p) {
    float cx = img.width * 0.5f, cy = img.height * 0.53f;
    float outer = Min(img.width, img.height) * 0.48f;
    auto pts = StarPoints(cx, cy, outer, outer * 0.48f);
    auto sdf = [&](float x, float y) { return PolygonSdf(x, y, pts) - outer * 0.04f; };
    if (p.kind == 1) {
        FillShape(img, sdf, Color::FromBytes(60, 50, 70, 200));
        StrokeShape(img, sdf, outer * 0.08f, p.secondary);
        return;
    }
    float top = cy - outer, span = 2.f * outer;
    FillShape(img, sdf, [=](float, float y) { return Mix(Shade(p.primary, 1.15f), Shade(p.primary, 0.8f), (y - top) / span); });
    StrokeShape(img, sdf, outer * 0.06f, p.secondary);
}

void PaintPanel(Image& img, const RecipeParams& p) {
    float hw = img.width * 0.5f, hh = img.height * 0.5f;
    float radius = p.a > 0.f ? p.a : 24.f;
    float border = p.b;
    auto outer = [=](float x, float y) { return RoundedBoxSdf(x, y, hw, hh, hw - 0.5f, hh - 0.5f, radius); };
    if (border > 0.f) {
        FillShape(img, outer, p.secondary);
        FillShape(img, [=](float x, float y) {
            return RoundedBoxSdf(x, y, hw, hh, hw - 0.5f - border, hh - 0.5f - border, Max(radius - border, 1.f));
        }, p.primary);
    } else {
        FillShape(img, outer, p.primary);
    }
}

void PaintButton(Image& img, const RecipeParams& p) {
    float hw = img.width * 0.5f, hh = img.height * 0.5f;
    float radius = p.a > 0.f ? p.a : 28.f;
    float lip = img.height * 0.08f;
    Color base = p.primary;
    // A darker lip under the face gives the pressable look.
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, hw, hh, hw - 0.5f, hh - 0.5f, radius); },
              Shade(base, 0.62f));
    float faceH = hh - 0.5f - lip * 0.5f;
    float faceCy = hh - lip * 0.5f;
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, hw, faceCy, hw - 2.f, faceH - 1.5f, radius - 2.f); },
              [=](float, float y) {
                  float t = (y - (faceCy - faceH)) / (2.f * faceH);
                  return Mix(Shade(base, 1.18f), Shade(base, 0.92f), t);
              });
    // Gloss on the upper half.
    FillShape(img, [=](float x, float y) {
        return RoundedBoxSdf(x, y, hw, faceCy - faceH * 0.5f, hw - radius * 0.6f, faceH * 0.32f, radius * 0.5f);
    }, Color::White().WithAlpha(0.22f));
}

void PaintIcon(Image& img, const RecipeParams& p) {
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    const float s = Min(w, h);
    const float cx = w * 0.5f, cy = h * 0.5f;
    auto P = [&](std::initializer_list<float> unit) {  // unit coordinates 0..1 to pixels
        std::vector<float> out;
        int i = 0;
        for (float v : unit) out.push_back((i++ % 2 == 0) ? cx + (v - 0.5f) * s : cy + (v - 0.5f) * s);
        return out;
    };
    Color outline = Color::FromBytes(40, 30, 50, 230);
    switch (p.kind) {
        case kIconCoin: {
            Color gold = Color::FromHex(0xFFC629);
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy, s * 0.47f); }, Shade(gold, 0.72f));
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy - s * 0.02f, s * 0.42f); },
                      [=](float, float y) { return Mix(Shade(gold, 1.15f), gold, (y - cy + s * 0.4f) / (s * 0.8f)); });
            StrokeShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy - s * 0.02f, s * 0.31f); }, s * 0.04f,
                        Shade(gold, 0.75f));
            auto star = StarPoints(cx, cy, s * 0.2f, s * 0.09f);
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, star); }, Shade(gold, 0.75f));
            break;
        }
        case kIconHeart: {
            Color red = Color::FromHex(0xF23D5C);
            auto heart = [=](float x, float y) {
                float l = CircleSdf(x, y, cx - s * 0.2f, cy - s * 0.12f, s * 0.24f);
                float r = CircleSdf(x, y, cx + s * 0.2f, cy - s * 0.12f, s * 0.24f);
                std::array<float, 6> tri = {cx - s * 0.43f, cy - s * 0.02f, cx + s * 0.43f, cy - s * 0.02f, cx, cy + s * 0.42f};
                return Min(Min(l, r), PolygonSdf(x, y, tri));
            };
            FillShape(img, heart, [=](float, float y) { return Mix(Shade(red, 1.2f), Shade(red, 0.85f), (y - cy + s * 0.4f) / (s * 0.8f)); });
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx - s * 0.22f, cy - s * 0.18f, s * 0.07f); },
                      Color::White().WithAlpha(0.6f));
            break;
        }
        case kIconLightning: {
            auto bolt = P({0.62f, 0.04f, 0.22f, 0.56f, 0.47f, 0.56f, 0.36f, 0.96f, 0.80f, 0.40f, 0.54f, 0.40f, 0.70f, 0.04f});
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, bolt) - s * 0.02f; }, outline);
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, bolt) + s * 0.015f; }, Color::FromHex(0xFFE23B));
            break;
        }
        case kIconBomb: {
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx - s * 0.04f, cy + s * 0.08f, s * 0.36f); },
                      [=](float x, float y) {
                          float t = std::hypot(x - (cx - s * 0.16f), y - (cy - s * 0.05f)) / (s * 0.5f);
                          return Mix(Color::FromBytes(110, 110, 130), Color::FromBytes(25, 25, 35), t);
                      });
            FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx + s * 0.18f, cy - s * 0.22f, s * 0.09f, s * 0.07f, s * 0.02f); },
                      Color::FromBytes(70, 70, 85));
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx + s * 0.22f, cy - s * 0.28f, cx + s * 0.34f, cy - s * 0.40f, s * 0.025f); },
                      Color::FromHex(0xC89B5A));
            auto spark = StarPoints(cx + s * 0.37f, cy - s * 0.42f, s * 0.11f, s * 0.05f);
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, spark); }, Color::FromHex(0xFFB020));
            break;
        }
        case kIconRocket: {
            auto body = P({0.5f, 0.04f, 0.66f, 0.24f, 0.66f, 0.70f, 0.34f, 0.70f, 0.34f, 0.24f});
            auto finL = P({0.34f, 0.48f, 0.18f, 0.74f, 0.34f, 0.70f});
            auto finR = P({0.66f, 0.48f, 0.82f, 0.74f, 0.66f, 0.70f});
            auto flame = P({0.38f, 0.72f, 0.62f, 0.72f, 0.5f, 0.97f});
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, flame); }, Color::FromHex(0xFF9A1F));
            FillShape(img, [&](float x, float y) { return Min(PolygonSdf(x, y, finL), PolygonSdf(x, y, finR)); }, Color::FromHex(0xE23B3B));
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, body); },
                      [=](float x, float) { return Mix(Color::White(), Color::FromBytes(170, 180, 200), (x - cx + s * 0.16f) / (s * 0.32f)); });
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy - s * 0.12f, s * 0.08f); }, Color::FromHex(0x3FA9F5));
            break;
        }
        case kIconLaser: {
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx, cy - s * 0.46f, cx, cy + s * 0.46f, s * 0.16f); },
                      Color::FromHex(0xFF3B6B).WithAlpha(0.45f));
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx, cy - s * 0.46f, cx, cy + s * 0.46f, s * 0.07f); },
                      Color::FromHex(0xFF7B9B));
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx, cy - s * 0.46f, cx, cy + s * 0.46f, s * 0.025f); },
                      Color::White());
            break;
        }
        case kIconBrush: {
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx + s * 0.30f, cy - s * 0.36f, cx - s * 0.02f, cy + s * 0.02f, s * 0.06f); },
                      Color::FromHex(0xA0642D));
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx + s * 0.02f, cy - s * 0.02f, cx - s * 0.06f, cy + s * 0.08f, s * 0.09f); },
                      Color::FromBytes(190, 190, 200));
            auto tip = P({0.40f, 0.54f, 0.50f, 0.64f, 0.30f, 0.92f, 0.10f, 0.94f});
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, tip) - s * 0.03f; },
                      [=](float x, float) { return Mix(Color::FromHex(0xFF4A4A), Color::FromHex(0x4A7BFF), (x - cx + s * 0.4f) / (s * 0.5f)); });
            break;
        }
        case kIconGem: {
            auto gem = P({0.5f, 0.94f, 0.04f, 0.38f, 0.22f, 0.12f, 0.78f, 0.12f, 0.96f, 0.38f});
            Color base = p.primary == Color::White() ? Color::FromHex(0x39D2F0) : p.primary;
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, gem); }, Shade(base, 0.8f));
            auto top = P({0.22f, 0.12f, 0.78f, 0.12f, 0.96f, 0.38f, 0.04f, 0.38f});
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, top); }, Shade(base, 1.2f));
            auto facet = P({0.30f, 0.38f, 0.70f, 0.38f, 0.5f, 0.86f});
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, facet); }, base);
            break;
        }
        case kIconDrop: {
            Color blue = Color::FromHex(0x3BA8FF);
            auto drop = [=](float x, float y) {
                float c = CircleSdf(x, y, cx, cy + s * 0.14f, s * 0.30f);
                std::array<float, 6> tri = {cx, cy - s * 0.46f, cx - s * 0.285f, cy + s * 0.05f, cx + s * 0.285f, cy + s * 0.05f};
                return Min(c, PolygonSdf(x, y, tri));
            };
            FillShape(img, drop, [=](float, float y) { return Mix(Shade(blue, 1.25f), Shade(blue, 0.8f), (y - cy + s * 0.4f) / (s * 0.85f)); });
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx - s * 0.12f, cy + s * 0.08f, s * 0.06f); },
                      Color::White().WithAlpha(0.7f));
            break;
        }
        case kIconPadlock: {
            StrokeShape(img, [=](float x, float y) {
                float ring = CircleSdf(x, y, cx, cy - s * 0.12f, s * 0.2f);
                return Max(ring, y - (cy - s * 0.02f)) ;
            }, s * 0.09f, Color::FromBytes(170, 175, 190));
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx - s * 0.2f, cy - s * 0.12f, cx - s * 0.2f, cy + s * 0.05f, s * 0.045f); },
                      Color::FromBytes(170, 175, 190));
            FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx + s * 0.2f, cy - s * 0.12f, cx + s * 0.2f, cy + s * 0.05f, s * 0.045f); },
                      Color::FromBytes(170, 175, 190));
            FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx, cy + s * 0.2f, s * 0.32f, s * 0.25f, s * 0.07f); },
                      Color::FromHex(0xF2B33D));
            FillShape(img, [=](float x, float y) { return Min(CircleSdf(x, y, cx, cy + s * 0.16f, s * 0.06f),
                                                              SegmentSdf(x, y, cx, cy + s * 0.16f, cx, cy + s * 0.3f, s * 0.03f)); },
                      Color::FromBytes(90, 60, 20));
            break;
        }
        case kIconPause: {
            Color c = p.primary;
            FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx - s * 0.17f, cy, s * 0.1f, s * 0.34f, s * 0.05f); }, c);
            FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx + s * 0.17f, cy, s * 0.1f, s * 0.34f, s * 0.05f); }, c);
            break;
        }
        case kIconPlus: {
            Color c = p.primary;
            FillShape(img, [=](float x, float y) {
                return Min(RoundedBoxSdf(x, y, cx, cy, s * 0.4f, s * 0.11f, s * 0.06f), RoundedBoxSdf(x, y, cx, cy, s * 0.11f, s * 0.4f, s * 0.06f));
            }, c);
            break;
        }
        case kIconArrow: {
            // Points right; rotate the sprite for other directions.
            auto arrow = P({0.06f, 0.38f, 0.52f, 0.38f, 0.52f, 0.12f, 0.96f, 0.5f, 0.52f, 0.88f, 0.52f, 0.62f, 0.06f, 0.62f});
            FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, arrow) + s * 0.01f; }, p.primary);
            break;
        }
        case kIconHand: {
            Color skin = Color::FromHex(0xFFD7B0);
            Color edge = Color::FromHex(0xB07A50);
            auto hand = [=](float x, float y) {
                float finger = SegmentSdf(x, y, cx - s * 0.08f, cy - s * 0.38f, cx - s * 0.08f, cy + s * 0.05f, s * 0.085f);
                float palm = RoundedBoxSdf(x, y, cx + s * 0.06f, cy + s * 0.2f, s * 0.25f, s * 0.22f, s * 0.12f);
                float k1 = SegmentSdf(x, y, cx + s * 0.08f, cy - s * 0.02f, cx + s * 0.08f, cy + s * 0.1f, s * 0.075f);
                float k2 = SegmentSdf(x, y, cx + s * 0.23f, cy + 0.f, cx + s * 0.23f, cy + s * 0.12f, s * 0.07f);
                float thumb = SegmentSdf(x, y, cx - s * 0.2f, cy + s * 0.1f, cx - s * 0.3f, cy + s * 0.0f, s * 0.07f);
                return Min(Min(Min(finger, palm), Min(k1, k2)), thumb);
            };
            FillShape(img, [&](float x, float y) { return hand(x, y) - s * 0.025f; }, edge);
            FillShape(img, hand, skin);
            break;
        }
        case kIconClose: {
            Color c = p.primary;
            FillShape(img, [=](float x, float y) {
                return Min(SegmentSdf(x, y, cx - s * 0.3f, cy - s * 0.3f, cx + s * 0.3f, cy + s * 0.3f, s * 0.09f),
                           SegmentSdf(x, y, cx - s * 0.3f, cy + s * 0.3f, cx + s * 0.3f, cy - s * 0.3f, s * 0.09f));
            }, c);
            break;
        }
        case kIconCheck: {
            Color c = p.primary == Color::White() ? Color::FromHex(0x3CC84A) : p.primary;
            FillShape(img, [=](float x, float y) {
                return Min(SegmentSdf(x, y, cx - s * 0.32f, cy + s * 0.02f, cx - s * 0.08f, cy + s * 0.26f, s * 0.09f),
                           SegmentSdf(x, y, cx - s * 0.08f, cy + s * 0.26f, cx + s * 0.34f, cy - s * 0.26f, s * 0.09f));
            }, c);
            break;
        }
        case kIconGear: {
            Color c = p.primary;
            FillShape(img, [=](float x, float y) {
                float ang = std::atan2(y - cy, x - cx);
                float teeth = 0.5f + 0.5f * std::cos(ang * 8.f);
                float r = s * (0.34f + 0.09f * std::clamp(teeth * 2.f - 0.5f, 0.f, 1.f));
                float outer = std::hypot(x - cx, y - cy) - r;
                float hole = -(std::hypot(x - cx, y - cy) - s * 0.14f);
                return Max(outer, hole);
            }, c);
            break;
        }
        default:
            FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy, s * 0.45f); }, p.primary);
    }
}

void PaintEnergyBar(Image& img, const RecipeParams& p) {
    float hw = img.width * 0.5f, hh = img.height * 0.5f;
    float deep = std::clamp(p.MaterialFloatOr("_WaterDeep", 1.f), 0.f, 1.f);
    float level = (1.f - deep) * img.width;
    auto box = [=](float x, float y) { return RoundedBoxSdf(x, y, hw, hh, hw - 0.5f, hh - 0.5f, hh); };
    FillShape(img, box, Color::FromBytes(30, 40, 70, 230));
    FillShape(img, [=](float x, float y) { return Max(RoundedBoxSdf(x, y, hw, hh, hw - 3.f, hh - 3.f, hh - 3.f), x - level); },
              [=](float, float y) { return Mix(Color::FromHex(0x7FE8FF), Color::FromHex(0x1E88E5), y / img.height); });
}

namespace {

Recipe Make(int w, int h, RecipePainter paint, RecipeParams params = {}, SpriteBorder border = {}) {
    Recipe r;
    r.width = w;
    r.height = h;
    r.paint = std::move(paint);
    r.params = params;
    r.border = border;
    return r;
}

RecipeParams Params(Color primary, Color secondary = Color::White(), float a = 0.f, float b = 0.f, int kind = 0) {
    RecipeParams p;
    p.primary = primary;
    p.secondary = secondary;
    p.a = a;
    p.b = b;
    p.kind = kind;
    return p;
}

}  // namespace

namespace {

// Garden art: flowers (kind = petal count, a = petal length), the seed, the pot, the
// fertiliser, the shop, bag and ad marks, the background and the collection frames.
void PaintFlower(Image& img, const RecipeParams& p) {
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    const float s = Min(w, h), cx = w * 0.5f, cy = h * 0.42f;
    Color stem = Color::FromHex(0x3F9B3A);
    FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx, cy, cx, h * 0.97f, s * 0.035f); }, stem);
    FillShape(img, [=](float x, float y) {
        float dx = (x - (cx + s * 0.12f)) / 1.8f, dy = y - h * 0.78f;
        return std::hypot(dx, dy) - s * 0.06f;
    }, Shade(stem, 1.1f));
    const int petals = std::max(3, p.kind);
    const float len = s * (p.a > 0.f ? p.a : 0.22f);
    for (int i = 0; i < petals; ++i) {
        const float ang = 6.2831853f * static_cast<float>(i) / static_cast<float>(petals) - 1.5707963f;
        const float px = cx + std::cos(ang) * len, py = cy + std::sin(ang) * len;
        FillShape(img, [=](float x, float y) { return CircleSdf(x, y, px, py, s * 0.15f); },
                  [=](float x, float y) { return Mix(Shade(p.primary, 1.15f), Shade(p.primary, 0.8f), std::hypot(x - cx, y - cy) / (len + s * 0.15f)); });
    }
    FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy, s * 0.12f); }, p.secondary);
    FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx - s * 0.04f, cy - s * 0.04f, s * 0.04f); }, Color::White().WithAlpha(0.5f));
}

void PaintSeed(Image& img, const RecipeParams& p) {
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    const float s = Min(w, h), cx = w * 0.5f, cy = h * 0.55f;
    FillShape(img, [=](float x, float y) { return std::hypot((x - cx) / 0.75f, y - cy) - s * 0.28f; },
              [=](float x, float y) { return Mix(Color::FromHex(0xC9924F), Color::FromHex(0x7A4E24), (y - cy + s * 0.3f) / (s * 0.6f)); });
    FillShape(img, [=](float x, float y) { return SegmentSdf(x, y, cx, cy - s * 0.26f, cx + s * 0.12f, cy - s * 0.44f, s * 0.03f); },
              Color::FromHex(0x4CC84A));
    FillShape(img, [=](float x, float y) { return std::hypot((x - (cx + s * 0.2f)) / 1.6f, y - (cy - s * 0.44f)) - s * 0.06f; },
              Color::FromHex(0x6BDD5A));
}

void PaintPot(Image& img, const RecipeParams& p) {
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    std::array<float, 8> body = {w * 0.14f, h * 0.30f, w * 0.86f, h * 0.30f, w * 0.72f, h * 0.96f, w * 0.28f, h * 0.96f};
    FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, body); },
              [=](float x, float) { return Mix(Shade(p.primary, 1.15f), Shade(p.primary, 0.75f), x / w); });
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, w * 0.5f, h * 0.24f, w * 0.45f, h * 0.1f, h * 0.04f); },
              Shade(p.primary, 0.9f));
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, w * 0.5f, h * 0.2f, w * 0.4f, h * 0.03f, h * 0.02f); },
              Color::FromHex(0x5A3A1E));
}

void PaintSack(Image& img, const RecipeParams& p) {
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    const float s = Min(w, h), cx = w * 0.5f;
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx, h * 0.62f, s * 0.34f, s * 0.32f, s * 0.14f); },
              [=](float x, float) { return Mix(Shade(p.primary, 1.15f), Shade(p.primary, 0.8f), x / w); });
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx, h * 0.24f, s * 0.2f, s * 0.1f, s * 0.05f); }, Shade(p.primary, 0.85f));
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx, h * 0.33f, s * 0.22f, s * 0.03f, s * 0.02f); }, p.secondary);
    if (p.kind == 1) {  // a drop of fertiliser on the sack
        FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, h * 0.66f, s * 0.13f); }, Color::FromHex(0x4CC84A));
    } else if (p.kind == 2) {  // the shop's awning stripes
        for (int i = 0; i < 3; ++i) {
            const float x0 = cx - s * 0.2f + static_cast<float>(i) * s * 0.2f;
            FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, x0, h * 0.6f, s * 0.05f, s * 0.2f, s * 0.02f); }, p.secondary);
        }
    }
}

void PaintAdMark(Image& img, const RecipeParams&) {
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    const float s = Min(w, h), cx = w * 0.5f, cy = h * 0.5f;
    FillShape(img, [=](float x, float y) { return RoundedBoxSdf(x, y, cx, cy, s * 0.44f, s * 0.34f, s * 0.1f); }, Color::FromHex(0x7B4BD6));
    std::array<float, 6> play = {cx - s * 0.12f, cy - s * 0.18f, cx - s * 0.12f, cy + s * 0.18f, cx + s * 0.2f, cy};
    FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, play); }, Color::White());
}

void AddGardenRecipes(SpriteAtlas& atlas) {
    struct FlowerLook { unsigned petal, centre; int petals; float len; };
    // Flowers 1..10, then the two mystery seeds as question-mark blooms.
    const FlowerLook kFlowers[12] = {
        {0xFFFFFF, 0xFFD23A, 8, 0.22f}, {0xF2547A, 0xFFE27A, 3, 0.17f}, {0xFFC629, 0x7A4E24, 12, 0.24f},
        {0xE23B3B, 0xB01E2E, 5, 0.14f}, {0xFFB6D9, 0xFFE27A, 6, 0.22f}, {0xC77DFF, 0xFFF6E6, 5, 0.2f},
        {0x9B7BFF, 0x6A4BD6, 7, 0.18f}, {0xFF8FB0, 0xE2476E, 9, 0.16f}, {0xFFD0E6, 0xFFC629, 8, 0.24f},
        {0xBFD8FF, 0xFFFFFF, 6, 0.24f}, {0xB0B6C8, 0xFFFFFF, 5, 0.2f},  {0x56DBFF, 0xFFFFFF, 6, 0.2f},
    };
    for (int i = 0; i < 12; ++i) {
        const FlowerLook& f = kFlowers[i];
        atlas.AddRecipe("flower_" + std::to_string(i + 1),
                        Make(128, 128, PaintFlower, Params(Color::FromHex(f.petal), Color::FromHex(f.centre), f.len, 0, f.petals)));
    }
    atlas.AddRecipe("flower_seed", Make(128, 128, PaintSeed));
    atlas.AddRecipe("flower_pot", Make(128, 96, PaintPot, Params(Color::FromHex(0xD9733A))));
    atlas.AddRecipe("garden_fertilizer", Make(128, 128, PaintSack, Params(Color::FromHex(0xC9955A), Color::FromHex(0x7A4E24), 0, 0, 1)));
    atlas.AddRecipe("garden_bag", Make(128, 128, PaintSack, Params(Color::FromHex(0xE0B070), Color::FromHex(0x8A5A2A))));
    atlas.AddRecipe("garden_shop", Make(128, 128, PaintSack, Params(Color::FromHex(0xF0433A), Color::White(), 0, 0, 2)));
    atlas.AddRecipe("garden_ad", Make(96, 96, PaintAdMark));
    atlas.AddRecipe("garden_background", Make(64, 128, [](Image& img, const RecipeParams&) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const float t = static_cast<float>(y) / static_cast<float>(img.height);
                img.SetPixel(x, y, t < 0.35f ? Mix(Color::FromHex(0x8FD3FF), Color::FromHex(0xCDEEFF), t / 0.35f)
                                         : Mix(Color::FromHex(0x8CCB6A), Color::FromHex(0x4E9A3A), (t - 0.35f) / 0.65f));
            }
    }));
    const SpriteBorder frameBorder{30, 30, 30, 30};
    atlas.AddRecipe("garden_frame_ordinary", Make(128, 128, PaintPanel, Params(Color::FromHex(0xEAF7E2), Color::FromHex(0x77E941), 24.f, 6.f), frameBorder));
    atlas.AddRecipe("garden_frame_rare", Make(128, 128, PaintPanel, Params(Color::FromHex(0xE2F4FF), Color::FromHex(0x56DBFF), 24.f, 6.f), frameBorder));
    atlas.AddRecipe("garden_frame_legend", Make(128, 128, PaintPanel, Params(Color::FromHex(0xF3E2FF), Color::FromHex(0x8000C2), 24.f, 6.f), frameBorder));
}

}  // namespace

void AddBuiltInRecipes(SpriteAtlas& atlas) {
    for (const NamedColor& c : kBubbleColors) {
        std::string n(c.name);
        atlas.AddRecipe("bubble_" + n, Make(128, 128, PaintBubble, Params(c.color)));
        atlas.AddRecipe("bubble_" + n + "_half", Make(128, 128, PaintBubble, Params(c.color, Color::White(), 0, 0, 1)));
        atlas.AddRecipe("aim_" + n, Make(128, 128, PaintRing, Params(c.color.WithAlpha(0.85f), Color::White(), 0.2f)));
        atlas.AddRecipe("line_" + n, Make(32, 32, PaintCircle, Params(c.color)));
    }
    // The purple sprites of the colour maps are the violet ones.
    atlas.AddRecipe("bubble_purple", Make(128, 128, PaintBubble, Params(kBubbleColors[6].color)));
    atlas.AddRecipe("bubble_purple_half", Make(128, 128, PaintBubble, Params(kBubbleColors[6].color, Color::White(), 0, 0, 1)));
    atlas.AddRecipe("bubble_white", Make(128, 128, PaintBubble, Params(Color::FromBytes(235, 235, 240))));

    atlas.AddRecipe("white", Make(4, 4, [](Image& img, const RecipeParams&) {
        std::fill(img.rgba.begin(), img.rgba.end(), uint8_t{255});
    }));
    atlas.AddRecipe("square", Make(64, 64, [](Image& img, const RecipeParams&) {
        std::fill(img.rgba.begin(), img.rgba.end(), uint8_t{255});
    }, {}, {8, 8, 8, 8}));
    atlas.AddRecipe("circle", Make(128, 128, PaintCircle, Params(Color::White())));
    atlas.AddRecipe("half_circle", Make(128, 128, PaintCircle, Params(Color::White(), Color::White(), 0, 0, 1)));
    atlas.AddRecipe("soft_circle", Make(64, 64, PaintCircle, Params(Color::White(), Color::White(), 1.f)));
    atlas.AddRecipe("ring", Make(128, 128, PaintRing, Params(Color::White(), Color::White(), 0.14f)));
    atlas.AddRecipe("dot", Make(32, 32, PaintCircle, Params(Color::White())));
    atlas.AddRecipe("star", Make(128, 128, PaintStar, Params(Color::FromHex(0xFFD23A), Color::FromHex(0xB8741A))));
    atlas.AddRecipe("star_empty", Make(128, 128, PaintStar, Params(Color::FromHex(0xFFD23A), Color::FromBytes(150, 140, 170), 0, 0, 1)));

    SpriteBorder panelBorder{40, 40, 40, 40};
    atlas.AddRecipe("panel", Make(128, 128, PaintPanel, Params(Color::FromHex(0xFFF6E6), Color::FromHex(0xC9955A), 30.f, 6.f), panelBorder));
    atlas.AddRecipe("panel_dark", Make(128, 128, PaintPanel, Params(Color::FromBytes(20, 26, 48, 220), Color::FromBytes(90, 110, 170), 30.f, 4.f), panelBorder));
    atlas.AddRecipe("rounded_rect", Make(128, 128, PaintPanel, Params(Color::White(), Color::White(), 30.f, 0.f), panelBorder));
    struct ButtonColor { const char* name; unsigned hex; };
    constexpr ButtonColor kButtons[] = {{"green", 0x4CC84A}, {"blue", 0x2E86FF}, {"red", 0xF0433A},
                                        {"yellow", 0xFFC629}, {"gray", 0x9AA0AE}};
    for (const ButtonColor& b : kButtons) {
        atlas.AddRecipe(std::string("button_") + b.name,
                        Make(128, 128, PaintButton, Params(Color::FromHex(b.hex), Color::White(), 30.f), {44, 44, 44, 44}));
    }

    struct IconEntry { const char* name; IconKind kind; Color color; };
    const IconEntry kIcons[] = {
        {"coin", kIconCoin, Color::White()},      {"heart", kIconHeart, Color::White()},
        {"lightning", kIconLightning, Color::White()}, {"bomb", kIconBomb, Color::White()},
        {"rocket", kIconRocket, Color::White()},  {"laser", kIconLaser, Color::White()},
        {"brush", kIconBrush, Color::White()},    {"gem", kIconGem, Color::White()},
        {"drop", kIconDrop, Color::White()},      {"padlock", kIconPadlock, Color::White()},
        {"pause", kIconPause, Color::White()},    {"plus", kIconPlus, Color::White()},
        {"arrow", kIconArrow, Color::White()},    {"hand", kIconHand, Color::White()},
        {"close", kIconClose, Color::White()},    {"check", kIconCheck, Color::White()},
        {"gear", kIconGear, Color::White()},
    };
    for (const IconEntry& e : kIcons) {
        atlas.AddRecipe(std::string("icon_") + e.name, Make(128, 128, PaintIcon, Params(e.color, Color::White(), 0, 0, e.kind)));
    }
    Recipe bar = Make(256, 48, PaintEnergyBar);
    bar.readsMaterialFloats = {"_WaterDeep"};
    bar.border = {24, 0, 24, 0};
    atlas.AddRecipe("energy_bar", std::move(bar));
    AddGardenRecipes(atlas);
}

}  // namespace engine::recipes
