/*
 * Drives the scrolling level map and the animation after a passed level. LevelScroll keeps a small
 * set of rows in a queue ordered from lowest to highest and, as the content moves, takes a row
 * from one end, places it at the other and shows new level numbers on it. LevelStateController
 * paints the rows from the save data and, after a win, flies stars to the passed button before it
 * lights the next one. Items reach the controller through Current() for sprites and for the level
 * that carries the prop preview, so the controller has to be registered before they are painted.
 */
#include "shell/map/level_map.h"

#include <algorithm>

#include "battle/presentation/mask_panel.h"
#include "core/audio_manager.h"
#include "core/services.h"
#include "core/constant.h"
#include "core/global.h"
#include "core/unlock_prop_table.h"
#include "engine/base/log.h"
#include "engine/console/debug_console.h"
#include "engine/object/templates.h"
#include "engine/render/sprite_atlas.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "shell/menu/static_ui.h"
#include "ui/ami.h"
#include "ui/panel.h"
#include "ui/util.h"

namespace Shell {

namespace {

constexpr int kMaxLevel = Common::Constant::GamePlayConfig::MaxLevel;

// Kept as a Ref, so a controller that has been destroyed reads as null and does not leave a
// dangling pointer.
engine::Ref<LevelStateController>& CurrentController() {
    static engine::Ref<LevelStateController> current;
    return current;
}

// Level n is stored at index n - 1. The result is -1 when the save has no entry for the level,
// which callers can tell from a level saved with 0 stars.
int SavedStars(int levelId) {
    const auto& levels = Common::Global::Config::save.levelData;
    const size_t i = static_cast<size_t>(levelId - 1);
    return levelId >= 1 && i < levels.size() ? levels[i].starCount : -1;
}

void PlaySound(Common::MusicName name) {
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
}

void DestroyChildren(engine::GameObject& parent, bool animated) {
    engine::Transform& t = parent.GetTransform();
    // Runs from the last child to the first, so removing one does not shift the indexes still to
    // be visited.
    for (int i = t.ChildCount() - 1; i >= 0; --i) {
        engine::GameObject& child = t.GetChild(i).GetGameObject();
        if (animated) {
            // The child stays in the tree for the half second it shrinks, so a preview added
            // meanwhile sits beside it. The Ref covers the case that something else destroys the
            // child first.
            engine::Ref<engine::GameObject> ref(&child);
            engine::TweenScale(child.GetTransform(), 0.f, 0.5f).SetEase(engine::Ease::InBack).OnComplete([ref] {
                if (auto* c = ref.Get()) engine::Destroy(*c);
            });
        } else {
            engine::Destroy(child);
        }
    }
}

}  // namespace

std::string PropSprite(const Config::UnlockPropData& row) {
    // A shipped image of the row's own name wins; else the item's or booster's icon.
    if (engine::SpriteAtlas::Shared().Has(row.image)) return row.image;
    // Index 0 is a filler because the types count from 1: item type 3 gives icon_laser and booster
    // type 3 gives icon_plus. A new type needs both an entry here and a wider range check below;
    // until then it falls through to bubble_white.
    static constexpr const char* kItems[] = {"", "icon_rocket", "icon_lightning", "icon_laser", "icon_brush", "icon_bomb"};
    static constexpr const char* kBoosters[] = {"", "icon_bomb", "icon_rocket", "icon_plus"};
    if (row.propType == static_cast<int>(PropType::ItemType) && row.itemType > 0 && row.itemType < 6)
        return kItems[row.itemType];
    if (row.propType == static_cast<int>(PropType::AssistType) && row.assistType > 0 && row.assistType < 4)
        return kBoosters[row.assistType];
    return "bubble_white";
}

int FocusLevel(int battleLevelId, int curLevelId) {
    // A battle id of 0 or above 10000 does not choose the map position, and the current level is
    // used instead. With current level 40, battle 37 focuses 37, while battle 10001 focuses 40.
    return battleLevelId != 0 && battleLevelId <= 10000 ? battleLevelId : curLevelId;
}

LevelButtonState ButtonStateOf(int tid, int curLevelId, int savedStars) {
    // The current level is tested first, so it stays Current whatever stars it has saved. Below
    // it, a missing entry (-1) counts as Passed just like 0 to 2 stars.
    if (tid == curLevelId) return LevelButtonState::Current;
    if (tid < curLevelId) return savedStars == 3 ? LevelButtonState::PassedThreeStars : LevelButtonState::Passed;
    return LevelButtonState::Locked;
}

// ---- LevelItem ----

void LevelItem::Show(int i, int maxLevel) {
    // The first argument is the number of levels before the row and id is the button's place in
    // it, from 1: 20 levels before and place 3 make level 23. Slots past the last level are
    // hidden.
    tid = i + id;
    if (tid > maxLevel) {
        GetGameObject().SetActive(false);
        return;
    }
    GetGameObject().SetActive(true);
    // A locked level's tap is silent, so OpenPlayPanel plays the click itself.
    Common::RewireButton(btn, *this, [this] { OpenPlayPanel(); }, Common::ClickSound::Silent);
    engine::SetText(text, std::to_string(tid));
}

// Repaints the preview, button and stars of one level. Levels above endLevelId are left untouched.
// The two flags together mean that the prop preview is moving on: the old one shrinks away while
// the new one grows in.
void LevelItem::UpdateState(int endLevelId, bool isShowPropAnim, bool isNextLevelAnim) {
    if (endLevelId < tid) return;
    LevelStateController* controller = LevelStateController::Current();
    const bool both = isShowPropAnim && isNextLevelAnim;
    if (engine::GameObject* holder = bubbles.Get()) DestroyChildren(*holder, both);

    if (controller && tid == controller->showPropLevelId) {
        if (engine::GameObject* holder = bubbles.Get()) {
            if (engine::GameObject* preview = engine::Templates::Instantiate("UI/PropBubble", holder)) {
                if (Common::Ami* ami = Common::Global::Object::ami.Get()) ami->FloatUpAndDown(*preview);
                // If the table has no item row for this level, the preview still appears, with the
                // image its template came with.
                const Config::UnlockPropData* row =
                    UnlockPropTable::Current().SelectRowByLevelId(tid, PropType::ItemType);
                engine::Ref<engine::ui::Image> image;
                if (row && engine::ui::Bind(image, *preview, "Image")) image->SetSprite(PropSprite(*row));
                if (both) {
                    preview->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
                    engine::TweenScale(preview->GetTransform(), 1.f, 0.5f).SetEase(engine::Ease::InExpo);
                }
            }
        }
    }

    const int cur = Common::Global::Config::save.curLevelId;
    if (tid == cur) {
        // With isNextLevelAnim alone, neither branch paints the button. IsPass uses this to keep
        // the newly opened level unlit while the stars fly; PassLevelRoutine later calls again
        // with isShowPropAnim set, and that lights it.
        if (!isNextLevelAnim && !isShowPropAnim) {
            UpdateBtnColor(static_cast<int>(LevelButtonState::Current));
        } else if (isShowPropAnim) {
            // The longer wait lets the half-second exchange of previews finish before the level
            // lights up.
            const float delay = isNextLevelAnim ? 1.f : 0.2f;
            engine::Ref<LevelItem> self(this);
            engine::Tween::DelayedCall(delay, [self] {
                LevelItem* me = self.Get();
                if (!me) return;
                if (engine::GameObject* holder = me->bubbles.Get()) engine::Templates::Instantiate("UI/NextLevelFx", holder);
                me->UpdateBtnColor(static_cast<int>(LevelButtonState::Current));
            }).SetLink(*this);
        }
    } else {
        UpdateBtnColor(static_cast<int>(ButtonStateOf(tid, cur, SavedStars(tid))));
    }

    const std::string full = controller ? controller->starSprite1 : "star";
    const std::string empty = controller ? controller->starSprite2 : "star_empty";
    const int stars = SavedStars(tid);
    for (size_t k = 0; k < starList.size(); ++k) {
        // A count of 2 fills the stars with index 0 and 1. A missing entry (-1) leaves them all
        // empty.
        if (engine::ui::Image* star = starList[k].Get())
            star->SetSprite(stars >= 0 && static_cast<int>(k) < stars ? full : empty);
    }
}

void LevelItem::UpdateBtnColor(int state) {
    LevelStateController* controller = LevelStateController::Current();
    engine::Button* b = btn.Get();
    // The state is used directly as an index into btnSprite, so the order of that list must match
    // LevelButtonState. A state without a sprite leaves the button unchanged.
    if (!b || !controller || state < 0 || static_cast<size_t>(state) >= controller->btnSprite.size()) return;
    if (auto* image = b->GetComponent<engine::ui::Image>()) image->SetSprite(controller->btnSprite[static_cast<size_t>(state)]);
}

void LevelItem::OpenPlayPanel() {
    if (tid > Common::Global::Config::save.curLevelId) return;
    PlaySound(Common::MusicName::Button);
    Common::Services::Get<IMenuFeatures>().OpenLevel(tid);
}

// ---- LevelLineRow ----

void LevelLineRow::Show(int rowIndex, int maxLevel) {
    index = rowIndex;
    for (const auto& ref : items)
        if (LevelItem* item = ref.Get()) item->Show(rowIndex * LevelMapLayout::kLevelsPerRow, maxLevel);
}

void LevelLineRow::UpdateStatus(int endLevelId, bool isShowPropAnim, bool isNextLevelAnim) {
    for (const auto& ref : items)
        if (LevelItem* item = ref.Get(); item && item->GetGameObject().IsActiveSelf())
            item->UpdateState(endLevelId, isShowPropAnim, isNextLevelAnim);
}

LevelItem* LevelLineRow::SelectCurLevelItem(int levelId) const {
    for (const auto& ref : items)
        if (LevelItem* item = ref.Get(); item && item->tid == levelId) return item;
    return nullptr;
}

// ---- LevelScroll ----

int LevelScroll::MaxLevel() const { return kMaxLevel; }

// Expects the content at its row 0 position, because the focus offset is applied relative to where
// it stands. The scroll listeners are connected after that move, and the rows are then created
// around the focused level.
void LevelScroll::Init() {
    focusLevelId = FocusLevel(Common::Global::BattleData::levelId, Common::Global::Config::save.curLevelId);
    focusLevelIndex = LevelMapLayout::RowOf(focusLevelId);
    preShowIndex = focusLevelIndex;
    highLevelIndex = LevelMapLayout::HighRow(focusLevelId);
    lowLevelIndex = LevelMapLayout::LowRow(focusLevelId);
    lastPos = {0.f, layout.RowY(highLevelIndex)};

    engine::RectTransform* rect = content.Get() ? content->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        engine::Log::Error("[LevelScroll] the map has no content");
        return;
    }
    rect->SetSizeDelta({rect->SizeDelta().x, layout.ContentHeight(kMaxLevel)});
    const engine::Vec2 at = rect->AnchoredPosition();
    rect->SetAnchoredPosition({at.x, at.y - layout.lineHigh * static_cast<float>(focusLevelIndex)});

    if (engine::ScrollRect* scroll = scrollRect.Get()) {
        // Earlier listeners are dropped first, so a repeated call does not make one scroll or drag
        // run the handlers twice.
        scroll->onValueChanged.RemoveAllListeners();
        scroll->onValueChanged.AddListener(*this, [this](engine::Vec2) { ScrollerValueChange(); });
        scroll->onBeginDrag.RemoveAllListeners();
        scroll->onBeginDrag.AddListener(*this, [this](engine::PointerEventData&) { OnBeginDrag(); });
        scroll->onEndDrag.RemoveAllListeners();
        scroll->onEndDrag.AddListener(*this, [this](engine::PointerEventData&) { OnEndDrag(); });
    }
    queue.Clear();
    // Must run from the highest row down: CreateLine lowers lastPos by one line per call and puts
    // its line at the front, which leaves the lowest row first in the queue and the highest last.
    // StepUp and StepDown depend on that order.
    for (int row = highLevelIndex; row >= lowLevelIndex; --row) CreateLine(row);
}

void LevelScroll::CreateLine(int rowIndex) {
    engine::GameObject* rowObject = engine::Templates::Instantiate(kRowLook, content.Get());
    if (!rowObject) return;
    // Without a Paths node the path pieces go into the content among the rows; Rows() leaves them
    // out because they carry no LevelLineRow.
    engine::GameObject* pathObject = engine::Templates::Instantiate("UI/LevelPath", Paths.Get() ? Paths.Get() : content.Get());
    auto* row = rowObject->GetComponent<LevelLineRow>();
    if (!row) row = &rowObject->AddComponent<LevelLineRow>();
    // A template that already brings its items keeps them; otherwise they are bound here by node
    // name. A missing button is skipped, and the others keep their own place number.
    if (row->items.empty()) {
        for (int i = 1; i <= LevelMapLayout::kLevelsPerRow; ++i) {
            engine::Ref<engine::GameObject> button;
            if (!engine::ui::Bind(button, *rowObject, "Levels/Level" + std::to_string(i))) continue;
            auto* item = button->GetComponent<LevelItem>();
            if (!item) item = &button->AddComponent<LevelItem>();
            item->id = i;
            engine::ui::Bind(item->btn, *button, "");
            engine::ui::Bind(item->text, *button, "Label");
            engine::ui::Bind(item->bubbles, *button, "Bubbles");
            item->starList.clear();
            for (int s = 1; s <= 3; ++s) {
                engine::Ref<engine::ui::Image> star;
                engine::ui::Bind(star, *button, "Stars/Star" + std::to_string(s));
                // Added even when the star was not found, so that the list index still matches the
                // star's number.
                item->starList.push_back(star);
            }
            row->items.emplace_back(item);
        }
    }
    auto place = [&](engine::GameObject* go) {
        if (!go) return;
        if (auto* r = go->GetComponent<engine::RectTransform>()) r->SetAnchoredPosition(lastPos);
    };
    place(rowObject);
    place(pathObject);
    queue.AddFirst(Line{row, pathObject});
    lastPos.y -= layout.lineHigh;
    // Rows below 0 are created but hidden. They hold their place in the queue, so the number of
    // recycled lines stays the same near the bottom of the map.
    const bool shown = rowIndex >= 0;
    row->index = rowIndex;
    rowObject->SetActive(shown);
    if (pathObject) pathObject->SetActive(shown);
    if (shown) row->Show(rowIndex, kMaxLevel);
}

void LevelScroll::ScrollerValueChange() {
    engine::RectTransform* rect = content.Get() ? content->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || queue.Count() == 0) return;
    // preShowIndex is the row the queue is currently arranged for. The loops below step the queue
    // until it equals the row given by the scroll position, so a call without a row change does
    // nothing.
    const int show = layout.ShowIndex(rect->AnchoredPosition().y);
    const int diff = show - preShowIndex;
    if (std::abs(diff) > LevelMapLayout::kRows) {
        // A long fling: only the last five steps can be seen, so every line jumps ahead
        // unshown and those five steps re-show all of them.
        const int skip = diff > 0 ? diff - LevelMapLayout::kRows : diff + LevelMapLayout::kRows;
        // With kRows at 5, a jump of 12 rows gives a skip of 7: the lines move up 7 places,
        // preShowIndex rises by 7 and five steps remain. A jump of -12 gives -7 in the same way.
        const engine::Vec2 by{0.f, layout.lineHigh * static_cast<float>(skip)};
        for (Line& line : queue) {
            if (LevelLineRow* row = line.row.Get()) {
                // The index has to move along with the position, because each step derives the new
                // row number from its neighbour's index.
                row->index += skip;
                if (auto* r = row->GetComponent<engine::RectTransform>()) r->SetAnchoredPosition(r->AnchoredPosition() + by);
            }
            if (engine::GameObject* path = line.path.Get())
                if (auto* r = path->GetComponent<engine::RectTransform>()) r->SetAnchoredPosition(r->AnchoredPosition() + by);
        }
        preShowIndex += skip;
    }
    while (preShowIndex < show) {
        isup = true;
        StepUp();
        ++preShowIndex;
    }
    while (preShowIndex > show) {
        isup = false;
        StepDown();
        --preShowIndex;
    }
}

// Moves the lowest line to one place above the highest. Positions and numbers are taken from the
// current top line, not from the scroll offset, so the spacing stays exact however many steps run
// in one frame.
void LevelScroll::StepUp() {
    // Copied, because the queue node it comes from is removed at the end.
    Line line = queue.First()->Value;
    LevelLineRow* top = queue.Last()->Value.row.Get();
    LevelLineRow* row = line.row.Get();
    if (!top || !row) return;
    auto moveTo = [&](engine::GameObject* go, const engine::GameObject& ref, float dy) {
        auto* r = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        auto* rr = ref.GetComponent<engine::RectTransform>();
        if (r && rr) r->SetAnchoredPosition(rr->AnchoredPosition() + engine::Vec2{0.f, dy});
    };
    moveTo(&row->GetGameObject(), top->GetGameObject(), layout.lineHigh);
    if (engine::GameObject* topPath = queue.Last()->Value.path.Get()) moveTo(line.path.Get(), *topPath, layout.lineHigh);
    const int next = top->index + 1;
    const bool shown = next >= 0;
    row->GetGameObject().SetActive(shown);
    engine::SetActive(line.path, shown);
    row->index = next;
    if (shown) {
        row->Show(next, kMaxLevel);
        // The reused row still wears the look of its old levels, so it is repainted at once with
        // both animations off.
        row->UpdateStatus(top->index * LevelMapLayout::kLevelsPerRow + 12, false, false);
    }
    queue.RemoveFirst();
    queue.AddLast(line);
}

// The mirror of StepUp: the highest line goes to one place below the lowest.
void LevelScroll::StepDown() {
    Line line = queue.Last()->Value;
    LevelLineRow* bottom = queue.First()->Value.row.Get();
    LevelLineRow* row = line.row.Get();
    if (!bottom || !row) return;
    auto moveTo = [&](engine::GameObject* go, const engine::GameObject& ref, float dy) {
        auto* r = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        auto* rr = ref.GetComponent<engine::RectTransform>();
        if (r && rr) r->SetAnchoredPosition(rr->AnchoredPosition() + engine::Vec2{0.f, dy});
    };
    moveTo(&row->GetGameObject(), bottom->GetGameObject(), -layout.lineHigh);
    if (engine::GameObject* bottomPath = queue.First()->Value.path.Get()) moveTo(line.path.Get(), *bottomPath, -layout.lineHigh);
    const int prev = bottom->index - 1;
    // Set even when the row is about to be hidden, because the next step in either direction may
    // count from it.
    row->index = prev;
    if (prev < 0) {
        row->GetGameObject().SetActive(false);
        engine::SetActive(line.path, false);
    } else {
        row->GetGameObject().SetActive(true);
        engine::SetActive(line.path, true);
        row->Show(prev, kMaxLevel);
        // bottom->index * kLevelsPerRow is the last level of the row just placed, so the limit
        // covers that row completely.
        row->UpdateStatus(bottom->index * LevelMapLayout::kLevelsPerRow, false, false);
    }
    queue.RemoveLast();
    queue.AddFirst(line);
}

// Shifts the content by whole rows. With preShowIndex 4 and a level in row 9, delta is 5 and the
// content goes down five line heights. The direct call below rearranges the rows at once; a scroll
// event arriving later finds no difference left.
void LevelScroll::FocusOn(int levelId) {
    engine::RectTransform* rect = content.Get() ? content->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    const int delta = LevelMapLayout::RowOf(levelId) - preShowIndex;
    rect->SetAnchoredPosition(rect->AnchoredPosition() - engine::Vec2{0.f, layout.lineHigh * static_cast<float>(delta)});
    ScrollerValueChange();
}

void LevelScroll::OnBeginDrag() {
    if (StaticUI* bars = staticUi.Get()) bars->FrontMove();
}

void LevelScroll::OnEndDrag() { StartRoutine(WaitForRest()); }

// The bars return when the map has slowed down, not when the finger lifts. The scroll rect is
// fetched again each frame because it may be destroyed during the wait.
engine::Task<> LevelScroll::WaitForRest() {
    while (true) {
        engine::ScrollRect* scroll = scrollRect.Get();
        if (!scroll) co_return;
        if (!IsFling(scroll->Velocity())) break;
        co_await engine::NextFrame();
    }
    if (StaticUI* bars = staticUi.Get()) {
        bars->isFront = false;
        bars->ReverseMove();
    }
}

// ---- LevelStateController ----

LevelStateController* LevelStateController::Current() { return CurrentController().Get(); }

void LevelStateController::Awake() { CurrentController() = this; }

void LevelStateController::OnDestroy() {
#if BUBBLE_DEV
    engine::DebugConsole::Unregister("star");
#endif
}

void LevelStateController::Init() {
    // Registered here as well as in Awake, so that the items painted by IsPass below find the
    // controller whichever of the two runs first.
    CurrentController() = this;
    SumShowPropLevelId.clear();
    // If several rows name the same level, try_emplace keeps the first one.
    for (const Config::UnlockPropData& row : UnlockPropTable::Current().propList())
        SumShowPropLevelId.try_emplace(row.levelId, row);
#if BUBBLE_DEV
    engine::Ref<LevelStateController> self(this);
    // The optional second argument is the star count, held to 0..3 and 3 by default; text that
    // atoi cannot read counts as 0.
    engine::DebugConsole::Register("star", "test", [self](const std::vector<std::string>& args) {
        LevelStateController* me = self.Get();
        if (!me) return;
        int stars = 3;
        if (args.size() > 1) stars = std::clamp(std::atoi(args[1].c_str()), 0, 3);
        me->UsePassLevelAmi(stars);
    });
#endif
    IsPass();
}

std::vector<LevelLineRow*> LevelStateController::Rows() const {
    std::vector<LevelLineRow*> rows;
    engine::GameObject* c = content.Get();
    if (!c) return rows;
    engine::Transform& t = c->GetTransform();
    // The content's first child is not a row.
    for (int i = 1; i < t.ChildCount(); ++i) {
        engine::GameObject& child = t.GetChild(i).GetGameObject();
        // Hidden rows are left out: they stand for row numbers below 0, and their buttons may
        // still carry level numbers from an earlier use.
        if (!child.IsActiveSelf()) continue;
        if (auto* row = child.GetComponent<LevelLineRow>()) rows.push_back(row);
    }
    return rows;
}

void LevelStateController::UpdateShowPropLevelId(int levelId) {
    // Finds the nearest unlock level at or above levelId. With unlocks at 5, 12 and 20, level 12
    // gives 12, level 13 gives 20 and level 21 gives -1, which matches no button.
    auto it = SumShowPropLevelId.lower_bound(levelId);
    showPropLevelId = it == SumShowPropLevelId.end() ? -1 : it->first;
}

void LevelStateController::UpdateAllItemStatus(int id, bool isShowPropAnim, bool isNextLevelAnim) {
    if (id < 0) return;
    for (LevelLineRow* row : Rows()) row->UpdateStatus(id, isShowPropAnim, isNextLevelAnim);
}

void LevelStateController::UpdateCurItemStatus() { UpdateAllItemStatus(kMaxLevel, false, false); }

// Decides between a plain repaint and the win animation. The save is expected to have moved on
// already, so the level just passed is curLevelId - 1.
void LevelStateController::IsPass() {
    using Common::Global;
    starCount = Global::BattleResult::starCount;
    const int cur = Global::Config::save.curLevelId;
    UpdateShowPropLevelId(cur);
    if (Global::BattleResult::levelId > 0 && Global::BattleResult::isPlayAmi) {
        // Looks from the passed level, so a preview that sat on it is still there when the map
        // appears. PassLevelRoutine moves it on after the stars.
        UpdateShowPropLevelId(cur - 1);
        UpdateAllItemStatus(kMaxLevel, false, true);
        UsePassLevelAmi(starCount);
        if (::Main* main = Global::Object::main.Get()) main->UpdateLevelText(Common::Util::GetCurrentLevelId());
        OpenPlayPanel();
    } else {
        UpdateAllItemStatus(kMaxLevel, false, false);
        if (::Main* main = Global::Object::main.Get()) main->UpdateLevelText(Common::Util::GetCurrentLevelId());
    }
    // Clears the result so that a later Init does not play the same win again. starCount was
    // copied above because the routine still needs it after this.
    Global::ResetBattleResult();
}

// Tells whether the play panel opens by itself after a pass. With a garden start of 10 it stays
// closed at levels 10, 12, 14 and 16 and opens at 11. A start of 100 or more is treated as 2,
// which keeps it closed at 2, 4, 6 and 8.
bool LevelStateController::OpensPlayPanelAfterPass(int curLevelId, int gardenStartLevel) {
    const int g = gardenStartLevel >= 100 ? 2 : gardenStartLevel;
    return curLevelId != g && curLevelId != g + 2 && curLevelId != g + 4 && curLevelId != g + 6;
}

void LevelStateController::OpenPlayPanel() {
    if (OpensPlayPanelAfterPass(Common::Global::Config::save.curLevelId, Common::Global::abSwitches.startGardenLv))
        Common::Global::Misc::showPlaypanel = true;
}

void LevelStateController::PlayPropCompletedAnim() {
    UpdateShowPropLevelId(Common::Global::Config::save.curLevelId);
    UpdateAllItemStatus(kMaxLevel, true, false);
}

void LevelStateController::UsePassLevelAmi(int stars) {
    starCount = std::clamp(stars, 0, 3);
    // Forget the button of an earlier run first; if the passed level is on no visible row, the
    // method ends below without a mask or an animation.
    item.Reset();
    const int passed = Common::Global::Config::save.curLevelId - 1;
    for (LevelLineRow* row : Rows())
        if (LevelItem* found = row->SelectCurLevelItem(passed)) item = found;
    LevelItem* it = item.Get();
    if (!it) return;
    // The passed level looks current while its stars arrive. The repaint near the end of
    // PassLevelRoutine gives it its passed look.
    it->UpdateBtnColor(static_cast<int>(LevelButtonState::Current));
    engine::GameObject* root = &GetGameObject();
    if (::Main* main = Common::Global::Object::main.Get()) root = &main->GetGameObject();
    Battle::MaskPanel::Show(PassMaskSeconds(starCount), root);
    StartRoutine(PassLevelRoutine());
}

engine::Task<> LevelStateController::PassLevelRoutine() {
    animating_ = true;
    // Resets animating_ on every way out of the routine, including the early returns when the
    // button has gone.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{animating_};
    // What the battle counted for the events flies in beside the stars, half a second in;
    // the stars do not wait for it.
    engine::Ref<LevelStateController> self(this);
    engine::Tween::DelayedCall(0.5f, [self] {
        LevelStateController* me = self.Get();
        LevelItem* passed = me ? me->item.Get() : nullptr;
        if (passed) Common::Services::Get<IMenuButtonViews>().LevelPassed(passed->GetTransform().Position());
    }, true).SetLink(*this);
    LevelItem* it = item.Get();
    if (!it) co_return;
    // The earlier repaint already showed the saved stars, so they are emptied here and filled
    // again one by one as the flying stars land.
    for (const auto& star : it->starList)
        if (auto* s = star.Get()) s->SetSprite(starSprite2);
    co_await engine::NextFrame();
    for (int k = 0; k < 3 && k < starCount; ++k) {
        // Fetched again after each wait, because the button may have been destroyed in the
        // meantime.
        it = item.Get();
        if (!it) co_return;
        engine::GameObject* start = static_cast<size_t>(k) < passStarStart.size() ? passStarStart[static_cast<size_t>(k)].Get() : nullptr;
        engine::ui::Image* end = static_cast<size_t>(k) < it->starList.size() ? it->starList[static_cast<size_t>(k)].Get() : nullptr;
        engine::GameObject* star = start ? engine::Templates::Instantiate(kFlyingStar, start) : nullptr;
        if (star && end) AmiStar(*end, *star);
        // The pause runs even when a star could not be launched, so a missing node does not change
        // the rhythm. passLevelStarAmp is in seconds and the delay takes milliseconds.
        co_await engine::Delay(static_cast<int>(passLevelStarAmp * 1000.f));
    }
    // Gives the last star time to land before its effects are removed.
    co_await engine::Delay(static_cast<int>((passLevelStarRed + 0.4f) * 1000.f));
    co_await engine::Delay(200);
    DestroyStarFx();
    const int entries = static_cast<int>(Common::Global::Config::save.levelData.size());
    // The number of saved entries is the highest level with a result. If the preview sits on it,
    // its prop has been reached: with 12 entries and unlocks at 12 and 20, the preview leaves 12
    // and grows in at 20. Otherwise the preview stays where it is and the next level lights up
    // sooner.
    if (showPropLevelId == entries) {
        UpdateShowPropLevelId(Common::Global::Config::save.curLevelId);
        UpdateAllItemStatus(kMaxLevel, true, true);
        // These closing waits keep animating_ set while the delayed lighting of the next level
        // plays.
        co_await engine::Delay(2000);
    } else {
        UpdateAllItemStatus(kMaxLevel, true, false);
        co_await engine::Delay(1500);
    }
}

// Flies one star for 0.75 s in all: 0.2 s growing, 0.2 s settling, a pause of 0.05 s and 0.3 s of
// flight. The landing callback holds Refs, since the controller, the slot or the star may be gone
// by then.
void LevelStateController::AmiStar(engine::ui::Image& endPos, engine::GameObject& star) {
    engine::Ref<engine::ui::Image> end(&endPos);
    engine::Ref<engine::GameObject> self(&star);
    engine::Ref<LevelStateController> owner(this);
    engine::Sequence seq = engine::Sequence::Create();
    seq.Append(engine::TweenScale(star.GetTransform(), 3.f, 0.2f));
    seq.AppendCallback([] { PlaySound(Common::MusicName::CollectStar); });
    seq.Append(engine::TweenScale(star.GetTransform(), 2.f, 0.2f));
    seq.AppendInterval(0.05f);
    engine::Vec3 target = endPos.GetTransform().Position();
    // While the planet activity is open the star flies to its button instead. The landing effects
    // and the filled sprite still go to the star slot, because the callback uses endPos and not
    // target.
    if (Manager::GuardBubblePlanetManager::HasInstance() &&
        Manager::GuardBubblePlanetManager::Instance().IsActivityOpen()) {
        if (engine::GameObject* planet = guardBubblePlanetBtn.Get()) {
            star.GetTransform().SetParent(&planet->GetTransform(), true);
            target = planet->GetTransform().Position();
        }
    }
    seq.Append(engine::TweenMove(star.GetTransform(), target, 0.3f));
    seq.Join(engine::TweenScale(star.GetTransform(), 1.f, 0.3f));
    seq.AppendCallback([end, self, owner] {
        LevelStateController* me = owner.Get();
        engine::ui::Image* image = end.Get();
        if (me && image) {
            engine::GameObject* parent = me->starFxParent.Get();
            if (engine::GameObject* fx = engine::Templates::Instantiate(kStarCycleFx, parent)) {
                fx->GetTransform().SetPosition(image->GetTransform().Position());
                fx->GetTransform().SetLocalScale({0.4f, 0.4f, 1.f});
            }
            LevelItem* passed = me->item.Get();
            if (passed && parent) {
                if (engine::GameObject* ring = engine::Templates::Instantiate(kButtonCycleFx, parent)) {
                    // The ring sits on the button, nudged by the parent's own offset of the point.
                    const engine::Transform& frame = parent->GetTransform();
                    const engine::Vec3 nudge = frame.TransformPoint(kButtonCycleOffset) - frame.Position();
                    ring->GetTransform().SetPosition(passed->GetTransform().Position() + nudge);
                    ring->GetTransform().SetLocalScale({0.6f, 0.6f, 1.f});
                    engine::TweenScale(ring->GetTransform(), 1.2f, 0.3f).SetEase(engine::Ease::OutQuad).SetLink(*ring);
                }
            }
            // The slot is filled at the landing, so the sprite changes together with the effect.
            image->SetSprite(me->starSprite1);
        }
        if (auto* s = self.Get()) engine::Destroy(*s);
        LevelItem* it = me ? me->item.Get() : nullptr;
        if (it && it->GetTransform().ChildCount() > 0) {
            engine::Transform& first = it->GetTransform().GetChild(0);
            // Read before the pop starts, so the second half of the pop returns to the child's own
            // size and not to a fixed 1.
            const engine::Vec3 scale = first.LocalScale();
            engine::Sequence pop = engine::Sequence::Create();
            pop.Append(engine::TweenScale(first, 1.2f, 0.1f));
            pop.Append(engine::TweenScale(first, scale.x, 0.1f));
            pop.SetLink(*it);
        }
    });
    // Ties the sequence to the star, so destroying the star early also ends its tweens.
    seq.SetLink(star);
}

void LevelStateController::DestroyStarFx() {
    // Removes the leftover effects at once, without the shrinking used for the previews.
    if (engine::GameObject* parent = starFxParent.Get()) DestroyChildren(*parent, false);
}

}  // namespace Shell
