/*
 * Builds and runs the plant event's pop-up: the flower, the reward bubbles, the level list and the
 * guide. BindLook attaches a controller to each part, and Init later fills them from the global
 * save and the plant table, which all parts share. Rewards are decided by the schedule and only
 * drawn here, so the save changes first and the view follows. The save must be prepared before the
 * schedule starts, and the schedule must have filled its list before bubbles are drawn. Callbacks
 * of tweens and countdowns hold a Ref and check it, because their object may be gone when they
 * fire.
 */
#include "features/plant/plant_panel.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "core/banner_strip.h"
#include "core/constant.h"
#include "core/counters.h"
#include "core/global.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "ui/reward_manager.h"
#include "ui/reward_services.h"

namespace UI::Panel {

namespace {

using Common::Global;
using Common::SettingsStoreManager;
using Manager::PlantEvent;
using Manager::PlantTable;

engine::RectTransform* RectOf(engine::GameObject& go) { return go.GetComponent<engine::RectTransform>(); }

// Minutes are not folded into hours: 125 seconds give "02:05" and 3725 give "62:05".
std::string MinutesSeconds(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

// Up to 9 coins use the plain coin icon without asking the art service. Otherwise the service
// names the sprite, and an empty name or "coin" falls back to the coin icon for type 1 and the gem
// icon for other types.
std::string RewardIcon(int type, int num) {
    if (type == 1 && num <= 9) return "icon_coin";
    std::string sprite = Common::Services::Get<UI::IRewardArt>().RewardSprite(type);
    return sprite.empty() || sprite == "coin" ? (type == 1 ? "icon_coin" : "icon_gem") : sprite;
}

}  // namespace

// ---- the reward bubbles ----

void PlantRewardItem::Awake() {
    engine::ui::Bind(rewardBtn, GetGameObject(), "");
    engine::ui::Bind(bubble, GetGameObject(), "Bubble");
    engine::ui::Bind(icon, GetGameObject(), "Icon");
    engine::ui::Bind(numText, GetGameObject(), "Num");
}

void PlantRewardItem::Init(const Common::RewardInfo& info, PlantRewardController& owner) {
    num = info.num;
    typeIndex = info.type;
    if (engine::ui::Image* img = icon.Get()) img->SetSprite(RewardIcon(typeIndex, num));
    engine::SetText(numText, "+" + std::to_string(num));
    engine::Ref<PlantRewardController> controller(&owner);
    Common::WireButton(rewardBtn, *this, [this, controller] {
        // DestroyAnim sets this flag, so a tap that still arrives while the bubble animates away
        // cannot credit the reward twice.
        if (claimed_) return;
        if (PlantRewardController* c = controller.Get()) c->OnClickReward(*this);
    });
}

// The bob is relative to the position at the time of this call, so the bubble needs its place
// before it. The random duration keeps neighbouring bubbles out of step. The loop has no end of
// its own; making the game object its target lets DestroyAnim stop it.
void PlantRewardItem::Start() {
    engine::RectTransform* rect = RectOf(GetGameObject());
    if (!rect) return;
    const float y = rect->AnchoredPosition().y;
    engine::TweenAnchorPosY(*rect, y + 5.f, engine::Random::Range(0.5f, 1.f))
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(GetGameObject());
}

// Hides all but the number, which pops up in 0.3 seconds, then rises by 30 while fading for
// another 0.3, after which the object is destroyed. The bubble therefore outlives its claim by
// about 0.6 seconds, and callers have to take it out of rewardItems themselves.
void PlantRewardItem::DestroyAnim() {
    claimed_ = true;
    // Must come before the new sequence is given the same target, or it would stop that one as
    // well.
    engine::TweenManager::Kill(GetGameObject());
    engine::SetActive(bubble, false);
    if (engine::Button* btn = rewardBtn.Get()) btn->SetInteractable(false);
    engine::SetActive(icon, false);
    engine::Text* label = numText.Get();
    if (!label) {
        // Without a number there is nothing to animate, and no sequence would ever destroy the
        // object.
        engine::Destroy(GetGameObject());
        return;
    }
    engine::Transform& t = label->GetGameObject().GetTransform();
    t.SetLocalScale({0.f, 0.f, 1.f});
    engine::Sequence seq = engine::Sequence::Create();
    seq.Append(engine::TweenScale(t, 1.f, 0.3f).SetEase(engine::Ease::OutBack));
    seq.Append(engine::TweenLocalMoveY(t, t.LocalPosition().y + 30.f, 0.3f).SetEase(engine::Ease::OutQuad));
    seq.Join(engine::TweenFade(*label, 0.f, 0.3f));
    engine::Ref<engine::GameObject> self(&GetGameObject());
    seq.OnComplete([self] {
        if (engine::GameObject* go = self.Get()) engine::Destroy(*go);
    });
    seq.SetTarget(GetGameObject());
}

// Handed to the schedule as its credit step. The result decides whether the bubble leaves the
// save, so it must be true only when the reward was really given.
bool PlantRewardController::Credit(const Common::RewardInfo& info) {
    Config::RewardData data;
    data.reward1 = info.type;
    data.number1 = info.num;
    return Common::RewardManager::Instance().Claim(Common::RewardType::Plant, data, 1, {});
}

// The schedule keeps references to the global save and table rather than copies. Its Init fills
// the saved list, which GenerateRewards then draws, and Apply shows the button and countdown that
// result.
void PlantRewardController::Init(engine::DateTime startDateTime) {
    schedule_ = std::make_unique<Manager::PlantRewardSchedule>(Global::Config::save, Global::Config::plantConfig);
    schedule_->Init(startDateTime, engine::WallClock::Now());
    GenerateRewards();
    Apply();
}

// Brings the view in line with the schedule and needs schedule_ to exist. Without a countdown end
// it starts nothing, which is the case when a visit begins with all bubbles waiting.
void PlantRewardController::Apply() {
    engine::SetActive(collectBtn, schedule_->CollectShown());
    if (auto end = schedule_->CountdownEnd()) StartCountdown(*end);
}

// The end of the countdown calls ResetCountdown, which comes back here through Apply. That chain
// produces one bubble per period and breaks off once the schedule was already full when a period
// ended.
void PlantRewardController::StartCountdown(engine::DateTime end) {
    UI::UICountdown* countdown = rewardUICountdown.Get();
    if (!countdown) return;
    engine::Ref<PlantRewardController> self(this);
    countdown->StartCountdown(engine::WallClock::Now(), end, MinutesSeconds, [self](int) {
        if (PlantRewardController* c = self.Get()) c->ResetCountdown();
    });
}

void PlantRewardController::ResetCountdown() {
    if (!schedule_) return;
    // Read before the schedule moves on, because its call can raise the count from 9 to 10 and
    // that tenth bubble still has to be drawn. If it was full already, the call only clears the
    // end and there is nothing to show.
    const bool wasFull = schedule_->CurCanClaimRewardCount() >= MaxCanRewardCount;
    schedule_->ResetCountdown(engine::WallClock::Now());
    if (wasFull) return;
    GenerateRewards();
    Apply();
}

// Only adds what is missing: with three bubbles shown and four saved, just the fourth saved entry
// is created. This works because new rewards are appended to the saved list and a claim takes one
// entry from both the list and rewardItems.
void PlantRewardController::GenerateRewards() {
    engine::GameObject* container = rewardRandomContainer.Get();
    if (!container) return;
    // Destroyed items have to go first, since the number of items is the index of the first saved
    // entry to draw and the loop below uses them unchecked.
    std::erase_if(rewardItems, [](const engine::Ref<PlantRewardItem>& r) { return !r.Get(); });
    const auto& saved = Global::Config::save.plantCanClaimRewardInfos;
    engine::RectTransform* area = RectOf(*container);
    const engine::Vec2 size = area ? area->Size() : engine::Vec2{0.f, 0.f};
    std::vector<Manager::PlantBubblePlacement::Point> placed;
    // Used while no bubble is shown to measure; after that the width comes from the existing ones.
    // The positions read below may be up to 5 units off their resting place because of the bob.
    float width = 140.f;
    for (const auto& item : rewardItems) {
        if (engine::RectTransform* r = RectOf(item->GetGameObject())) {
            placed.push_back({r->AnchoredPosition().x, r->AnchoredPosition().y});
            width = r->SizeDelta().x;
        }
    }
    const int count = std::min<int>(static_cast<int>(saved.size()), MaxCanRewardCount);
    for (int i = static_cast<int>(rewardItems.size()); i < count; ++i) {
        engine::GameObject* go = engine::ui::InstantiateLook(PlantRewardItem::kLook, container);
        if (!go) return;
        PlantRewardItem& item = go->AddComponent<PlantRewardItem>();
        item.Init(saved[static_cast<size_t>(i)], *this);
        // Half a bubble is kept free at each edge so that none sticks out. An area 600 wide with
        // bubbles of 140 allows centres from -230 to 230. An area smaller than a bubble shrinks to
        // its centre instead of giving reversed limits.
        const float halfW = std::max(0.f, size.x / 2 - width / 2), halfH = std::max(0.f, size.y / 2 - width / 2);
        auto p = Manager::PlantBubblePlacement::Place(placed, width, -halfW, halfW, -halfH, halfH);
        if (engine::RectTransform* r = RectOf(*go)) r->SetAnchoredPosition({p.x, p.y});
        // Recorded at once so that the next bubble of this same loop keeps its distance too.
        placed.push_back(p);
        rewardItems.emplace_back(&item);
    }
}

// The schedule credits the reward and writes the save before anything changes on screen. When that
// fails, the bubble is left untouched and can be tapped again.
void PlantRewardController::OnClickReward(PlantRewardItem& item) {
    if (!schedule_) return;
    if (!schedule_->Claim(item.Info(), engine::WallClock::Now(), Credit)) {
        engine::Log::Error("[Plant] a reward bubble could not be credited; it stays");
        return;
    }
    // Done before the animation, because the object lives on for a moment and GenerateRewards
    // would otherwise count it as a shown bubble and skip a saved one.
    std::erase_if(rewardItems, [&](const engine::Ref<PlantRewardItem>& r) { return r.Get() == &item || !r.Get(); });
    item.DestroyAnim();
    // A claim from a full set hides collect-all and gives the schedule a new countdown end, both
    // of which are shown here.
    Apply();
}

// Every shown bubble animates away, including those whose credit failed. Clearing the items makes
// GenerateRewards start at the first saved entry, so the failed ones come back as new bubbles.
void PlantRewardController::OnClickCollectBtn() {
    if (!schedule_) return;
    schedule_->CollectAll(engine::WallClock::Now(), Credit);
    for (auto& ref : rewardItems)
        if (PlantRewardItem* item = ref.Get()) item->DestroyAnim();
    rewardItems.clear();
    GenerateRewards();  // bubbles whose credit failed stay shown
    Apply();
}

// ---- the flower ----

namespace {

// The stage has to stay the last character and a single digit, since ShownStage reads it back from
// there.
std::string IdleName(int stage) { return "ani_idle_0" + std::to_string(stage); }
std::string AppearName(int stage) { return "ani_appear_0" + std::to_string(stage); }

}  // namespace

PlantFlowerSkeleton::PlantFlowerSkeleton() {
    for (int stage = 1; stage <= kStages; ++stage) {
        // The flower breathes while it rests and swells once as it grows into a stage.
        animations_.push_back({IdleName(stage), 2.4f, engine::SkeletonMotion::Pulse, 0.04f, ""});
        animations_.push_back({AppearName(stage), 0.8f, engine::SkeletonMotion::Pulse, 0.25f, ""});
    }
    // The state is given a pointer to the member list, so the list has to live as long as the
    // state does.
    state_.UseAnimations(&animations_);
}

// Idle and appear names both end in the stage, so "ani_idle_03" and "ani_appear_03" both give 3.
// The result is 0 when track 0 plays nothing or the name ends in no such digit.
int PlantFlowerSkeleton::ShownStage() const {
    auto entry = state_.GetCurrent(0);
    if (!entry || entry->AnimationName().empty()) return 0;
    const char digit = entry->AnimationName().back();
    return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

void PlantFlowerSkeleton::Update() {
    state_.Update(engine::Time::DeltaTime());
    ApplyPose();
}

// Without a stage the last look stays as it is. The sprite is set only when the stage changes,
// while the scale follows the pose on each call.
void PlantFlowerSkeleton::ApplyPose() {
    const int stage = ShownStage();
    if (stage == 0) return;
    if (stage != drawnStage_) {
        if (engine::ui::Image* image = bloom.Get()) image->SetSprite(spritePrefix + std::to_string(stage));
        drawnStage_ = stage;
    }
    const engine::SkeletonPose pose = state_.CurrentPose();
    // The flower grows with its stage: stage 3 has a base size of 0.6 + 0.3 = 0.9, which the
    // pose's scale then multiplies.
    const float size = (0.6f + 0.1f * static_cast<float>(stage)) * pose.scale;
    GetTransform().SetLocalScale({size, size, 1.f});
}

void PlantFlowerController::Init(int level) {
    // The second edition kind grows a lily; the others a rose.
    const bool lily = Common::Global::abSwitches.plantConfig == 2;
    engine::SetActive(roseSkeleton, !lily);
    engine::SetActive(lilySkeleton, lily);
    shown_ = lily ? lilySkeleton : roseSkeleton;
    if (PlantFlowerSkeleton* skeleton = shown_.Get())
        skeleton->AnimationState().SetAnimation(0, IdleName(std::clamp(level, 1, kStages)), true);
    // Keeps the unclamped level: at level 0 the first stage is shown, but growing to level 1 still
    // counts as growth. It is set directly because UpdateProgress only ever raises it, and a reset
    // edition has to be able to lower it.
    curLevel = level;
    UpdateProgress(level, false);
}

void PlantFlowerController::UpdateProgress(int level, bool isAnim) {
    const Config::PlantConfig& config = Global::Config::plantConfig;
    const auto [inside, stepWater] = PlantTable::GetCurLevelExp(config, Global::Config::save.plantExp);
    const float d = isAnim ? 0.5f : 0.f;
    engine::SetText(curLevelText, std::to_string(level));
    engine::SetText(nextLevelText, std::to_string(level + 1));
    engine::SetText(progressText, std::to_string(inside) + "/" + std::to_string(stepWater));
    if (engine::GameObject* p = progressContainer.Get())
        p->SetActive(level < static_cast<int>(config.reward_config.size()));
    // A step without water, as an empty table gives, shows a full bar and avoids a division by
    // zero.
    const float ratio = stepWater > 0 ? std::clamp(static_cast<float>(inside) / static_cast<float>(stepWater), 0.f, 1.f) : 1.f;
    if (engine::ui::Image* f = fill.Get()) {
        // An earlier fill may still be running and would go on writing the same amount.
        engine::TweenManager::Kill(f->GetGameObject());
        if (d <= 0.f) {
            f->SetFillAmount(ratio);
        } else {
            engine::Sequence seq = engine::Sequence::Create();
            // curLevel still holds the level before this update here, which is how a finished step
            // is noticed.
            if (curLevel < level) {
                seq.Append(engine::TweenFillAmount(*f, 1.f, d));
                engine::Ref<engine::ui::Image> ref(f);
                seq.AppendCallback([ref] {
                    if (engine::ui::Image* img = ref.Get()) img->SetFillAmount(0.f);
                });
            }
            seq.Append(engine::TweenFillAmount(*f, ratio, d * ratio));
            seq.SetTarget(f->GetGameObject());
        }
    }
    engine::SetText(waterNum, std::to_string(Global::Config::save.plantStoreWater));
    // Comes last because the fill above compares with the old value.
    curLevel = std::max(curLevel, level);
}

// Plays the growth once and then goes over to the endless idle of the same stage. Levels beyond
// the last stage replay the last one.
void PlantFlowerController::ChangeFlowerState(int level) {
    const int stage = std::clamp(level, 1, kStages);
    PlantFlowerSkeleton* skeleton = shown_.Get();
    if (!skeleton) return;
    auto appear = skeleton->AnimationState().SetAnimation(0, AppearName(stage), false);
    if (!appear) return;
    engine::Ref<PlantFlowerSkeleton> ref(skeleton);
    appear->onComplete = [ref, stage](engine::SkeletonTrackEntry&) {
        if (PlantFlowerSkeleton* s = ref.Get()) s->AnimationState().SetAnimation(0, IdleName(stage), true);
    };
}

// The water is turned into experience and written at once; the 2.2 seconds that follow are only
// show. Closing the panel during the pour therefore loses nothing.
void PlantFlowerController::Watering() {
    Common::Save& save = Global::Config::save;
    // pouring_ blocks a second pour until the callback has run, so two sequences never work on the
    // same flower.
    if (save.plantStoreWater <= 0 || pouring_) return;
    Common::AddTo(save.plantExp, save.plantStoreWater);
    save.plantStoreWater = 0;
    save.WriteData();
    engine::SetActive(waterBadge, false);
    engine::SetActive(feedAnim, true);
    pouring_ = true;
    engine::Ref<PlantFlowerController> self(this);
    engine::Sequence seq = engine::Sequence::Create();
    seq.AppendInterval(2.2f);
    seq.AppendCallback([self] {
        PlantFlowerController* c = self.Get();
        if (!c) return;
        c->pouring_ = false;
        engine::SetActive(c->feedAnim, false);
        engine::SetText(c->waterNum, "0");
        engine::SetActive(c->waterBadge, true);
        // Computed again from the save after the pour instead of being carried over from the
        // press.
        const int stage = PlantTable::GetCurPlantRewardLevel(Global::Config::plantConfig, Global::Config::save.plantExp);
        // Must precede UpdateProgress, which raises curLevel to the new stage and would hide the
        // growth from this check.
        if (c->curLevel < stage) c->ChangeFlowerState(stage);
        c->UpdateProgress(stage, true);
    });
    seq.SetTarget(GetGameObject());
}

// ---- the level list ----

void PlantLevelItem::BindLook() {
    engine::GameObject& root = GetGameObject();
    engine::ui::Bind(left, root, "Left");
    engine::ui::Bind(right, root, "Right");
    engine::ui::Bind(icon, root, "Icon");
    engine::ui::Bind(text, root, "Icon/Text");
}

// Cells are reused while scrolling, so each call first stops old tweens and restores fill and
// scale, then sets everything from idx. idx counts from 0, the level number from 1.
void PlantLevelItem::ScrollCellIndex(int idx) {
    index_ = idx;
    const int number = idx + 1;
    const int cur = Global::Config::save.curPlantLevelId;
    engine::ui::Image* rightImg = right.Get();
    engine::ui::Image* iconImg = icon.Get();
    if (rightImg) {
        engine::TweenManager::Kill(rightImg->GetGameObject());
        rightImg->SetFillAmount(1.f);
    }
    if (iconImg) {
        engine::TweenManager::Kill(iconImg->GetGameObject());
        iconImg->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    }
    // A plant level was just won: the way to the new level fills, then the new level bounces.
    if (Global::Misc::playPlantAnim) {
        // With current level 5, the cell of level 4 (idx 3) fills its way for 0.5 seconds, and the
        // cell of level 5 bounces after waiting the same 0.5.
        if (idx + 2 == cur && rightImg) {
            rightImg->SetFillAmount(0.f);
            // The flag is cleared at the end of the fill, not at its start, so that the cell of
            // the new level, bound after this one, still sees it and bounces.
            engine::TweenFillAmount(*rightImg, 1.f, 0.5f)
                .OnComplete([] { Global::Misc::playPlantAnim = false; })
                .SetTarget(rightImg->GetGameObject());
        }
        if (number == cur && iconImg) {
            engine::Sequence seq = engine::Sequence::Create();
            seq.AppendInterval(0.5f);
            seq.Append(engine::TweenPunchScale(iconImg->GetTransform(), {0.5f, 0.5f, 0.5f}, 0.3f, 5, 1.f));
            seq.SetTarget(iconImg->GetGameObject());
        }
    }
    // The first cell has no way leading in. The other ways in show up to the current level, and
    // the ways out only on levels already passed.
    engine::SetActive(left, cur >= number && idx > 0);
    if (rightImg) rightImg->GetGameObject().SetActive(number < cur);
    if (iconImg) iconImg->SetSprite(number < cur ? completeSprite : number == cur ? selectSprite : unselectSprite);
    engine::SetText(text, std::to_string(number));
}

// The list is set up once with its cell supplier; later openings only refresh the count and the
// scroll position. totalCount has to be set before the first call, as a count of 0 leaves the list
// untouched.
void PlantLevelController::Init() {
    engine::RecyclingList* l = list.Get();
    if (!l || totalCount <= 0) return;
    if (!initialised_) {
        initialised_ = true;
        engine::Ref<PlantLevelController> self(this);
        l->InitListView(totalCount, [self](engine::RecyclingList& view, int index) -> engine::RecyclingListItem* {
            engine::RecyclingListItem* item = view.NewListItem(PlantLevelItem::kLook);
            if (!item) return nullptr;
            engine::GameObject& go = item->GetGameObject();
            // An item taken from the list may be a reused one that already carries its cell, so a
            // view is attached only when none is found.
            PlantLevelItem* cell = go.GetComponent<PlantLevelItem>();
            if (!cell) cell = &Common::AttachView<PlantLevelItem>(go);
            if (PlantLevelController* c = self.Get()) c->ProvideData(*cell, index);
            return item;
        });
    } else {
        l->SetListItemCount(totalCount, false);
    }
    const int max = Common::Constant::GamePlayConfig::MaxPlantLevel;
    // Level 10 gives index 9 and scrolls to 7, which puts it third; levels 1 to 3 scroll to the
    // start. One past the last level wraps to index 0 and also shows the start, while an id of 0
    // gives -1 and goes to the end.
    const int a = (Global::Config::save.curPlantLevelId - 1) % max;
    // The current level is the third cell shown; the last level shows the list's end.
    if (a >= 0 && a < max - 1) l->MovePanelToItemIndex(a < 3 ? 0 : a - 2);
    else l->MovePanelToItemIndex(totalCount - 1);
}

// Null when that level is not among the cells on show, so callers have to check.
PlantLevelItem* PlantLevelController::ShownCell(int idx) const {
    engine::RecyclingList* l = list.Get();
    engine::RecyclingListItem* item = l ? l->GetShownItemByIndex(idx) : nullptr;
    return item ? item->GetComponent<PlantLevelItem>() : nullptr;
}

// ---- the panel ----

void PlantPanel::BindLook() {
    // Attaches the controllers and fills their references, which has to be finished before Init
    // uses them. Most parts of the look are optional: a missing node leaves its Ref empty, and the
    // code using it then skips that part.
    engine::GameObject& root = GetGameObject();
    Common::KeepClear(engine::ui::FindNode(root, "Popup"));
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    Common::BindButton(levelBtn, *this, "Popup/LevelBtn", [this] { OnLevelButton(); });
    Common::BindButton(guideBtn, *this, "Popup/GuideBtn", [this] { ShowGuide(); });
    Common::BindButton(testBtn, *this, "Popup/TestBtn", [] {
        SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, engine::WallClock::Now());
    });
    engine::ui::Bind(levelLabel, root, "Popup/LevelBtn/Text");
    engine::ui::Bind(completeAllLevelText, root, "Popup/CompleteAll");
    engine::ui::Bind(coinText, root, "Popup/Coins/Text");
    engine::ui::Bind(title, root, "Popup/Title");
    if (engine::GameObject* levels = engine::ui::FindNode(root, "Popup/Levels")) {
        PlantLevelController& lc = levels->AddComponent<PlantLevelController>();
        lc.list = levels->GetComponent<engine::RecyclingList>();
        if (!lc.list) lc.list = &levels->AddComponent<engine::RecyclingList>();
        // Without a count the level controller's Init returns at once.
        lc.totalCount = Common::Constant::GamePlayConfig::MaxPlantLevel;
        plantLevelController = &lc;
    }
    if (engine::GameObject* guide = engine::ui::FindNode(root, "Guide")) {
        plantGuidePanel = &Common::AttachView<PlantGuidePanel>(*guide);
    }

    if (engine::GameObject* days = engine::ui::FindNode(root, "Popup/Days")) daysUICountdown = &days->AddComponent<UI::UICountdown>();

    engine::GameObject* rewards = engine::ui::FindNode(root, "Popup/Rewards");
    // Falls back to the root so that the reward controller exists even when the look has no such
    // node; the flower below does the same.
    if (!rewards) rewards = &root;
    PlantRewardController& rc = rewards->AddComponent<PlantRewardController>();
    engine::ui::Bind(rc.rewardRandomContainer, root, "Popup/Rewards/Area");
    Common::BindButton(rc.collectBtn, *this, "Popup/Rewards/Collect", [this] {
        if (PlantRewardController* c = plantRewardController.Get()) c->OnClickCollectBtn();
    });
    if (engine::GameObject* next = engine::ui::FindNode(root, "Popup/Rewards/Next"))
        rc.rewardUICountdown = &next->AddComponent<UI::UICountdown>();
    plantRewardController = &rc;

    engine::GameObject* flowerNode = engine::ui::FindNode(root, "Popup/Flower");
    if (!flowerNode) flowerNode = &root;
    PlantFlowerController& fc = flowerNode->AddComponent<PlantFlowerController>();
    // The tuples hold the addresses of the two skeleton references, so the assignment at the end
    // of the loop writes into the flower controller itself. The prefix plus the stage later forms
    // the sprite name, such as "plant_rose_3".
    for (auto [ref, path, prefix] : {std::tuple{&fc.roseSkeleton, "Popup/Flower/Rose", "plant_rose_"},
                                     std::tuple{&fc.lilySkeleton, "Popup/Flower/Lily", "plant_lily_"}}) {
        engine::GameObject* go = engine::ui::FindNode(root, path);
        if (!go) continue;
        PlantFlowerSkeleton& skeleton = go->AddComponent<PlantFlowerSkeleton>();
        skeleton.spritePrefix = prefix;
        engine::ui::Bind(skeleton.bloom, *go, "Bloom");
        *ref = &skeleton;
    }
    Common::BindButton(fc.waterBtn, *this, "Popup/Flower/Water", [this] {
        if (PlantFlowerController* c = plantFlowerController.Get()) c->Watering();
    });
    engine::ui::Bind(fc.waterBadge, root, "Popup/Flower/Water/Badge");
    engine::ui::Bind(fc.waterNum, root, "Popup/Flower/Water/Badge/Num");
    engine::ui::Bind(fc.feedAnim, root, "Popup/Flower/Feed");
    engine::ui::Bind(fc.progressContainer, root, "Popup/Flower/Progress");
    engine::ui::Bind(fc.fill, root, "Popup/Flower/Progress/Bar/Fill");
    engine::ui::Bind(fc.curLevelText, root, "Popup/Flower/Progress/Cur");
    engine::ui::Bind(fc.nextLevelText, root, "Popup/Flower/Progress/Next");
    engine::ui::Bind(fc.progressText, root, "Popup/Flower/Progress/Bar/Text");
    plantFlowerController = &fc;
}

// Runs on each opening. PrepareOpen comes first because it may reset the experience and the claim
// time, which the schedule, the flower and the level list read afterwards.
void PlantPanel::Init() {
    Common::Save& save = Global::Config::save;
    if (PlantEvent::PrepareOpen(save)) save.WriteData();
    GetGameObject().SetActive(true);
    RealShow();
    // Once per menu visit, after the edition's reset above.
    FirstOpening();
    if (PlantLevelController* levels = plantLevelController.Get()) levels->Init();
    plantLevel = PlantTable::GetCurPlantRewardLevel(Global::Config::plantConfig, save.plantExp);
    if (PlantFlowerController* f = plantFlowerController.Get()) f->Init(plantLevel);
    // The id moves one past the last level once all are won, so only a larger value means done.
    // The play button and the completion text then swap places.
    const bool allDone = save.curPlantLevelId > Common::Constant::GamePlayConfig::MaxPlantLevel;
    engine::SetActive(levelBtn, !allDone);
    if (engine::Text* t = completeAllLevelText.Get()) {
        t->GetGameObject().SetActive(allDone);
        if (allDone) t->SetText(engine::Localization::Get("All challenges completed!"));
    }
    engine::SetText(levelLabel, engine::Localization::Get("Level", {std::to_string(save.curPlantLevelId)}));
    engine::SetText(coinText, std::to_string(save.coin));
}

// Only deactivates the object, so the controllers and the schedule are still there at the next
// Init.
void PlantPanel::Hide() {
    GetGameObject().SetActive(false);
}

// Creates the schedule and the day countdown, which must not be set up again by later openings
// while they still run.
void PlantPanel::FirstOpening() {
    if (!firstActive_) return;
    firstActive_ = false;
    const Config::PlantConfig& config = Global::Config::plantConfig;
    const auto* edition = PlantTable::GetOpenConfig(config, Common::Global::abSwitches.plantConfig);
    if (engine::Text* t = title.Get())
        t->SetText(engine::Localization::Get("Romantic {0}", {edition ? edition->name : std::string()}));
    // Without a window there is no day countdown, and the rewards use the present moment as their
    // start date.
    auto window = PlantEvent::Window(Common::Global::abSwitches.plantConfig, Common::Global::abSwitches.plantData, config);
    const engine::DateTime now = engine::WallClock::Now();
    if (UI::UICountdown* days = daysUICountdown.Get(); days && window) {
        engine::Ref<PlantPanel> self(this);
        // The panel and the menu are checked separately, so the menu button goes away even when
        // the panel no longer exists.
        days->StartCountdown(now, window->end, PlantEvent::DaysLabel, [self](int) {
            if (PlantPanel* p = self.Get()) p->Hide();
            // The edition is over: the menu no longer offers it.
            if (::Main* menu = Global::Object::main.Get())
                if (engine::Button* plant = menu->ButtonOf(::Main::Button::Plant)) plant->GetGameObject().SetActive(false);
        });
    }
    if (PlantRewardController* r = plantRewardController.Get()) r->Init(window ? window->start : now);
    // The mark is kept in the settings, so the guide opens by itself only once; after that the
    // guide button shows it.
    if (SettingsStoreManager::GetInt(PlantEvent::FirstPlantPanel, 0) == 0) {
        SettingsStoreManager::SetInt(PlantEvent::FirstPlantPanel, 1);
        ShowGuide();
    }
}

void PlantPanel::ShowGuide() {
    if (PlantGuidePanel* guide = plantGuidePanel.Get()) guide->Show();
}

// ---- the guide ----

void PlantGuidePanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    engine::ui::Bind(firstToSecond, root, "Frame/FirstToSecond");
    engine::ui::Bind(second, root, "Frame/Second");
    engine::ui::Bind(secondToThird, root, "Frame/SecondToThird");
    engine::ui::Bind(third, root, "Frame/Third");
    engine::ui::Bind(last, root, "Frame/Last");
    Common::BindButton(tapToCloseBtn, *this, "TapToClose", [this] { Hide(); });
}

void PlantGuidePanel::Hide() { GetGameObject().SetActive(false); }

// Makes the parts appear one after another, and starts over when called while an earlier run is
// still going.
void PlantGuidePanel::Show() {
    engine::GameObject& guide = GetGameObject();
    guide.SetActive(true);
    // The whole sequence has the guide as its target, so this stops an earlier run before its
    // parts are set back to zero size.
    engine::TweenManager::Kill(guide);
    // Collapses a part and returns its transform, or null for a missing one, which the steps below
    // then leave out.
    auto start = [](engine::GameObject* part) -> engine::Transform* {
        if (!part) return nullptr;
        engine::KillTweens(part->GetTransform());
        part->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
        return &part->GetTransform();
    };
    engine::Transform* whole = start(&guide);
    engine::Transform* toSecond = start(firstToSecond.Get());
    engine::Transform* secondPart = start(second.Get());
    engine::Transform* toThird = start(secondToThird.Get());
    engine::Transform* thirdPart = start(third.Get());
    engine::Transform* lastPart = start(last.Get());
    engine::Button* tap = tapToCloseBtn.Get();
    engine::Transform* tapPart = start(tap ? &tap->GetGameObject() : nullptr);
    // The way to the third part opens while the second does, a little after it.
    engine::Sequence seq = engine::Sequence::Create();
    // The cursor of the timeline. With all parts present the guide runs from 0 to 0.3 and the
    // first way to 0.6; the second part takes 0.6 to 0.9 and the way to the third 0.7 to 0.9. The
    // third part ends at 1.2 and the last at 1.5.
    float at = 0.f;
    auto pop = [&seq, &at](engine::Transform* t, float duration) {
        // A missing part does not move the cursor, so it leaves no gap.
        if (!t) return;
        seq.Insert(at, engine::TweenScale(*t, 1.f, duration).SetEase(engine::Ease::OutBack));
        at += duration;
    };
    pop(whole, 0.3f);
    pop(toSecond, 0.3f);
    // Inserted without moving the cursor, which lets it overlap with the second part.
    if (toThird) seq.Insert(at + 0.1f, engine::TweenScale(*toThird, 1.f, 0.2f).SetEase(engine::Ease::OutBack));
    pop(secondPart, 0.3f);
    pop(thirdPart, 0.3f);
    pop(lastPart, 0.3f);
    // The pause lets the guide stand for a moment: with all parts present the close button starts
    // to grow at 2.0 seconds and is done at 2.3.
    at += 0.5f;
    pop(tapPart, 0.3f);
    seq.SetTarget(guide);
}

void PlantPanel::OnLevelButton() {
    // Set before the level is opened, so that the mode is already in place when the opening code
    // runs.
    Global::BattleData::GameMode = Common::GameMode::CollectDrops;
    Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(Global::Config::save.curPlantLevelId);
}

}  // namespace UI::Panel
