/*
 * Drives pointer handling from end to end: a ray picks the topmost target, and presses, clicks,
 * drags and hovers then go to the component that handles them. UiTest places canvases and images
 * at given rectangles, and its Down, Move and Up, or input injected inside a Step, act as the
 * pointer. Table cases share one test body per question, while ButtonScene gives the click tests
 * two buttons with counters. Objects belong to the world, so tests hold plain references and stop
 * using them once the object is destroyed. The hover log and the click hook are static and outlive
 * a test, so whoever uses them resets them.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// Canvas "High" (sort order 1, made first) holds Panel with a child ButtonImage;
// canvas "Low" (sort order 0) holds Back. All overlap at the probe point.
struct HitScene {
    GameObject* high;
    GameObject* low;
    GameObject* panel;
    GameObject* button;
    GameObject* back;
};

// One row of the table: setup changes the built scene before its first frame, and expect tells
// what the ray must then find.
struct HitCase {
    const char* name;
    std::function<void(HitScene&)> setup;
    const char* expect;  // object name, or "" for no hit
};

// Lies inside all three images. Panel spans 100 to 500 on both axes, and ButtonImage, offset by
// another 100 within it, spans 200 to 400.
const Vec2 kProbe{250.f, 250.f};

// Read each row against the unchanged scene, where ButtonImage wins: taking only it out exposes
// its parent Panel, and taking everything on High out exposes Back.
const HitCase kHitCases[] = {
    {"child over parent, higher canvas over lower", [](HitScene&) {}, "ButtonImage"},
    {"a non-target does not block", [](HitScene& s) { s.button->GetComponent<ui::Image>()->SetRaycastTarget(false); },
     "Panel"},
    {"group that does not block lets the ray through",
     [](HitScene& s) { s.panel->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }, "Back"},
    {"non-interactable group still blocks",
     [](HitScene& s) { s.panel->AddComponent<CanvasGroup>().SetInteractable(false); }, "ButtonImage"},
    {"disabled canvas raycaster", [](HitScene& s) { s.high->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
     "Back"},
    {"disabled inner raycaster", [](HitScene& s) { s.panel->AddComponent<GraphicRaycaster>().SetEnabled(false); },
     "Back"},
    {"sort order beats creation order", [](HitScene& s) { s.high->GetComponent<Canvas>()->SetSortingOrder(-1); },
     "Back"},
    {"inactive object", [](HitScene& s) { s.button->SetActive(false); }, "Panel"},
    {"later sibling on top",
     [](HitScene& s) { UiTest::MakeImage("Cover", *s.high, {200, 200, 100, 100}); }, "Cover"},
    {"clipped by a mask",
     [](HitScene& s) {
         // Panel shrinks to span 100 to 200, while ButtonImage still spans 200 to 400 and would
         // catch the probe if the mask did not clip rays to its children.
         s.panel->AddComponent<RectMask2D>();
         s.panel->GetComponent<RectTransform>()->SetSizeDelta({100, 100});  // probe now outside the panel
     },
     "Back"},
    {"a nested canvas sorting above the others",
     [](HitScene& s) {
         // As a plain child of Low, at 0, Popup would lose to High at 1. Its own canvas at 2 lifts
         // it above both, and no GraphicRaycaster is added beside that canvas here.
         ui::Image& popup = UiTest::MakeImage("Popup", *s.low, {200, 200, 100, 100});
         Canvas& nested = popup.GetGameObject().AddComponent<Canvas>();
         nested.SetOverrideSorting(true);
         nested.SetSortingOrder(2);
     },
     "Popup"},
    {"a nested canvas sorting below",
     [](HitScene& s) {
         // Popup covers all of Panel and, being its child, would normally win. Its own canvas at
         // -1 drops it below Panel, which stays at High's 1. ButtonImage is switched off so that
         // Panel is the next target.
         ui::Image& popup = UiTest::MakeImage("Popup", *s.panel, {0, 0, 400, 400});
         Canvas& nested = popup.GetGameObject().AddComponent<Canvas>();
         nested.SetOverrideSorting(true);
         nested.SetSortingOrder(-1);
         s.button->SetActive(false);
     },
     "Panel"},
    {"nothing without raycasters",
     [](HitScene& s) {
         // The images stay active and remain targets, but with no enabled raycaster on either
         // canvas none of them can be found.
         s.high->GetComponent<GraphicRaycaster>()->SetEnabled(false);
         s.low->GetComponent<GraphicRaycaster>()->SetEnabled(false);
     },
     ""},
};

class HitOrderTest : public UiTest, public ::testing::WithParamInterface<HitCase> {};

// Asks the same question twice, directly through Raycast and then through IsPointerOverUI after an
// injected move, so the two cannot drift apart.
TEST_P(HitOrderTest, TopmostTargetWins) {
    HitScene s{};
    // Making High first keeps creation order and sort order opposed: if the canvas made last won,
    // the unchanged scene would answer Back.
    s.high = &MakeCanvas("High", 1);
    s.low = &MakeCanvas("Low", 0);
    s.back = &MakeImage("Back", *s.low, {0, 0, 1080, 1920}).GetGameObject();
    s.panel = &MakeImage("Panel", *s.high, {100, 100, 400, 400}).GetGameObject();
    s.button = &MakeImage("ButtonImage", *s.panel, {100, 100, 200, 200}).GetGameObject();
    GetParam().setup(s);
    Step();
    GameObject* hit = EventSystem::Raycast(Px(kProbe));
    // A miss gives null, which has no name to read.
    EXPECT_EQ(hit ? hit->Name() : std::string(), GetParam().expect);
    Step([] { Input::InjectPointer(PointerPhase::Move, Px(kProbe)); });
    EXPECT_EQ(EventSystem::IsPointerOverUI(), std::string(GetParam().expect) != "");
}

// googletest wants parameter names that are unique and made of letters, digits and underscores, so
// names with spaces and commas go through CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, HitOrderTest, ::testing::ValuesIn(kHitCases), [](const auto& info) { return CaseName(info.param.name); });

// The game asks every frame; under a still pointer the answer follows whatever moves,
// hides or stops catching it.
TEST_F(UiTest, PointerOverUiFollowsChangesUnderAStillPointer) {
    GameObject& canvas = MakeCanvas("Canvas");
    ui::Image& panel = MakeImage("Panel", canvas, {100, 100, 400, 400});
    const Vec2 probe{300, 300};
    // The only pointer event in the test; each later change of answer has to come from the panel.
    Step([&] { Input::InjectPointer(PointerPhase::Move, Px(probe)); });
    struct Change {
        const char* name;
        std::function<void()> change;
        bool over;
    };
    // The rows run in order on one panel, each from the state the last one left, so a new row must
    // fit its neighbours. Moving away sets the anchored position and moving back the world
    // position, so both setters are covered.
    const Change changes[] = {
        {"still", [] {}, true},
        {"switched off", [&] { panel.GetGameObject().SetActive(false); }, false},
        {"switched on", [&] { panel.GetGameObject().SetActive(true); }, true},
        {"moved away", [&] { panel.GetRectTransform().SetAnchoredPosition({600, 600}); }, false},
        {"moved back", [&] { panel.GetTransform().SetPosition({100, 100, 0}); }, true},
        {"no longer a target", [&] { panel.SetRaycastTarget(false); }, false},
        {"a target again", [&] { panel.SetRaycastTarget(true); }, true},
        {"grown under it from afar",
         [&] {
             // From the origin, a panel 50 wide stops short of the probe at 300 and one 400 wide
             // reaches it. The check in between proves the panel was off the pointer before it
             // grew.
             panel.GetRectTransform().SetAnchoredPosition({0, 0});
             panel.GetRectTransform().SetSizeDelta({50, 50});
             EXPECT_FALSE(EventSystem::IsPointerOverUI());
             panel.GetRectTransform().SetSizeDelta({400, 400});
         },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        // Asked before a frame has run, so an answer kept from the last frame would already be
        // stale.
        EXPECT_EQ(EventSystem::IsPointerOverUI(), c.over);
        Step();
        // Asked again after a frame, which must not bring the old answer back.
        EXPECT_EQ(EventSystem::IsPointerOverUI(), c.over);
    }
}

class ButtonScene : public UiTest {
protected:
    // googletest calls only the most derived SetUp, so the base one has to be called by hand.
    void SetUp() override {
        UiTest::SetUp();
        canvas = &MakeCanvas("Canvas");
        // A spans x 100 to 300 and B 400 to 600, both from y 100 to 200, with a gap of 100 between
        // them.
        a = &MakeImage("A", *canvas, {100, 100, 200, 100}).GetGameObject().AddComponent<Button>();
        b = &MakeImage("B", *canvas, {400, 100, 200, 100}).GetGameObject().AddComponent<Button>();
        a->onClick.AddListener([this] { ++clicksA; });
        b->onClick.AddListener([this] { ++clicksB; });
        Step();
    }
    GameObject* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0;
    int clicksB = 0;
};

struct ClickCase {
    const char* name;
    Vec2 press, release;
    int expectA, expectB;
};

// kInA2 is 10 units inside A's far corner at (300, 200), a distant point on the same button.
// kOutside lies above both buttons, whose tops are at 200.
const Vec2 kInA{150, 150}, kInA2{290, 190}, kInB{450, 150}, kOutside{350, 600};

const ClickCase kClickCases[] = {
    {"press and release over the button", kInA, kInA, 1, 0},
    {"release elsewhere over the same button", kInA, kInA2, 1, 0},
    {"release outside", kInA, kOutside, 0, 0},
    {"press outside, release over", kOutside, kInA, 0, 0},
    {"press one button, release over another", kInA, kInB, 0, 0},
};

class ClickTest : public ButtonScene, public ::testing::WithParamInterface<ClickCase> {};

// The last case is the telling one: a press on A let go over B clicks neither, though each button
// received one half of a click.
TEST_P(ClickTest, ClickOnlyOnReleaseOverTheSameControl) {
    const ClickCase& c = GetParam();
    EventSystem::Current()->SetDragThreshold(1e6f);  // jumps are not drags here
    Down(c.press);
    // Neither counter ever goes down, so a zero sum means both are zero.
    EXPECT_EQ(clicksA + clicksB, 0) << "no click on press";
    Up(c.release);
    EXPECT_EQ(clicksA, c.expectA);
    EXPECT_EQ(clicksB, c.expectB);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickTest, ::testing::ValuesIn(kClickCases), [](const auto& info) { return CaseName(info.param.name); });

TEST_F(ButtonScene, PressAndReleaseInOneFrameClicks) {
    // Both events arrive in a single frame. Code that only compared the pointer's state from frame
    // to frame would see it up both times and miss the click.
    Step([] {
        Input::InjectPointer(PointerPhase::Down, Px(kInA));
        Input::InjectPointer(PointerPhase::Up, Px(kInA));
    });
    EXPECT_EQ(clicksA, 1);
}

// A query takes in the groups on the object and on its parents, multiplying their alphas, and one
// enabled group that refuses is enough to bar interaction or raycasts. D has no group of its own,
// so its answers come entirely from above.
TEST_F(UiTest, GroupsMultiplyUpTheTreeUntilOneIgnoresItsParents) {
    GameObject& a = MakeCanvas("A");
    GameObject& b = GameObject::Create("B", &a);
    GameObject& c = GameObject::Create("C", &b);
    GameObject& d = GameObject::Create("D", &c);
    a.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    CanvasGroup& bGroup = b.AddComponent<CanvasGroup>();
    bGroup.SetAlpha(0.5f);
    bGroup.SetInteractable(false);
    CanvasGroup& cGroup = c.AddComponent<CanvasGroup>();
    cGroup.SetAlpha(0.f);
    cGroup.SetBlocksRaycasts(false);
    cGroup.SetEnabled(false);  // a switched-off group counts for nothing

    // A's 0.5 times B's 0.5, with C's zero left out. B's refusal reaches D below it but not A
    // above it.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(d), 0.25f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(d));
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(d));
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(a));

    cGroup.SetEnabled(true);
    // C counts now: 0.25 times 0 is 0.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(d), 0.f);
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(d));

    // B starts a fresh chain: A's alpha no longer reaches below it.
    cGroup.SetEnabled(false);
    // B itself still counts and only what lies above it is cut off, which leaves its 0.5 alone.
    bGroup.SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(d), 0.5f);
    // Two groups on one object both count.
    c.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    // B's 0.5 times the new group's 0.5. cGroup on the same object is still off, or its zero would
    // win.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(d), 0.25f);
    // A group taken away counts no more.
    DestroyImmediate(bGroup);
    // The number is the same but its factors are not: with B's group gone, A's 0.5 reaches D again
    // and meets the new group's 0.5. It is the next check that shows B no longer counts, since B
    // was what barred interaction.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(d), 0.25f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(d));
}

// A is barred by a group and B by its own flag, two separate routes to the same refusal.
TEST_F(ButtonScene, NotInteractableButtonsIgnoreClicksAndShowTheDisabledTint) {
    a->GetGameObject().AddComponent<CanvasGroup>().SetInteractable(false);
    b->SetInteractable(false);
    Down(kInA);
    Up(kInA);
    Down(kInB);
    Up(kInB);
    EXPECT_EQ(clicksA + clicksB, 0);
    // A's own flag was never touched, so the disabled tint has to come from the group.
    EXPECT_EQ(a->TargetGraphic()->Tint(), a->Colors().disabledColor);
}

TEST_F(ButtonScene, PressedLookWhileHeld) {
    Down(kInA);
    EXPECT_TRUE(a->IsPressed());
    EXPECT_EQ(a->TargetGraphic()->Tint(), a->Colors().pressedColor);
    // Releasing away from A leaves no pointer on it, so the normal colour is the one that must
    // return.
    Up(kOutside);
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(a->TargetGraphic()->Tint(), a->Colors().normalColor);
}

TEST_F(ButtonScene, SpriteSwapShowsThePressedSpriteWhileHeld) {
    // The sprite calls need an Image, while TargetGraphic may be another kind of graphic. The
    // ASSERT ends the test on a failed cast before the null is used.
    auto* image = dynamic_cast<ui::Image*>(a->TargetGraphic());
    ASSERT_NE(image, nullptr);
    image->SetSprite("button_green");
    a->SetTransition(Selectable::Transition::SpriteSwap);
    a->SetPressedSprite("button_gray");
    Down(kInA);
    EXPECT_EQ(image->Sprite(), "button_gray");
    EXPECT_EQ(image->Tint(), Color::White()) << "no tint with sprite swap";
    Up(kInA);
    // The sprite set before the press must come back, so the swap may not overwrite it for good.
    EXPECT_EQ(image->Sprite(), "button_green");
    EXPECT_EQ(clicksA, 1);
}

// Click() fires the event without a pointer. Each call also runs the fixture's own counter, so
// clicksA stands at 3 when the listeners are replaced.
TEST_F(ButtonScene, ListenersCanBeRemovedReplacedAndOwned) {
    int extra = 0, replaced = 0, owned = 0;
    ListenerId id = a->onClick.AddListener([&] { ++extra; });
    a->Click();
    EXPECT_EQ(extra, 1);
    EXPECT_TRUE(a->onClick.RemoveListener(id));
    a->Click();
    EXPECT_EQ(extra, 1);
    GameObject& owner = GameObject::Create("Owner");
    a->onClick.AddListener(owner, [&] { ++owned; });
    // Destroy is deferred, unlike DestroyImmediate, and no frame runs before the click. The
    // listener must be skipped while its owner still exists.
    Destroy(owner);
    a->Click();
    EXPECT_EQ(owned, 0) << "the owner is being destroyed";
    // Drops every earlier listener, the fixture's counter included, which is what the unchanged
    // clicksA shows.
    a->onClick.SetListener([&] { ++replaced; });
    int before = clicksA;
    a->Click();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(clicksA, before) << "replaced listeners no longer run";
    a->onClick.RemoveAllListeners();
    a->Click();
    EXPECT_EQ(replaced, 1);
}

TEST_F(ButtonScene, GlobalClickHookRunsBeforeListeners) {
    std::vector<std::string> order;
    Button::SetClickHook([&](Button& b) { order.push_back("hook:" + b.GetGameObject().Name()); });
    a->onClick.AddListener([&] { order.push_back("listener"); });
    Down(kInA);
    Up(kInA);
    // Cleared before the test returns: the hook holds a reference to the local order, and a later
    // click on any button would write to a dead vector.
    Button::SetClickHook({});
    EXPECT_EQ(order, (std::vector<std::string>{"hook:A", "listener"}));
}

TEST_F(ButtonScene, AButtonDestroyedByItsOwnClickIsSafe) {
    // Destroys the button while its own event is still running. After that a dangles, so the rest
    // of the test uses only the pointer and the fixture's counter.
    a->onClick.AddListener([this] { DestroyImmediate(a->GetGameObject()); });
    Down(kInA);
    Up(kInA);
    // Further frames would bring out a use of anything the event system still held of the button.
    Steps(2);
    EXPECT_EQ(clicksA, 1);
}

// A component that records the drag events it receives.
class DragProbe : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData& d) override { ++drags; total += d.delta; }
    void OnEndDrag(PointerEventData&) override { ++ends; }
    int begins = 0, drags = 0, ends = 0;
    Vec2 total;
};

TEST_F(UiTest, DragBubblesFromAButtonToTheNearestDragHandler) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& view = MakeImage("View", canvas, {0, 0, 1000, 1000}).GetGameObject();
    DragProbe& probe = view.AddComponent<DragProbe>();
    // Content has neither an image nor a handler, so the drag has to climb from the button through
    // a plain parent to reach View.
    GameObject& content = MakeRect("Content", view, {0, 0, 1000, 1000});
    Button& button = MakeImage("Button", content, {100, 100, 200, 200}).GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Step();

    Down({150, 150});
    EXPECT_TRUE(button.IsPressed());
    Move({150, 155});  // under the threshold: still a press
    EXPECT_EQ(probe.begins, 0);
    // 100 units from the press, well past the threshold: View gets its begin and the button loses
    // its press.
    Move({150, 250});
    EXPECT_EQ(probe.begins, 1);
    EXPECT_FALSE(button.IsPressed()) << "the drag takes the press over";
    Move({150, 180});
    Up({150, 180});
    EXPECT_EQ(probe.ends, 1);
    // Matches the two moves past the threshold, to 250 and to 180; the earlier 5-unit move counts
    // for nothing.
    EXPECT_EQ(probe.drags, 2);
    EXPECT_EQ(clicks, 0) << "released over the button, but it was a drag";
}

class HoverProbe : public Component, public IPointerEnterHandler, public IPointerExitHandler {
public:
    void OnPointerEnter(PointerEventData&) override { log.push_back(GetGameObject().Name() + "+"); }
    void OnPointerExit(PointerEventData&) override { log.push_back(GetGameObject().Name() + "-"); }
    // One log for all probes, so that the order of events across different objects can be checked.
    static inline std::vector<std::string> log;
};

TEST_F(UiTest, HoverEntersAndExitsTheNearestHandler) {
    HoverProbe::log.clear();
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& a = MakeImage("A", canvas, {0, 0, 100, 100}).GetGameObject();
    a.AddComponent<HoverProbe>();
    MakeImage("AChild", a, {10, 10, 20, 20});  // no handler: hovering it is hovering A
    MakeImage("B", canvas, {200, 0, 100, 100}).GetGameObject().AddComponent<HoverProbe>();
    // The moves visit A, then AChild inside it (10 to 30), then B, then empty space. The second
    // adds no entry because A remains the nearest handler.
    Move({50, 50});
    Move({20, 20});
    Move({250, 50});
    Move({600, 600});
    EXPECT_EQ(HoverProbe::log, (std::vector<std::string>{"A+", "A-", "B+", "B-"}));
}

TEST_F(UiTest, HoverFollowsWhatMovesUnderAStillPointer) {
    struct Case {
        const char* name;
        std::function<void(GameObject& a, GameObject& canvas)> change;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"the hovered image moves away",
         [](GameObject& a, GameObject&) { a.GetComponent<RectTransform>()->SetAnchoredPosition({500, 500}); },
         {"A+", "A-"}},
        {"the canvas scale shrinks it away",
         [](GameObject&, GameObject& canvas) {
             // Four times the 1080 by 1920 reference on both axes, so A's 100 units cover what 25
             // did and the pointer at 50 is left outside.
             canvas.GetComponent<CanvasScaler>()->SetReferenceResolution({4320, 7680});
         },
         {"A+", "A-"}},
        {"an image is made over it",
         [](GameObject&, GameObject& canvas) {
             // C is a later sibling over the same area, so it takes the ray and A must hear its
             // exit first.
             MakeImage("C", canvas, {0, 0, 100, 100}).GetGameObject().AddComponent<HoverProbe>();
         },
         {"A+", "A-", "C+"}},
        {"its image stops catching rays",
         [](GameObject& a, GameObject&) { a.GetComponent<ui::Image>()->SetRaycastTarget(false); }, {"A+", "A-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the world takes the event system along, so each case makes a new one. The log
        // is emptied after that, which keeps out anything the old probes might add.
        World::Clear();
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        HoverProbe::log.clear();
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& a = MakeImage("A", canvas, {0, 0, 100, 100}).GetGameObject();
        a.AddComponent<HoverProbe>();
        Move({50, 50});
        // Lets the hover settle, so the change meets a scene where nothing has moved for several
        // frames.
        Steps(5);
        c.change(a, canvas);
        // No input arrives here, so the event system has to notice the change by itself.
        Steps(3);
        EXPECT_EQ(HoverProbe::log, c.log);
    }
}

TEST_F(UiTest, AHandlerAddedUnderAStillPointerHearsItsEnter) {
    // With no hover handler alive the hover walk is skipped; the first one made must
    // still be found under a pointer that has not moved since.
    HoverProbe::log.clear();
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& a = MakeImage("A", canvas, {0, 0, 100, 100}).GetGameObject();
    Move({50, 50});
    Steps(3);
    // A handler left alive elsewhere would keep the hover walk running, and the test would then
    // pass without proving anything.
    ASSERT_EQ(IPointerEnterHandler::LiveCount(), 0);
    a.AddComponent<HoverProbe>();
    Steps(2);
    EXPECT_EQ(HoverProbe::log, (std::vector<std::string>{"A+"}));
}

TEST_F(UiTest, ADragHandlerDestroyedMidDragIsLeftAlone) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& view = MakeImage("View", canvas, {0, 0, 500, 500}).GetGameObject();
    DragProbe& probe = view.AddComponent<DragProbe>();
    Step();
    Down({100, 100});
    Move({100, 200});
    ASSERT_EQ(probe.begins, 1);
    // probe goes together with view, so its counts cannot be read from here on.
    DestroyImmediate(view);
    // The drag has lost its handler, so this move and release have nobody to reach. The fresh
    // press and release at the old spot then check that no stale target is picked up.
    Move({100, 300});
    Up({100, 300});
    Down({100, 100});
    Up({100, 100});
    EXPECT_FALSE(EventSystem::Current()->IsDragging());
}

TEST_F(UiTest, InputScriptDrivesAButtonClick) {
    GameObject& canvas = MakeCanvas("Canvas");
    // Spans 440 to 640 and 860 to 1060, centred on (540, 960). On a height of 1920 that centre is
    // the same counted from the top or the bottom.
    Button& button = MakeImage("Play", canvas, {440, 860, 200, 200}).GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // Script positions are reference pixels from the top: (540, 960) is the middle.
    InputScript script = InputScript::Parse("frame 3 tap 540 960\nframe 8 tap 50 50\n", "test");
    ASSERT_EQ(script.ErrorCount(), 0);
    for (int frame = 0; frame < 12; ++frame) {
        // Sixty frames to every 1000 units of time, so frame 3 is at 50. The script runs inside
        // the Step, so its events belong to that same frame.
        Step([&] { script.Step(frame, frame * 1000.0 / 60.0); });
        if (frame == 3) {
            EXPECT_EQ(clicks, 0) << "the tap releases a frame later";
        }
    }
    // The second tap starts in frame 8, so a release one frame later still falls within the 12
    // frames.
    EXPECT_TRUE(script.IsFinished());
    EXPECT_EQ(clicks, 1) << "the second tap misses the button";
}

}  // namespace
}  // namespace engine::test
