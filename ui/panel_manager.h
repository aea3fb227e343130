#pragma once
// Shows the panels of the current screen one at a time. Panels of a queued kind wait in a
// queue ordered by kind and the highest kind shows first; reward panels and confirm dialogs
// open at once over the current panel; None panels open at once. Nothing queued shows
// while a battle runs, and after a newly won level the first queued panel waits 1.5 s so
// the map can play its animation. Main thread only.

#include <any>
#include <functional>
#include <iterator>
#include <map>

#include "core/singleton.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"
#include "ui/panel.h"

namespace Common {

class PanelManager final : public GameMain::Singleton<PanelManager> {
public:
    static constexpr int kDelayedShowMs = 1500;

    // Rebuilds the kind table from the panels under uiRoot, inactive ones included; the
    // first panel of a kind in hierarchy order wins. The queue is left alone.
    void Init(engine::GameObject& uiRoot);
    void Show(PanelType type, std::function<void()> onShow = {});
    void Show(PanelType type, const std::any& param, std::function<void()> onShow);
    void PrepareShow(PanelType type, Panel& panel);
    void HidePanel(PanelType type);
    // Empties the waiting queue (each scene switch).
    void Clear();

    // The panel treated as open or pending; null once it is gone.
    Panel* CurrentPanel() const;
    size_t QueuedCount() const { return sortedList.size(); }
    bool IsQueued(PanelType type) const { return sortedList.count(static_cast<int>(type)) != 0; }
    Panel* Find(PanelType type) const;

    // A battle is running (the battle component is live).
    static bool IsBattleRunning();

    std::map<int, engine::Ref<Panel>> sortedList;
    std::map<PanelType, engine::Ref<Panel>> dict;
    engine::Ref<Panel> currentPanel;

private:
    void RealShowPanel();
    void ShowHighest();
    engine::Task<> DelayedShow();
};

}  // namespace Common
