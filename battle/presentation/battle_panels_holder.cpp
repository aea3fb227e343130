/*
 * BattleUI turns level events into panels: it asks the registered IBattlePanels first and, for
 * continue and retry, shows its own outcome panel with the current score when that call returns
 * false. Its Init has to run before those events can be heard, and it also starts the HUD.
 * CheckBoard is a toggle whose state, isCheck, gates its per-frame dragging. Turning it on saves
 * the board's place and turning it off puts it back, so looking around leaves no lasting shift.
 * Both reach the board through the global battle object and tolerate its absence.
 */
#include "battle/presentation/battle_panels_holder.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/presentation/pause_panel.h"
#include "battle/shooter.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"

namespace Battle {

namespace {
Board* CurrentBoard() {
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    return battle ? battle->board.Get() : nullptr;
}
// Gives 0 when the battle, the board or its score calculation is absent, so a lost panel can still
// be shown.
int CurrentScore() {
    Board* board = CurrentBoard();
    return board && board->scoreCalculation ? board->scoreCalculation->curScores : 0;
}
}  // namespace

void BattleUI::Init() {
    Common::PanelManager::Instance().Init(GetGameObject());
    // The listeners hold a Ref and test it when the event comes, after the panel service has had
    // its turn, instead of relying on a bare this.
    engine::Ref<BattleUI> self = this;
    Common::EventCenter::AddEventListener(Common::EventType::LevelContinue, *this, [self] {
        if (Common::Services::Get<IBattlePanels>().ShowContinuePanel()) return;
        if (BattleUI* ui = self.Get(); ui && ui->outcomePanel.Live()) ui->outcomePanel->ShowLost(CurrentScore());
    });
    Common::EventCenter::AddEventListener(Common::EventType::LevelRetry, *this, [self] {
        if (Common::Services::Get<IBattlePanels>().ShowRetryPanel()) return;
        if (BattleUI* ui = self.Get(); ui && ui->outcomePanel.Live()) ui->outcomePanel->ShowLost(CurrentScore());
    });
    Common::EventCenter::AddEventListener(Common::EventType::LevelFailed, *this,
                                          [] { Common::Services::Get<IBattlePanels>().ShowPenguinRaceFailed(); });
    if (PlayMain* hud = playMain.Get()) hud->Init();
}

void BattleUI::HideItem() {
    engine::SetActive(right, false);
    if (PlayMain* hud = playMain.Get()) hud->HideItems();
}

void BattleUI::ShowItem() {
    engine::SetActive(right, true);
    if (PlayMain* hud = playMain.Get()) hud->ShowItems();
}

void BattleUI::NewbieGuide1() {
    if (PlayMain* hud = playMain.Get()) hud->NewbieGuide();
}

void BattleUI::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    // The same key closes what it opened: a pause panel already shown resumes the battle.
    if (PausePanel* pause = pausePanel.Get(); pause && pause->IsShown()) pause->Resume();
    else OpenBattlePause();
}

void CheckBoard::BindLook() {
    engine::ui::Bind(button, GetGameObject(), "");
    // The hint hangs from the holder's parent, two levels above this object. With either level
    // absent, dragGuide stays unbound.
    if (engine::GameObject* holder = GetGameObject().Parent(); holder && holder->Parent())
        engine::ui::Bind(dragGuide, *holder->Parent(), "DragGuide");
}

void CheckBoard::Awake() {
    if (!button) button = GetGameObject().GetComponent<engine::Button>();
}

void CheckBoard::Start() {
    Common::WireButton(button, *this, [this] { OnBtnClick(); });
}

// Returns false and leaves out untouched when there is no main camera.
bool CheckBoard::PointerWorld(engine::Vec3& out) const {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return false;
    const engine::Vec2 screen = engine::Input::MousePosition();
    out = cam->ScreenToWorldPoint(engine::Vec3{screen.x, screen.y, 0.f});
    return true;
}

void CheckBoard::OnBtnClick() {
    // The flag flips first, so everything below acts on the new state: shooting and the HUD get
    // its opposite, the hint gets it directly.
    isCheck = !isCheck;
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    Shooter* shooter = Shooter::Current();
    BattleUI* ui = battle ? battle->battleUI.Get() : nullptr;
    PlayMain* hud = ui ? ui->playMain.Get() : nullptr;
    Board* board = CurrentBoard();
    engine::SetActive(dragGuide, isCheck);
    if (auto* img = GetGameObject().GetComponent<engine::ui::Image>()) img->SetSprite(isCheck ? close : open);
    if (shooter) shooter->canShoot = !isCheck;
    if (hud) hud->GetGameObject().SetActive(!isCheck);
    // The saved place serves twice: as the position to return to and as the upper limit of the
    // drag in Update.
    if (isCheck) {
        if (board) boardPos = board->Position();
    } else if (board) {
        board->SetPosition(boardPos);
    }
}

void CheckBoard::Update() {
    if (!isCheck) return;
    Board* board = CurrentBoard();
    if (!board) return;
    engine::Vec3 pointer;
    if (!PointerWorld(pointer)) return;
    if (engine::Input::GetMouseButtonDown(0)) {
        prePos = pointer;
        engine::SetActive(dragGuide, false);
    } else if (engine::Input::GetMouseButton(0)) {
        // The board follows the pointer's change in height but never rises above its saved place.
        // With boardPos.y at 2, the board at 1.5 and the pointer 0.8 higher, the sum of 2.3 is cut
        // to 2.
        const float y = std::min(board->Position().y + (pointer.y - prePos.y), boardPos.y);
        board->SetPosition({0.f, y, 0.f});
        // Moved on each frame, so the next difference covers one frame and is not added twice.
        prePos = pointer;
    }
}

}  // namespace Battle
