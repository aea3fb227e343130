#pragma once
// What the turn and the bubble kinds need of the battle's HUD and shot queue, which live in
// layers built later. Each is a scene component that makes itself current when it starts;
// without a live current one the turn skips the call (a board driven alone, in tests).

#include "battle/score_calculation.h"
#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/task/task.h"

namespace Battle {

namespace detail {
template <class T>
class CurrentSlot {
public:
    static T* Current() {
        T* p = Slot().Get();
        return p && !p->IsMarkedForDestroy() ? p : nullptr;
    }
    static void SetCurrent(T* p) { Slot() = p; }

private:
    static engine::Ref<T>& Slot() {
        static engine::Ref<T> current;
        return current;
    }
};
}  // namespace detail

// The battle's goal bar and energy bar.
class TurnHud : public engine::Component, public detail::CurrentSlot<TurnHud> {
public:
    // Animates the score bar and counter; the turn awaits it with its animation.
    virtual engine::Task<> ProcessUpdate(const ScoreResult& result) = 0;
    // Animates the collected count of a coin or drop level.
    virtual engine::Task<> CoinProcessUpdate(int collected) = 0;
    // A turn that did not win is over; feeds the energy bar with the bubbles it removed.
    virtual void OnTurnEnd(int destroyedCount) = 0;
    // World positions the collectables fly to: the goal icon (gems), the coin icon and the
    // progress bar (water drops).
    virtual engine::Vec3 TargetImagePosition() const = 0;
    virtual engine::Vec3 CoinIconPosition() const = 0;
    virtual engine::Vec3 ProcessImagePosition() const = 0;
};

// The shots left (the launcher's hand). Setting clamps at 0 and announces the new count.
class ShotCounter : public engine::Component, public detail::CurrentSlot<ShotCounter> {
public:
    virtual int CurrentBubbles() const = 0;
    virtual void SetCurrentBubbles(int count) = 0;
};

}  // namespace Battle
