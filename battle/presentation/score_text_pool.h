#pragma once
// The battle's floating score texts, reused through the object pool on the same object.
// Shown only in the score modes (Normal, CollectGems, SaveTheMars).

#include <functional>

#include "battle/bubbles/scores_text_sink.h"
#include "core/object_pool.h"
#include "engine/object/game_object.h"

namespace Battle {

class ScoresTextPool final : public ScoresTextSink {
public:
    static ScoresTextPool* Instance();

    void Play(const std::string& str, engine::Vec3 pos) override;

    engine::Ref<Common::ObjectPool> objectPool;
    // The canvas node the labels are drawn under (the battle's HUD canvas).
    engine::Ref<engine::GameObject> labelLayer;
    // The mode of the level being played; by default the loaded level file's.
    std::function<int()> gameMode;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int CurrentMode() const;
};

}  // namespace Battle
