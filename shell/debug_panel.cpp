/*
 * Builds the developer panel from its look and carries out its cheats. CreateDebugPanel binds the
 * nodes, adds the component and fills its fields; Start then wires the buttons, and Update reads
 * the two keys. Battle actions and scene switches go through the ICheatTarget service, whose
 * defaults report no battle, so the battle cheats return early there. Level jumps and clearing
 * work directly on the save, the globals and the key-value store.
 */
#include "shell/debug_panel.h"

#if BUBBLE_DEV

#include <charconv>
#include <cstdio>
#include <string>

#include "core/constant.h"
#include "core/counters.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/json.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_look.h"
#include "ui/panel.h"
#include "ui/util.h"

namespace Common {

namespace {

// Win compares these with the integer from BattleLevelMode, which is a cast GameMode, so they must
// stay equal to that enum's values.
constexpr int kCollectCoins = 3;
constexpr int kCollectDrops = 4;
constexpr int kWowChallenge = 5;

ICheatTarget& Target() { return Services::Get<ICheatTarget>(); }

bool InBattle() { return Target().InBattle(); }

}  // namespace

// Calling it again returns the existing panel. The result is null when the look cannot be
// instantiated.
DebugPanel* CreateDebugPanel() {
    if (DebugPanel::HasInstance()) return &DebugPanel::Instance();
    engine::GameObject* root = engine::ui::InstantiateLook(DebugPanel::kLook);
    if (!root) return nullptr;
    using engine::ui::Bind;
    // Bound before the panel wakes, so its Start finds its buttons.
    engine::Ref<engine::Button> debugBtn, next, enter, change, win, clear;
    Bind(debugBtn, *root, "DebugBtn");
    Bind(next, *root, "Container/NextLevel");
    Bind(enter, *root, "Container/EnterLevel");
    Bind(change, *root, "Container/ChangeBubbles");
    Bind(win, *root, "Container/Win");
    Bind(clear, *root, "Container/Clear");
    // Adds the input component to a node of the look at run time. A missing node or "Text" child
    // gives null, which EnterLevel and ChangeBubbles treat as no number; a missing "Hint" only
    // leaves out the placeholder.
    auto field = [&](const char* path) -> engine::InputField* {
        engine::Ref<engine::GameObject> node;
        engine::Ref<engine::Text> text;
        if (!Bind(node, *root, path) || !Bind(text, *node, "Text")) return nullptr;
        auto& input = node->AddComponent<engine::InputField>();
        input.SetTextComponent(text.Get());
        input.SetContentType(engine::InputField::ContentType::IntegerNumber);
        engine::Ref<engine::Text> hint;
        if (Bind(hint, *node, "Hint")) input.SetPlaceholder(hint.Get());
        return &input;
    };
    engine::InputField* level = field("Container/InputLevel");
    engine::InputField* shots = field("Container/InputBubbles");
    DebugPanel& panel = root->AddComponent<DebugPanel>();
    // Start wires whatever these fields hold, so they must be filled before it runs.
    panel.debugPanelBtn = debugBtn;
    panel.nextLevelBtn = next;
    panel.enterLevelBtn = enter;
    panel.changeBubblesBtn = change;
    panel.winBtn = win;
    panel.clearBtn = clear;
    panel.inputLevelNum = level;
    panel.inputBubblesNum = shots;
    Bind(panel.container, *root, "Container");
    Bind(panel.isCollectDrops, *root, "Container/IsCollectDrops");
    Bind(panel.level, *root, "Container/Level");
    return &panel;
}

// With no battle to ask, the default answers with the mode held in the globals.
int ICheatTarget::BattleLevelMode() { return static_cast<int>(Global::BattleData::GameMode); }
void ICheatTarget::LoadNextLevel() { Util::LoadNextLevel(); }
void ICheatTarget::LoadMain(bool isFromBattle) { Util::LoadMain(isFromBattle); }

std::optional<int> DebugPanel::ParseInt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so one plus is removed here: " +12 " becomes
    // "12".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses trailing characters: "12a" stops at the "a"
    // and gives nothing. A number too large for int sets ec and gives nothing too.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void DebugPanel::Start() {
    engine::SetActive(container, false);
    // The handlers hold a Ref instead of this, so a click that arrives after the panel is
    // destroyed does nothing.
    engine::Ref<DebugPanel> self(this);
    auto wire = [&](const engine::Ref<engine::Button>& btn, std::function<void(DebugPanel&)> action) {
        Common::WireButton(btn, *this, [self, action] {
            if (DebugPanel* p = self.Get()) action(*p);
        });
    };
    wire(debugPanelBtn, [](DebugPanel& p) { p.ToggleContainer(); });
    wire(nextLevelBtn, [](DebugPanel& p) { p.NextLevel(); });
    wire(enterLevelBtn, [](DebugPanel& p) { p.EnterLevel(); });
    wire(changeBubblesBtn, [](DebugPanel& p) { p.ChangeBubbles(); });
    // Win is static and knows no panel, so the container is closed here.
    wire(winBtn, [](DebugPanel& p) {
        Win();
        p.ToggleContainer();
    });
    wire(clearBtn, [](DebugPanel& p) {
        Clear();
        p.ToggleContainer();
    });
    engine::SetActive(nextLevelBtn, true);
}

void DebugPanel::Update() {
    // The keys are read whether or not the container is open; both actions check for a battle
    // themselves.
    if (engine::Input::GetKeyDown(engine::Key::W)) Win();
    if (engine::Input::GetKeyDown(engine::Key::S)) FinishChallengeLevel();
}

void DebugPanel::ToggleContainer() {
    if (engine::GameObject* c = container.Get()) c->SetActive(!c->IsActiveSelf());
}

void DebugPanel::NextLevel() {
    Target().LoadNextLevel();
    // The id is read after the load call, so the label shows a change made by it.
    engine::SetText(level, std::to_string(Global::BattleData::levelId));
}

void DebugPanel::EnterLevel() {
    // An unticked toggle leaves the mode as it was.
    if (engine::Toggle* t = isCollectDrops.Get(); t && t->IsOn()) Global::BattleData::GameMode = GameMode::CollectDrops;
    engine::InputField* field = inputLevelNum.Get();
    const std::optional<int> n = field ? ParseInt(field->GetText()) : std::nullopt;
    if (!n) return;
    if (*n > kMaxJumpLevel) {
        engine::Log::Error("[DebugPanel] level " + std::to_string(*n) + " is beyond " + std::to_string(kMaxJumpLevel));
        return;
    }
    Save& save = Global::Config::save;
    // The old records are replaced by two-star ones for the levels below the target. For 4, the
    // list becomes levels 1, 2 and 3, and level 4 is the current one.
    save.levelData.clear();
    for (int i = 1; i < *n; ++i) {
        LevelData d;
        d.levelId = i;
        d.starCount = 2;
        save.levelData.push_back(d);
    }
    save.curLevelId = *n;
    // The progress is written before the scene switch.
    save.WriteData();
    Target().LoadMain(true);
}

void DebugPanel::ChangeBubbles() {
    if (!InBattle()) return;
    engine::InputField* field = inputBubblesNum.Get();
    const std::optional<int> n = field ? ParseInt(field->GetText()) : std::nullopt;
    // Zero and negative numbers are ignored, so the cheat cannot leave the hand without shots.
    if (n && *n > 0) Target().SetCurrentBubbles(*n);
}

// Fills in the battle result and then opens the win panel. The coin and drop modes go to the
// special victory instead, and return before a result or level record is written here.
void DebugPanel::Win() {
    if (!InBattle()) return;
    ICheatTarget& target = Target();
    const int mode = target.BattleLevelMode();
    if (mode == kCollectCoins || mode == kCollectDrops) {
        target.OpenSpecialVictory(mode);
        return;
    }
    if (mode == kWowChallenge) {
        // This mode stores no level record. The false flag also keeps the win panel from raising
        // the streak.
        Global::BattleResult::isPlayAmi = false;
        Global::BattleResult::levelId = Global::BattleData::levelId;
    } else {
        // Saves the level with three stars; the returned flag later decides whether the win panel
        // adds to the streak.
        Global::BattleResult::isPlayAmi = Global::Config::save.AddAndSaveLevelData(Global::BattleData::levelId, 3);
        Global::BattleResult::starCount = 3;
        Global::BattleResult::levelId = Global::BattleData::levelId;
    }
    target.OpenWinPanel(3, 50000);
}

void DebugPanel::Clear() {
    // The keys are deleted rather than set to zero, so the next read falls back to its default.
    // The strings must match the stored keys letter for letter.
    for (const char* key :
         {"PenguinComeHomeEndTime", "PenguinComeHomeProcess", "PenguinComeHomePenguins", "PenguinComeHomeFailEndTime",
          "WowChallengeFailEndTime", "WowChallengeEndTime", "WowChallengProcess", "CollectBubblesNum",
          "CollectBubblesLevel", "CollectBubblesEndTime", "CollectBubblesRewards"}) {
        engine::KeyValueStore::DeleteKey(key);
    }
}

void DebugPanel::FinishChallengeLevel() {
    if (!InBattle()) return;
    Global::BattleResult::isChallenge = true;
    // The coins are saved before the day list is read, so a broken list does not cost them.
    AddTo(Global::Config::save.coin, Constant::GamePlayConfig::ChallengeLevelTotalCount);
    Global::Config::save.WriteData();
    Target().CoinProcessUpdate(200);

    const engine::DateTime date = Global::BattleData::dateInfo;
    char key[16];
    // One key per month: March 2024 gives "2024-03". That is seven characters and the terminator,
    // well within the buffer.
    std::snprintf(key, sizeof key, "%04d-%02d", date.Year(), date.Month());
    // The default "[]" makes the first finished day of a month start a new list. With [1,2]
    // stored, finishing day 5 stores [1,2,5].
    const std::string stored = engine::KeyValueStore::GetString(key, "[]");
    std::optional<engine::Json> days = engine::JsonParse(stored, key);
    if (!days || !days->is_array()) {
        // A broken list is left as it is rather than overwritten.
        engine::Log::Error(std::string("[DebugPanel] challenge days under ") + key + " are not a list");
        return;
    }
    days->push_back(date.Day());
    const std::string text = engine::JsonDumpCompact(*days);
    engine::KeyValueStore::SetString(key, text);
    engine::Log::Info(text);
}

}  // namespace Common

#endif
