/*
 * Draws the event's current step, flies newly credited bubbles into its icon and lets the player
 * claim the step once it is full. The stored progress belongs to CollectBubbleEvent; the views
 * read it again on each Init, so a change there has to be followed by a redraw. A claim runs from
 * the cell's button through GetRewards to the event, then to the reward pop-up and the redraw. The
 * countdown is a task started on enable and retired by a generation number.
 */
#include "features/collect_bubble/collect_bubbles_panel.h"

#include <algorithm>

#include <cmath>

#include "core/audio_manager.h"
#include "core/global.h"
#include "engine/base/random.h"
#include "core/services.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "ui/scroll_rect_extensions.h"
#include "engine/ui/ui_tweens.h"
#include "features/collect_bubble/collect_bubble_event.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "ui/reward_services.h"

namespace UI::Panel {

namespace {

using Manager::CollectBubbleEvent;

const std::vector<Config::CollectBubbleTaskData>& Table() { return Common::Global::Config::collectBubbleTaskDataList; }

void PlaySound(Common::MusicName name) {
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
}

std::string RewardSprite(int code) {
    std::string sprite = Common::Services::Get<UI::IRewardArt>().RewardSprite(code);
    // An empty answer or the plain name "coin" is replaced here: code 1 gets the coin icon and
    // every other code the gem icon.
    return sprite.empty() || sprite == "coin" ? (code == 1 ? "icon_coin" : "icon_gem") : sprite;
}

}  // namespace

std::string CollectBubblesMainUI::ColourSprite(int colour) {
    static const char* const names[] = {"bubble_blue", "bubble_green", "bubble_yellow", "bubble_red",
                                        "bubble_indigo", "bubble_orange", "bubble_violet"};
    // Colours start at 1 and the array at 0, so 4 reads names[3], the red bubble; a value outside
    // 1..7 gets the white one.
    return colour >= 1 && colour <= 7 ? names[colour - 1] : "bubble_white";
}

void CollectBubblesMainUI::Awake() {
    engine::GameObject& root = GetGameObject();
    engine::ui::Bind(needCollectBubbleImage, root, "Need");
    engine::ui::Bind(rewardImage, root, "Reward");
    engine::ui::Bind(RewardNumText, root, "Reward/Num");
    engine::ui::Bind(progressImage, root, "Bar/Fill");
    engine::ui::Bind(progressText, root, "Bar/Text");
}

void CollectBubblesMainUI::Init() {
    // Comes before the reads below, because a run-out period restarts here and the step and count
    // must be those of the new period.
    CollectBubbleEvent::CheckPeriod(engine::WallClock::Now());
    const Config::CollectBubbleTaskData* step = CollectBubbleEvent::CurrentStep(Table());
    if (!step) return;
    const int n = CollectBubbleEvent::GetNum();
    if (engine::ui::Image* i = rewardImage.Get()) i->SetSprite(RewardSprite(step->reward1));
    if (engine::ui::Image* i = needCollectBubbleImage.Get()) i->SetSprite(ColourSprite(step->collectType));
    engine::SetText(RewardNumText, std::to_string(step->num1));
    engine::SetText(progressText, std::to_string(n) + "/" + std::to_string(step->collectNum));
    // The bar is capped at full, so 25 of 20 still gives 1, while 5 of 20 gives 0.25. A step that
    // needs 0 bubbles shows a full bar and avoids the division.
    if (engine::ui::Image* i = progressImage.Get())
        i->SetFillAmount(step->collectNum > 0 ? std::min(1.f, static_cast<float>(n) / static_cast<float>(step->collectNum)) : 1.f);
}

int CollectBubblesMainUI::DoAnimation(engine::Vec3 startPos) {
    const Config::CollectBubbleTaskData* step = CollectBubbleEvent::CurrentStep(Table());
    if (!step) return 0;
    // Read before the credit changes the stored count, because the closing callback adds the two:
    // 12 before and 8 credited end as 20.
    const int before = CollectBubbleEvent::GetNum();
    // Stored before anything flies, so a scene switch during the flight loses nothing.
    const int c = CollectBubbleEvent::CreditPassedLevel(Table());
    if (c == 0) return 0;
    PlaySound(Common::MusicName::ChangeBubble);
    // A copy by value, since the closing callback runs 1.1 seconds later and should carry its own
    // row rather than a pointer into the table.
    const Config::CollectBubbleTaskData row = *step;
    if (engine::ui::Image* icon = needCollectBubbleImage.Get()) {
        engine::GameObject& target = icon->GetGameObject();
        engine::Transform* parentT = target.GetTransform().Parent();
        // The copies become siblings of the icon, which is where FlyingCount looks for them.
        engine::GameObject* parent = parentT ? &parentT->GetGameObject() : &GetGameObject();
        const engine::Vec3 end = target.GetTransform().Position();
        const auto* iconRect = target.GetComponent<engine::RectTransform>();
        const engine::Vec2 size = iconRect ? iconRect->SizeDelta() : engine::Vec2{60.f, 60.f};
        for (int i = 0; i < c; ++i) {
            engine::GameObject& copy = engine::GameObject::Create(kFlyName, parent);
            engine::EnsureRect(copy).SetSizeDelta(size);
            auto& image = copy.AddComponent<engine::ui::Image>();
            image.SetSprite(ColourSprite(row.collectType));
            image.SetRaycastTarget(false);
            engine::Transform& t = copy.GetTransform();
            t.SetPosition(startPos);
            const float angle = engine::Random::Range(0.f, 6.2831853f);
            // The square root spreads the bubbles evenly over a disc of radius 100. A random 0.25
            // gives radius 50, so a quarter of them land in the inner half, which is a quarter of
            // the area; without the root they would crowd the centre.
            const float radius = 100.f * std::sqrt(engine::Random::Range(0.f, 1.f));
            // The scatter is an offset in the parent's space, so it starts from LocalPosition
            // after SetPosition has placed the copy; the flight after it uses a world move because
            // end is a world position.
            const engine::Vec3 spread = t.LocalPosition() + engine::Vec3{std::cos(angle) * radius, std::sin(angle) * radius, 0.f};
            engine::Sequence seq = engine::Sequence::Create();
            seq.Append(engine::TweenLocalMove(t, spread, 0.5f).SetEase(engine::Ease::OutQuad));
            seq.Append(engine::TweenMove(t, end, 0.6f).SetEase(engine::Ease::InQuad));
            seq.Append(engine::TweenShakeScale(t, 0.3f, 1.f, 10, 90.f, true).SetEase(engine::Ease::InOutQuad));
            engine::Ref<engine::GameObject> ref(&copy);
            // The copy removes itself after its shake; the reference is checked because the object
            // may already be gone by then.
            seq.OnComplete([ref] {
                if (engine::GameObject* go = ref.Get()) engine::Destroy(*go);
            });
            seq.SetTarget(copy).SetLink(GetGameObject());
        }
    }
    engine::Ref<CollectBubblesMainUI> self(this);
    // The wait equals the scatter plus the flight, 0.5 + 0.6 seconds, so the bar and the text move
    // as the bubbles arrive. If the view is gone by then only this drawing is skipped, as the
    // count is already stored.
    engine::Sequence::Create().AppendInterval(1.1f).AppendCallback([self, row, before, c] {
        CollectBubblesMainUI* ui = self.Get();
        if (!ui) return;
        const int total = before + c;
        if (engine::ui::Image* i = ui->progressImage.Get())
            engine::TweenFillAmount(*i, row.collectNum > 0 ? std::min(1.f, total / static_cast<float>(row.collectNum)) : 1.f, 0.3f)
                .SetEase(engine::Ease::Linear)
                .SetTarget(*i);
        engine::SetText(ui->progressText, std::to_string(total) + "/" + std::to_string(row.collectNum));
        PlaySound(Common::MusicName::GetProp);
    }).SetUpdate(true).SetLink(GetGameObject());
    // The count comes back even when there was no icon to fly to, because the credit was made
    // either way.
    return c;
}

int CollectBubblesMainUI::FlyingCount() const {
    engine::ui::Image* icon = needCollectBubbleImage.Get();
    engine::Transform* parent = icon ? icon->GetTransform().Parent() : nullptr;
    if (!parent) return 0;
    int n = 0;
    // Fly-in bubbles are recognised by name among the icon's siblings, so other children of that
    // parent must not be called kFlyName.
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (parent->GetChild(i).GetGameObject().Name() == kFlyName) ++n;
    return n;
}

void CollectBubblesMainUI::RedrawAll() {
    for (CollectBubblesMainUI* view : engine::FindObjectsOfType<CollectBubblesMainUI>(true)) view->Init();
}

void CollectBubblesPanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    engine::ui::Bind(levelText, root, "Popup/Title");
    engine::ui::Bind(countdownText, root, "Popup/Countdown");
    engine::ui::Bind(itemTransfrom, root, "Popup/Scroll/Viewport/Content");
    engine::ui::Bind(scrollRect, root, "Popup/Scroll");
    engine::Ref<engine::GameObject> view;
    // The panel carries its own step view, attached to this node when the look is bound; without
    // the node the reference stays empty and Init passes over it.
    if (engine::ui::Bind(view, root, "Popup/View")) collectbubblesMainUI = &view->AddComponent<CollectBubblesMainUI>();
}

engine::GameObject* CollectBubblesPanel::Cell(int step) const {
    engine::GameObject* parent = itemTransfrom.Get();
    if (!parent) return nullptr;
    engine::Transform& t = parent->GetTransform();
    // With 15 children step 0 is child 14 and step 14 is child 0. With only 10, step 10 gives -1
    // and the caller gets null.
    const int index = t.ChildCount() - 1 - step;  // the steps rise from the bottom
    return index >= 0 ? &t.GetChild(index).GetGameObject() : nullptr;
}

void CollectBubblesPanel::Init() {
    if (CollectBubblesMainUI* view = collectbubblesMainUI.Get()) view->Init();
    // The view's Init checks the period too, but the view may be absent, and the level read next
    // must belong to a running period.
    CollectBubbleEvent::CheckPeriod(engine::WallClock::Now());
    currentLevel = CollectBubbleEvent::GetLevel();
    for (int k = 0; k < kSteps; ++k) {
        engine::GameObject* cell = Cell(k);
        // The child index falls as k rises, so once one step has no cell the later ones have none
        // either.
        if (!cell) break;
        const bool claimed = CollectBubbleEvent::IsClaimed(k);
        const bool current = k == currentLevel;
        if (current) currentLevelIndex = k;
        auto set = [&](const char* path, bool on) {
            if (engine::GameObject* n = engine::ui::FindNode(*cell, path)) n->SetActive(on);
        };
        set("Light", current);
        set("Collected", claimed);
        set("Locked", k > currentLevel);
        if (engine::GameObject* iconNode = engine::ui::FindNode(*cell, "Icon")) {
            iconNode->SetActive(!claimed);
            if (const auto* row = CollectBubbleEvent::Step(Table(), k))
                if (auto* i = iconNode->GetComponent<engine::ui::Image>()) i->SetSprite(RewardSprite(row->reward1));
        }
        if (engine::Button* b = cell->GetComponent<engine::Button>()) {
            // Init runs again on each Show and after a claim, so the old listener has to go first;
            // otherwise one click would call GetRewards several times.
            b->onClick.RemoveAllListeners();
            b->SetInteractable(current && !claimed);
            if (current && !claimed) Common::WireButton(b, *this, [this] { GetRewards(); });
        }
    }
}

void CollectBubblesPanel::Show() {
    // Drawn first, so the cells and currentLevelIndex are up to date before the panel is shown.
    Init();
    Common::Panel::Show();
}

bool CollectBubblesPanel::GetRewards() {
    // The event decides and stores the claim; an empty result means the step is not full, and
    // nothing is shown.
    auto reward = CollectBubbleEvent::Claim(Table(), engine::WallClock::Now());
    if (!reward) return false;
    Common::PanelManager::Instance().Show<RewardPanel>(
        Config::RewardParam(Common::RewardType::CollectBubbles, *reward, false, "", false, true, {}));
    // Claim has already moved the stored step on, so this draws the next one; after the fifteenth
    // that is step 0 of a new period.
    Init();
    // The menu's button shows the next step as well.
    CollectBubblesMainUI::RedrawAll();
    Hide();
    return true;
}

void CollectBubblesPanel::OnEnable() {
    UpdateCountdownText();
    if (CollectBubbleEvent::GetEndTime() <= engine::WallClock::Now()) return;
    // Raising the number ends a loop left from an earlier enable: it wakes from its wait, sees a
    // different generation and stops, so two loops don't keep running side by side.
    engine::Spawn(*this, Tick(++generation_));
    // The view brings the current step's cell in over a second.
    if (engine::ScrollRect* view = scrollRect.Get())
        engine::Spawn(*this, Extensions::ScrollRectExtensions::ScrollToItem(*view, currentLevelIndex, 1.f)).Forget();
}

engine::Task<> CollectBubblesPanel::Tick(int generation) {
    while (generation == generation_ && CollectBubbleEvent::GetEndTime() > engine::WallClock::Now()) {
        co_await engine::DelayRealtime(1000);
        // The text is written after the wait and before the next check, so the last pass, just
        // past the end time, leaves "00:00:00" on screen.
        UpdateCountdownText();
    }
}

void CollectBubblesPanel::UpdateCountdownText() {
    if (engine::Text* t = countdownText.Get())
        t->SetText(CollectBubbleEvent::CountdownText(CollectBubbleEvent::GetEndTime() - engine::WallClock::Now()));
}

}  // namespace UI::Panel
