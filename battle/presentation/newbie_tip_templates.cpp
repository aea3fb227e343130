/*
 * Builds the level tip panels out of look files and registers one template for each row of
 * kTipLooks. Registering stores only a small factory; when a template is instantiated, BuildTip
 * creates the look and calls the row's binder. The binder adds the panel class through Add, which
 * fills the shared nodes with BindBase, and then binds the nodes that only its own level uses. The
 * list of levels and the template paths come from the same table, so a new level needs a binder
 * and a row.
 */
#include "battle/presentation/newbie_tip_templates.h"

#include <functional>
#include <sstream>
#include <string>

#include "battle/presentation/newbie_guide_base_panel.h"
#include "battle/presentation/newbie_guide_level_panels.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"

namespace Battle {

namespace {

using engine::GameObject;
using engine::ui::Bind;
using engine::ui::FindNode;

// A node the panel may go without: bound when the look has it, else left empty.
template <class T>
void BindOptional(engine::Ref<T>& out, GameObject& root, std::string_view path) {
    // Cleared first, so that a look without the node leaves the reference empty and not pointing
    // at something bound earlier.
    out.Reset();
    GameObject* node = FindNode(root, path);
    if (!node) return;
    if constexpr (std::is_same_v<T, GameObject>) out = node;
    else out = node->GetComponent<T>();
}

// Splits on commas and skips parts that do not parse: "3,x,4" logs one error and gives {3, 4}.
// Empty text gives an empty list without an error. A number too large for int also throws and is
// skipped in the same way.
std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        try {
            out.push_back(std::stoi(part));
        } catch (const std::exception&) {
            engine::Log::Error("[Tips] not a number in a row count list: " + text);
        }
    }
    return out;
}

// The nodes every tip panel has, and the optional breaking and falling groups (their
// behaviour is added here: the look names the nodes).
void BindBase(NewbieGuideBasePanel& p, GameObject& root) {
    Bind(p.startBtn, root, "Start");
    Bind(p.fingerTran, root, "Finger");
    Bind(p.shooterGo, root, "Shooter");
    Bind(p.effectedGroup, root, "Effected");
    // The one node in this list that a look may leave out.
    BindOptional(p.fingerDest, root, "FingerDest");
    Bind(p.shooterDest, root, "ShooterDest");
    Bind(p.lineTran, root, "Line");
    if (auto* values = root.GetComponent<engine::ui::LookValues>()) {
        // The field's present value is passed as the fallback, so a look without this key keeps
        // the default of the panel class. The value travels as a float and the cast drops any
        // fraction.
        p.lineCount = static_cast<int>(values->Number("lineCount", static_cast<float>(p.lineCount)));
        p.lineScale = values->Number("lineScale", p.lineScale);
    }
    // The component is added only when the look has the node; otherwise the panel's pointer is
    // left as it was.
    if (GameObject* broken = FindNode(root, "Effected/Broken")) p.bubblesBroken = &broken->AddComponent<BubblesBroken>();
    if (GameObject* drop = FindNode(root, "Effected/Drop")) {
        auto& d = drop->AddComponent<BubblesDrop>();
        // The row counts are read from the values on the Drop node itself, not from those on the
        // root as with the line settings above.
        if (auto* values = drop->GetComponent<engine::ui::LookValues>()) d.countInRow = Numbers(values->String("countInRow"));
        p.bubblesDrop = &d;
    }
}

using Binder = std::function<NewbieGuideBasePanel&(GameObject& root)>;

// Creates the panel component and binds the shared nodes before returning, so a level's binder has
// only its own nodes left to bind.
template <class Panel>
Panel& Add(GameObject& root) {
    Panel& p = root.AddComponent<Panel>();
    BindBase(p, root);
    return p;
}

// Needs nothing beyond the shared nodes.
NewbieGuideBasePanel& Level1(GameObject& root) { return Add<NewbieGuide_Leve1>(root); }

NewbieGuideBasePanel& Level2(GameObject& root) {
    auto& p = Add<NewbieGuide_Level2>(root);
    Bind(p.shooterBlueTrans, root, "ShooterBlue");
    Bind(p.shooterRedTrans, root, "ShooterRed");
    Bind(p.secondToFirstTrans, root, "SecondToFirst");
    Bind(p.firstToSecondTrans, root, "FirstToSecond");
    Bind(p.fingerSecondDestTrans, root, "FingerSecondDest");
    return p;
}

NewbieGuideBasePanel& Level3(GameObject& root) {
    auto& p = Add<NewbieGuide_Level3>(root);
    Bind(p.lineSecondTrans, root, "LineSecond");
    Bind(p.lineSecondStartTrans, root, "LineSecondStart");
    Bind(p.lineSecondEndTrans, root, "LineSecondEnd");
    Bind(p.lineSecondTargetTrans, root, "LineSecondTarget");
    // Without values on the root the angle stays at the 0 set in the class.
    if (auto* values = root.GetComponent<engine::ui::LookValues>()) p.targetAngle = values->Number("targetAngle");
    return p;
}

NewbieGuideBasePanel& Level5(GameObject& root) {
    auto& p = Add<NewbieGuide_Level5>(root);
    Bind(p.powerTrans, root, "Power");
    Bind(p.firstBubbleTrans, root, "FirstBubble");
    Bind(p.secondBubbleTrans, root, "SecondBubble");
    Bind(p.secondToFirstTrans, root, "SecondToFirst");
    Bind(p.powerToFirstTrans, root, "PowerToFirst");
    Bind(p.fingerLastDest, root, "FingerLastDest");
    Bind(p.fingerSecondDest, root, "FingerSecondDest");
    // Water, Process and Rotate are found by their path below Power, so renaming Power in the look
    // breaks four bindings at once.
    Bind(p.powerWater, root, "Power/Water");
    Bind(p.processText, root, "Power/Process");
    BindOptional(p.rotateFx, root, "Power/Rotate");
    return p;
}

NewbieGuideBasePanel& Level16(GameObject& root) {
    auto& p = Add<NewbieGuide_Level16>(root);
    Bind(p.barricadeImg, root, "Effected/Barricade");
    Bind(p.barricadeFrontImg, root, "Effected/BarricadeFront");
    Bind(p.secondShooterGo, root, "SecondShooter");
    Bind(p.secondLineTrans, root, "SecondLine");
    return p;
}

NewbieGuideBasePanel& Level18(GameObject& root) {
    auto& p = Add<NewbieGuide_Level18>(root);
    Bind(p.mars, root, "Mars");
    if (GameObject* path = FindNode(root, "Path")) {
        engine::Transform& t = path->GetTransform();
        // Children are taken in sibling order, so their order in the look sets the order of the
        // points.
        for (int i = 0; i < t.ChildCount(); ++i) p.path.emplace_back(t.GetChild(i).GetGameObject());
    } else {
        // The panel is still returned, with an empty path, so PlayGuide can be called without any
        // points.
        engine::Log::Error("[Tips] NewbieGuide_Level18 has no Path");
    }
    return p;
}

NewbieGuideBasePanel& Level20(GameObject& root) {
    auto& p = Add<NewbieGuide_Level20>(root);
    Bind(p.fingerDestPos2, root, "FingerDest2");
    Bind(p.shooterDestPos2, root, "ShooterDest2");
    Bind(p.lineTrans2, root, "Line2");
    return p;
}

NewbieGuideBasePanel& Level23(GameObject& root) {
    auto& p = Add<NewbieGuide_Level23>(root);
    Bind(p.electricBubble, root, "Effected/Electric");
    Bind(p.electricBg, root, "Effected/ElectricBg");
    Bind(p.electricDest, root, "ElectricDest");
    return p;
}

NewbieGuideBasePanel& Level28(GameObject& root) { return Add<NewbieGuide_Level28>(root); }

NewbieGuideBasePanel& Level36(GameObject& root) {
    auto& p = Add<NewbieGuide_Level36>(root);
    Bind(p.shooterDest2, root, "ShooterDest2");
    return p;
}

NewbieGuideBasePanel& Level41(GameObject& root) {
    auto& p = Add<NewbieGuide_Level41>(root);
    Bind(p.stoneTrans, root, "Effected/Stone");
    return p;
}

// Ties a level id to its binder. A plain function pointer is enough, as no binder captures
// anything, and it lets the table be constexpr.
struct TipLook {
    int level;
    NewbieGuideBasePanel& (*bind)(GameObject& root);
};

// Row order is the order LevelStartTipLevels reports. A level should appear once: a second row
// would be listed again there, while registration would skip it because its path is already taken.
constexpr TipLook kTipLooks[] = {
    {1, Level1},   {2, Level2},   {3, Level3},   {5, Level5},   {16, Level16}, {18, Level18},
    {20, Level20}, {23, Level23}, {28, Level28}, {36, Level36}, {41, Level41},
};

// The look has the same name as the template, so level 16 uses "NewbieGuide_Level16" for both.
GameObject& BuildTip(const TipLook& tip, GameObject* parent) {
    const std::string name = std::string(NewbieTipsManager::kTemplatePrefix) + std::to_string(tip.level);
    GameObject* root = engine::ui::InstantiateLook(name, parent);
    // Without its look the level has no tip: the manager finds no panel and shows none.
    if (!root) return GameObject::Create(name, parent);
    tip.bind(*root);
    return *root;
}

}  // namespace

std::vector<int> LevelStartTipLevels() {
    std::vector<int> out;
    for (const TipLook& t : kTipLooks) out.push_back(t.level);
    return out;
}

void RegisterLevelStartTipTemplates() {
    for (const TipLook& tip : kTipLooks) {
        const std::string path = std::string(NewbieTipsManager::kTemplatePrefix) + std::to_string(tip.level);
        // A template registered earlier under this path is kept, which also makes calling this
        // function again harmless.
        if (engine::Templates::Has(path)) continue;
        // The lambda outlives the loop, but the reference it holds points into kTipLooks, which
        // lives as long as the program.
        engine::Templates::Register(path, [&tip](GameObject* parent) -> GameObject& { return BuildTip(tip, parent); });
    }
}

}  // namespace Battle
