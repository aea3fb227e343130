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
    // uiRoot is also where panels opened by type build their looks.
    void Init(engine::GameObject& uiRoot);
    void Show(PanelType type, std::function<void()> onShow = {});

    // Shows the panel of class T (the screen's own, else one built from T's look under the
    // UI root), calling Init(param) first. Null (logged) when it cannot be made.
    template <PanelKind T>
        requires std::is_void_v<typename T::Param>
    T* Show(std::function<void()> onShow = {}) {
        T* panel = Obtain<T>();
        if (panel) Open(*panel, std::move(onShow));
        return panel;
    }
    template <PanelKind T>
        requires(!std::is_void_v<typename T::Param>)
    T* Show(const typename T::Param& param, std::function<void()> onShow = {}) {
        T* panel = Obtain<T>();
        if (!panel) return nullptr;
        panel->Init(param);
        Open(*panel, std::move(onShow));
        return panel;
    }
    // The panel of class T the screen holds, made from its look when it holds none.
    template <PanelKind T>
    T* Obtain() {
        if (auto* found = dynamic_cast<T*>(Find(T::kType))) return found;
        if (engine::GameObject* root = uiRoot_.Get()) {
            for (T* candidate : root->GetComponentsInChildren<T>(true)) {
                if (!candidate->IsMarkedForDestroy()) return candidate;
            }
        }
        T* made = CreatePanel<T>(uiRoot_.Get());
        if (!made) return nullptr;
        made->GetGameObject().SetActive(false);
        if (T::kType != PanelType::None) dict[T::kType] = made;
        return made;
    }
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
    void Open(Panel& panel, std::function<void()> onShow);
    void RealShowPanel();
    void ShowHighest();
    engine::Task<> DelayedShow();

    engine::Ref<engine::GameObject> uiRoot_;
};

}  // namespace Common
