/*
 * Shows score texts by borrowing labels from the object pool. Awake readies the pool and registers
 * this sink; Play then takes a label and starts it, and the label returns itself later. Instance
 * falls back to a scene search when the registered sink is not of this type.
 */
#include "battle/presentation/score_text_pool.h"

#include "battle/presentation/score_text.h"
#include "core/global.h"
#include "engine/object/game_object.h"

namespace Battle {

ScoresTextPool* ScoresTextPool::Instance() {
    if (auto* current = dynamic_cast<ScoresTextPool*>(ScoresTextSink::Current())) return current;
    auto* found = engine::FindObjectOfType<ScoresTextPool>();
    if (found) ScoresTextSink::SetCurrent(found);
    return found;
}

void ScoresTextPool::Awake() {
    if (!objectPool.Get()) objectPool = GetComponent<Common::ObjectPool>();
    if (auto* pool = objectPool.Get()) pool->Init();
    ScoresTextSink::SetCurrent(this);
}

void ScoresTextPool::OnDestroy() {
    // Leaves a sink registered since then in place.
    if (ScoresTextSink::Current() == this) ScoresTextSink::SetCurrent(nullptr);
}

int ScoresTextPool::CurrentMode() const {
    if (gameMode) return gameMode();
    const auto& table = Common::Global::Config::levelConfigTable;
    return table && table->level ? static_cast<int>(table->level->mode) : 0;
}

void ScoresTextPool::Play(const std::string& str, engine::Vec3 pos) {
    // Modes above 2 show no score texts.
    if (CurrentMode() > 2) return;
    Common::ObjectPool* pool = objectPool.Get();
    engine::GameObject* go = pool ? pool->GetObj() : nullptr;
    if (!go) return;
    if (auto* label = go->GetComponent<ScoresText>()) label->Show(str, pos);
}

}  // namespace Battle
