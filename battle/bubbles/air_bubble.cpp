/*
 * Lets a bubble pop on contact instead of by matching. Awake hangs a child trigger area on it, and
 * a body entering that area or a landing shot leads to WhenHit, which scores, reports the task
 * step, leaves the grid and destroys the object. The ordinary pop goes through MatchedAnim
 * instead.
 */
#include "battle/bubbles/air_bubble.h"

#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/bubble_templates.h"
#include "core/services.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "core/daily_task_event.h"

namespace Battle::Bubble {

void AirBubbleBase::Awake() {
    auto& area = engine::GameObject::Create("TriggerArea", &GetGameObject());
    area.SetLayer(engine::Layers::kIgnoreRaycast);
    area.AddComponent<engine::CircleCollider2D>(kTriggerRadius).SetTrigger(true);
    area.AddComponent<AirTriggerArea>().air = this;
}

void AirBubbleBase::SetCanTrigger(bool value) {
    canTrigger = value;
    GetGameObject().SetLayer(value ? engine::Layers::kIgnoreRaycast : engine::Layers::Add(kBubbleLayer));
}

void AirBubbleBase::WhenHit() {
    // The shot that lands in the cell both enters the area and hits the bubble: one pop.
    if (!canTrigger || isTrigger) return;
    BubbleAnim::PlaySound("AirBubble");
    // Set before the calls below, so that a further contact finds the pop already done and scores
    // nothing.
    isTrigger = true;
    // Written before the destroy, because Bubble::OnDestroy reads the score for its text.
    Info.scores = 50;
    Manager::TaskEventArg step;
    step.dailyTaskType = Manager::DailyTaskType::TrigAir;
    step.taskProgress = 1;
    Common::Services::Get<ITaskSink>().OnTriggerTask(step);
    BubbleMatrix::Instance().RemoveBubble(this);
    engine::Destroy(GetGameObject());
}

void AirBubbleBase::OnHit(Bubble*) {
    TriggerAttachments(AttachDetectType::Hit);
    WhenHit();
}

// After WhenHit the object is already being destroyed, so this destroys it only on an ordinary
// pop.
engine::Task<> AirBubbleBase::MatchedAnim() {
    if (!isTrigger) engine::Destroy(GetGameObject());
    co_return;
}

void AirTriggerArea::OnTriggerEnter2D(engine::Collider2D&) {
    if (AirBubbleBase* a = air.Get()) a->WhenHit();
}

}  // namespace Battle::Bubble
