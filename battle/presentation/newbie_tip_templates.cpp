#include "battle/presentation/newbie_tip_templates.h"

#include <string>

#include "battle/presentation/newbie_guide_base_panel.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "ui/util.h"
#include "engine/object/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace Battle {

namespace {

namespace Kit = Common::UiKit;
using engine::Color;
using engine::GameObject;

GameObject& Bubble(const std::string& name, GameObject& parent, engine::Vec2 pos, const std::string& sprite) {
    GameObject& go = Kit::Rect(name, &parent, {0.5f, 0.5f}, pos, {110.f, 110.f});
    Kit::AddImage(go, sprite).SetRaycastTarget(false);
    return go;
}

// Level 1: drag to aim, release to shoot at a row of bubbles.
GameObject& BuildLevel1(GameObject* parent) {
    GameObject& root = Kit::Stretch("NewbieGuide_Level1", parent);
    auto& panel = root.AddComponent<NewbieGuide_Leve1>();

    GameObject& effected = Kit::Rect("Effected", &root, {0.5f, 0.5f}, {0.f, 300.f}, {600.f, 240.f});
    panel.effectedGroup = &effected.AddComponent<engine::CanvasGroup>();
    GameObject& row = Kit::Rect("Row", &effected, {0.5f, 0.5f}, {0.f, 0.f}, {600.f, 120.f});
    for (int i = 0; i < 4; ++i) {
        GameObject& b = Bubble("Bubble" + std::to_string(i), row, {-165.f + 110.f * static_cast<float>(i), 0.f}, "bubble_blue");
        b.AddComponent<engine::CanvasGroup>();
    }
    Bubble("Lone", effected, {-110.f, -100.f}, "bubble_blue").AddComponent<engine::CanvasGroup>();

    GameObject& line = Kit::Rect("Line", &root, {0.5f, 0.5f}, {0.f, -420.f}, {10.f, 10.f});
    line.AddComponent<engine::CanvasGroup>();
    panel.lineTran = &line;
    panel.lineCount = 5;
    panel.shooterGo = &Bubble("Shooter", root, {0.f, -420.f}, "bubble_blue");
    // Mirrored by the guide: the shot lands at the left end of the row.
    panel.shooterDest = &Kit::Rect("ShooterDest", &root, {0.5f, 0.5f}, {165.f, 300.f}, {10.f, 10.f});

    // A small finger at scale 24, tilted; the guide straightens it and grows it to 30.
    GameObject& finger = Kit::Rect("Finger", &root, {0.5f, 0.5f}, {120.f, -560.f}, {4.f, 4.f});
    Kit::AddImage(finger, "icon_hand", Color{1.f, 1.f, 1.f, 0.f}).SetRaycastTarget(false);
    finger.GetTransform().SetLocalScale({24.f, 24.f, 24.f});
    finger.GetTransform().SetLocalEulerZ(20.f);
    panel.fingerTran = &finger;
    panel.fingerDest = &Kit::Rect("FingerDest", &root, {0.5f, 0.5f}, {260.f, -700.f}, {10.f, 10.f});

    panel.startBtn = &Kit::MakeButton("Start", &root, {0.5f, 0.f}, {0.f, 220.f}, {360.f, 140.f}, "button_green", "Start");
    return root;
}

}  // namespace

void RegisterLevelStartTipTemplates() {
    const std::string level1 = std::string(NewbieTipsManager::kTemplatePrefix) + "1";
    if (!engine::Templates::Has(level1)) engine::Templates::Register(level1, BuildLevel1);
}

}  // namespace Battle
