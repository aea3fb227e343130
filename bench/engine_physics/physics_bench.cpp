// The aim line's cost: a ray with up to five wall bounces among 400 bubble colliders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/world.h"
#include "engine/physics/physics_2d.h"

namespace {

using namespace engine;

// A board of 11 columns between two walls, 400 bubbles stacked from y = 10 upwards.
struct Board {
    unsigned mask = 0;
    Board() {
        World::Clear();
        int bubble = Layers::Add("Bubble"), wall = Layers::Add("Wall");
        mask = LayerMask::GetMask({"Bubble", "Wall"});
        GameObject& container = GameObject::Create("Bubbles");
        for (int i = 0; i < 400; ++i) {
            int row = i / 11, col = i % 11;
            GameObject& b = GameObject::Create("B" + std::to_string(i), &container);
            b.SetLayer(bubble);
            b.SetTag("Ball");
            float x = -5.f + col + (row % 2 ? 0.5f : 0.f);
            b.GetTransform().SetLocalPosition({std::min(x, 5.f), 10.f + row * 0.866f, 0});
            b.AddComponent<CircleCollider2D>(0.5f);
        }
        for (float x : {-5.5f, 5.5f}) {
            GameObject& w = GameObject::Create("Wall");
            w.SetLayer(wall);
            w.AddComponent<EdgeCollider2D>(std::vector<Vec2>{{x, -20}, {x, 60}});
        }
        Physics2D::SyncTransforms();
    }
    ~Board() { World::Clear(); }
};

// The shooter's bounced cast: returns the number of points on the line.
int BouncedCast(Vec2 origin, Vec2 dir, int maxReflect, unsigned mask) {
    int points = 0;
    for (int cast = 0; cast <= maxReflect; ++cast) {
        RaycastHit2D hit = Physics2D::Raycast(origin, dir, Physics2D::kInfinity, mask);
        if (!hit) break;
        ++points;
        if (hit.HitObject()->CompareTag("Ball")) break;
        dir = Vec2::Reflect(dir, hit.normal);
        origin = {hit.point.x >= 0 ? hit.point.x - 0.01f : hit.point.x + 0.01f, hit.point.y};
    }
    return points;
}

void BM_AimRayFiveBounces(benchmark::State& state) {
    Board board;
    // Shallow enough to bounce five times before reaching the bubbles.
    Vec2 dir = Vec2{1.f, 0.3f}.Normalized();
    int points = BouncedCast({0, -8}, dir, 5, board.mask);
    if (points != 6) state.SkipWithError(("expected 6 line points, got " + std::to_string(points)).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(BouncedCast({0, -8}, dir, 5, board.mask));
}
BENCHMARK(BM_AimRayFiveBounces)->Unit(benchmark::kMicrosecond);

void BM_AimRaySweep(benchmark::State& state) {
    Board board;
    int k = 0;
    for (auto _ : state) {
        float a = 0.2f + 0.002f * static_cast<float>(k++ % 1000);  // from shallow to steep
        benchmark::DoNotOptimize(BouncedCast({0, -8}, {std::cos(a), std::sin(a)}, 5, board.mask));
    }
}
BENCHMARK(BM_AimRaySweep)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllThroughBoard(benchmark::State& state) {
    Board board;
    for (auto _ : state) benchmark::DoNotOptimize(Physics2D::RaycastAll({0, 0}, {0.1f, 1.f}, 40.f));
}
BENCHMARK(BM_RaycastAllThroughBoard)->Unit(benchmark::kMicrosecond);

// What the first query of a frame pays to read 400 transforms.
void BM_SyncTransforms(benchmark::State& state) {
    Board board;
    for (auto _ : state) Physics2D::SyncTransforms();
}
BENCHMARK(BM_SyncTransforms)->Unit(benchmark::kMicrosecond);

}  // namespace
