#pragma once
// Opens a level's tip panel at the start of a Normal-mode battle. A level has a tip exactly
// when a template "NewbieGuide_Level<id>" is registered; nothing about tips is stored.
// Each battle scene brings its own manager, which registers itself when created.

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Battle {

class NewbieGuideBasePanel;

class NewbieTipsManager final : public engine::Component {
public:
    static constexpr const char* kTemplatePrefix = "NewbieGuide_Level";

    // The backdrop behind tip panels, shown while a tip is up.
    engine::Ref<engine::GameObject> mask;

    // The live manager, looked up in the loaded scenes when the registered one is gone.
    static NewbieTipsManager* Instance();
    // A manager stretched over parent (a canvas), with an inactive dark backdrop.
    static NewbieTipsManager& Create(engine::GameObject& parent);

    // Copies the level's template under the manager and shows it. No template: nothing.
    // Returns the opened panel, or null.
    NewbieGuideBasePanel* ShowNewbiePanel(int levelId);
    void ShowMask();
    void HideMask();

protected:
    void Awake() override { mInstance = this; }

private:
    static inline engine::Ref<NewbieTipsManager> mInstance;
};

// Registers the built-in tip templates.
void InstallLevelStartTips();
// Opens the level-start tip of a level through the scene's manager (made over the scene's
// canvas when the scene has none); nothing for a level without a tip.
void ShowLevelStartTip(int levelId);

}  // namespace Battle
