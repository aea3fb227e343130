// One frame of the loop with 10,000 updating components and 1,000 running tweens
// (goal: at most 0.25 ms a frame, 1.5 % of a 60 Hz frame).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/time.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/task/task.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;

// A component with a little per-frame work, as game components have.
class Spinner final : public Component {
public:
    float angle = 0.f;

protected:
    void Update() override { angle += 90.f * Time::DeltaTime(); }
};

void BuildScene(int objects, int componentsPerObject, int tweens) {
    for (int i = 0; i < objects; ++i) {
        GameObject& go = GameObject::Create(std::to_string(i));
        for (int c = 0; c < componentsPerObject; ++c) go.AddComponent<Spinner>();
        if (i < tweens) {
            // Endless, so every measured frame has the same 1,000 tweens running.
            TweenLocalMove(go.GetTransform(), {1.f, 2.f, 0.f}, 1.f + 0.001f * i).SetLoops(-1, LoopType::Yoyo)
                .SetEase(Ease::InOutSine);
        }
    }
}

void BM_Frame(benchmark::State& state, int objects, int componentsPerObject, int tweens) {
    test::HeadlessEngine engine(1.0 / 60.0);
    BuildScene(objects, componentsPerObject, tweens);
    engine.Step(2);  // Awake/Start done
    for (auto _ : state) Engine::Tick();
    state.counters["components"] = static_cast<double>(World::ComponentCount());
    state.counters["tweens"] = static_cast<double>(TweenManager::ActiveCount());
}

// The case: 10,000 components on 10,000 objects, 1,000 of them tweened.
void BM_Frame10kComponents1kTweens(benchmark::State& state) { BM_Frame(state, 10000, 1, 1000); }
// Only the tweens, and only the components, to see where the time goes.
void BM_Frame1kTweensOnly(benchmark::State& state) { BM_Frame(state, 1000, 0, 1000); }
void BM_Frame10kComponentsOnly(benchmark::State& state) { BM_Frame(state, 10000, 1, 0); }

BENCHMARK(BM_Frame10kComponents1kTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame1kTweensOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame10kComponentsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
