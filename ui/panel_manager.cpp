/*
 * Decides which panel is on screen and which wait. PrepareShow puts ordinary panels into
 * sortedList under their kind's number, and RealShowPanel takes the highest one out when no battle
 * runs and no panel is current. HidePanel clears currentPanel and pulls the next, so the queue
 * drains as panels close. Overlay kinds bypass the queue and just switch the current panel's dim.
 */
#include "ui/panel_manager.h"

#include <string>

#include "core/global.h"
#include "engine/base/log.h"
#include "engine/task/task.h"
#include "ui/reward_panel.h"
#include "ui/tip_manager.h"

namespace Common {

namespace {
bool IsOverlayKind(PanelType type) { return type == PanelType::RewardPanel || type == PanelType::TipsPanel; }
}  // namespace

bool PanelManager::IsBattleRunning() {
    // The battle type lives in a higher layer; its object is enough to tell whether it is live.
    const engine::Object* battle = engine::ObjectRegistry::Resolve(Global::Object::battle.Id());
    return battle && !battle->IsMarkedForDestroy();
}

Panel* PanelManager::CurrentPanel() const { return currentPanel.Live() ? currentPanel.Get() : nullptr; }

Panel* PanelManager::Find(PanelType type) const {
    auto it = dict.find(type);
    return it != dict.end() && it->second.Live() ? it->second.Get() : nullptr;
}

// Starts the lookup afresh for a new UI root, so panels of the old one are no longer found.
void PanelManager::Init(engine::GameObject& uiRoot) {
    dict.clear();
    uiRoot_ = &uiRoot;
    for (Panel* panel : uiRoot.GetComponentsInChildren<Panel>(true)) {
        // try_emplace keeps the first panel found of a kind and ignores later ones.
        dict.try_emplace(panel->panelType, panel);
    }
}

void PanelManager::Show(PanelType type, std::function<void()> onShow) {
    Panel* panel = Find(type);
    if (!panel) {
        engine::Log::Error(std::string("没有找到type:") + PanelTypeName(type) + "的Panel");
        return;
    }
    // Set before Show because an immediate pop-in runs the callback inside that call.
    panel->onShow = std::move(onShow);
    panel->Show();
}

void PanelManager::Open(Panel& panel, std::function<void()> onShow) {
    panel.onShow = std::move(onShow);
    panel.Show();
}

void PanelManager::PrepareShow(PanelType type, Panel& panel) {
    if (IsOverlayKind(type)) {
        if (Panel* cur = CurrentPanel()) {
            // Switched on again by HidePanel when the overlay closes; currentPanel itself stays as
            // it is.
            engine::SetActive(cur->dim, false);
        }
        panel.RealShow();
        return;
    }
    if (type == PanelType::None) {
        panel.RealShow();
        return;
    }
    if (CurrentPanel() == &panel) {
        engine::Log::Info(panel.GetGameObject().Name() + "...............................");
        return;
    }
    const int key = static_cast<int>(type);
    // There is one slot per kind: a live panel already waiting keeps it, while a dead reference is
    // replaced.
    if (auto it = sortedList.find(key); it != sortedList.end() && it->second.Live()) {
        engine::Log::Error("Key already exist. " + panel.GetGameObject().Name() + " = " +
                           it->second->GetGameObject().Name() + " ?");
    } else {
        sortedList[key] = &panel;
    }
    if (!CurrentPanel()) {
        RealShowPanel();
        currentPanel = &panel;
    }
}

void PanelManager::HidePanel(PanelType type) {
    if (IsOverlayKind(type)) {
        if (Panel* cur = CurrentPanel()) {
            engine::SetActive(cur->dim, true);
        }
        return;
    }
    // Cleared first, because RealShowPanel returns early while a panel is current.
    currentPanel.Reset();
    RealShowPanel();
}

// Drops the waiting panels only; the current one stays.
void PanelManager::Clear() { sortedList.clear(); }

void PanelManager::RealShowPanel() {
    if (IsBattleRunning() || CurrentPanel()) return;
    if (sortedList.empty()) return;
    if (Global::BattleResult::isPlayAmi) {
        // The flag is used up at once, so it delays one show. The queue stays filled during the
        // wait.
        Global::BattleResult::isPlayAmi = false;
        engine::Spawn(*this, DelayedShow()).Forget();
        return;
    }
    ShowHighest();
}

// Takes panels from the highest key down and discards dead ones. With keys 1, 8 and 13 where 13 is
// dead, it shows 8 and leaves 1 waiting.
void PanelManager::ShowHighest() {
    while (!sortedList.empty()) {
        auto it = std::prev(sortedList.end());
        // Copied before the erase, which makes the iterator invalid.
        engine::Ref<Panel> next = it->second;
        sortedList.erase(it);
        if (Panel* panel = next.Live() ? next.Get() : nullptr) {
            panel->RealShow();
            currentPanel = panel;
            return;
        }
    }
}

engine::Task<> PanelManager::DelayedShow() {
    co_await engine::Delay(kDelayedShowMs);
    // Much can change in the wait: a scene switch empties the queue, a battle may start,
    // a panel may have opened meanwhile. Show only when the way is still clear.
    if (sortedList.empty() || IsBattleRunning()) co_return;
    // IsShown is needed because PrepareShow makes a panel current even when RealShowPanel has
    // merely started this wait; such a panel must not block its own showing.
    if (Panel* cur = CurrentPanel(); cur && cur->IsShown()) co_return;
    ShowHighest();
}

}  // namespace Common
