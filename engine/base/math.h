/*
 * Header-only arithmetic on plain float values, passed and returned by copy, with no shared state.
 * The vector types build their distance, interpolation and reflection helpers from their own
 * operators, and Color and Rect follow the same pattern. Ranges are mostly left to the caller:
 * interpolation extrapolates, colour arithmetic may leave 0..1 and rectangles may have negative
 * sizes. Clamping happens in the few helpers that convert or limit a value, such as ToByte,
 * Clamp01 and SaturatingAdd.
 */
#pragma once
// Small value types shared by the engine: 2D/3D vectors, colours and rectangles.

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 Zero() { return {0.f, 0.f}; }
    static constexpr Vec2 One() { return {1.f, 1.f}; }
    static constexpr Vec2 Up() { return {0.f, 1.f}; }
    static constexpr Vec2 Down() { return {0.f, -1.f}; }
    static constexpr Vec2 Left() { return {-1.f, 0.f}; }
    static constexpr Vec2 Right() { return {1.f, 0.f}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked; Normalized tests the length first for that reason.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vec2 operator*(float s, Vec2 v) { return {v.x * s, v.y * s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
    // Exact comparison of both floats, so results of different calculations may differ by
    // rounding; Approximately compares single values with a tolerance.
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;

    constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    // z of the 3D cross product: positive when o is counter-clockwise from this.
    constexpr float Cross(Vec2 o) const { return x * o.y - y * o.x; }
    float Length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which is enough for comparing distances as long as the other side is
    // squared too: within radius 3 means SqrLength() <= 9.
    constexpr float SqrLength() const { return x * x + y * y; }
    // Unit vector in the same direction; zero for a (near) zero vector.
    Vec2 Normalized() const {
        float len = Length();
        // The threshold keeps a tiny length from being used as a divisor. A NaN length also fails
        // the comparison and gives the zero vector.
        return len > 1e-6f ? Vec2{x / len, y / len} : Vec2{};
    }
    // Component-wise product.
    constexpr Vec2 Scaled(Vec2 o) const { return {x * o.x, y * o.y}; }

    static constexpr float Dot(Vec2 a, Vec2 b) { return a.Dot(b); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // t is not clamped: between 0 and 10, t = 1.5 gives 15. Callers that need to stay between a
    // and b can pass t through Clamp01.
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // Mirror of a direction about a surface with the given unit normal.
    static constexpr Vec2 Reflect(Vec2 direction, Vec2 normal) {
        // Removes the part along the normal twice. For direction (1, -1) and normal (0, 1) the dot
        // product is -1, so the result is (1, -1) - (0, -2) = (1, 1). A normal that is not of unit
        // length scales that part wrongly.
        return direction - normal * (2.f * direction.Dot(normal));
    }
};

struct Vec3 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
    // Explicit, so a Vec2 does not turn into a Vec3 with z = 0 unnoticed.
    constexpr explicit Vec3(Vec2 v, float z_ = 0.f) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vec3 Zero() { return {0.f, 0.f, 0.f}; }
    static constexpr Vec3 One() { return {1.f, 1.f, 1.f}; }

    constexpr Vec2 XY() const { return {x, y}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    friend constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;

    constexpr float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters, since swapping the operands flips the sign: (1, 0, 0) with (0, 1, 0) gives
    // (0, 0, 1). For inputs with z = 0, the z result equals Vec2::Cross.
    constexpr Vec3 Cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float len = Length();
        // Same near-zero rule as Vec2::Normalized.
        return len > 1e-6f ? Vec3{x / len, y / len, z / len} : Vec3{};
    }
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }

    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

// Linear RGBA, each channel 0..1.
struct Color {
    // A default Color is opaque white, the neutral value for multiplying colours.
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
    static constexpr Color Red() { return {1.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Green() { return {0.f, 1.f, 0.f, 1.f}; }
    static constexpr Color Blue() { return {0.f, 0.f, 1.f, 1.f}; }
    static constexpr Color Yellow() { return {1.f, 0.92f, 0.016f, 1.f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }
    // From 0..255 channels.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // The float divisor avoids integer division, which would turn 128 / 255 into 0 instead of
        // about 0.502. Inputs outside 0..255 are not clamped.
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // From 0xRRGGBB.
    static constexpr Color FromHex(unsigned rgb, float alpha = 1.f) {
        // Each shift and mask isolates one byte: 0xFF8000 gives 255, 128 and 0, so about (1,
        // 0.502, 0). Bits above the low 24 are ignored, so alpha comes only from the parameter.
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
    }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour; follow with WithAlpha to keep the old alpha.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Channels may go negative here, and Lerp relies on it when a channel falls from x to y, so
    // clamping would break fades downwards.
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    friend constexpr bool operator==(Color x, Color y) = default;

    static constexpr Color Lerp(Color x, Color y, float t) { return x + (y - x) * t; }
    // A channel as 0..255, clamped and rounded.
    static int ToByte(float channel) {
        // Clamping comes before scaling, so 1.2 gives 255 and -0.1 gives 0. lround rounds halves
        // away from zero: 0.5 becomes 127.5, then 128.
        return static_cast<int>(std::lround(std::clamp(channel, 0.f, 1.f) * 255.f));
    }
};

// Axis-aligned rectangle: position is the minimum corner (bottom-left in y-up space).
struct Rect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    // Expects min to be no greater than max on both axes. Swapped corners give a negative size,
    // and Contains is then false for every point.
    static constexpr Rect FromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    static constexpr Rect FromCenter(Vec2 center, Vec2 size) {
        // Centre (5, 5) with size (4, 2) gives the corner (3, 4).
        return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
    }

    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
    constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vec2 Size() const { return {width, height}; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    // Inclusive of the edges.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool Overlaps(const Rect& o) const {
        // Strict comparisons, so rectangles that only share an edge do not overlap: x ranges 0..10
        // and 10..20 fail on 10 < 10, although Contains accepts x = 10 for both.
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and comes back unchanged.
constexpr float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
// The tolerance is absolute, not relative. Above 128, neighbouring floats are already more than
// 1e-5 apart, so the default there accepts only equal values; pass a larger epsilon for big
// numbers.
inline bool Approximately(float a, float b, float epsilon = 1e-5f) { return std::fabs(a - b) <= epsilon; }

// a + b, held at the int range instead of wrapping: counters read from files add safely.
constexpr int SaturatingAdd(int a, int b) {
    // Widening one operand first makes the addition 64-bit, so it cannot overflow: 2147483647 + 1
    // becomes 2147483648, which is then held at 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    return sum > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : sum < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                   : static_cast<int>(sum);
}

}  // namespace engine
