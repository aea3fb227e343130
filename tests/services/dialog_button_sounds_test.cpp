// The account chooser's and the cloud-save panel's buttons are heard as clicks, like every
// other button of the game.
#include <functional>
#include <string>

#include "cloud_fixture.h"
#include "core/audio_manager.h"
#include "engine/audio/audio.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_look.h"
#include "services/choose_account_panel.h"
#include "services/cloud_save_panel.h"
#include "services/local_accounts.h"
#include "tests/core/heard_sounds.h"
#include "tests/support/test_world.h"

namespace cloud_test {
namespace {

// The pool of click players exists once the audio manager does, so this fixture adds a null audio
// backend and that manager to what the cloud fixture sets up.
class DialogButtonSoundsTest : public CloudFixture {
public:
    // The base runs first because engine_ is stepped at the end. Audio is initialised before the
    // manager that uses it.
    void SetUp() override {
        CloudFixture::SetUp();
        engine::Audio::Init(engine::AudioBackendKind::Null);
        Common::CreateAudioManager();
        engine_->Step();
    }
    // The path is looked up from the panel's own object. A missing node or a node without a button
    // both give nullptr.
    static engine::Button* ButtonAt(engine::Component& panel, const char* path) {
        engine::GameObject* node = engine::ui::FindNode(panel.GetGameObject(), path);
        return node ? node->GetComponent<engine::Button>() : nullptr;
    }
    // Presses the button and tells whether exactly one more click is playing.
    static bool HeardAsAClick(engine::Button* button) {
        if (!button) return false;
        // Earlier clicks may still be playing, so the count is compared with the one just before:
        // 2 voices must become 3.
        const int before = core_test::PlayingVoicesOf("Button");
        button->Click();
        return core_test::PlayingVoicesOf("Button") == before + 1;
    }
};

TEST_F(DialogButtonSoundsTest, EveryButtonOfTheAccountChooserClicks) {
    LocalAccounts::Add("bob");
    // Pressing a button may close the dialog, so a new one is opened for each path.
    for (const char* path : {"Popup/List/Account0", "Popup/SignIn", "Popup/Add", "Popup/Cancel"}) {
        SCOPED_TRACE(path);
        // The callback holds a reference to this local, so a dialog that has not answered is
        // destroyed before the round ends.
        int answers = 0;
        ChooseAccountPanel* dialog = ChooseAccountPanel::Open([&answers](AccountChooser::Result) { ++answers; });
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(HeardAsAClick(ButtonAt(*dialog, path)));
        engine_->Step();
        if (answers == 0) engine::DestroyImmediate(dialog->GetGameObject());  // with nothing typed it stays open
    }
}

TEST_F(DialogButtonSoundsTest, UploadAndDownloadClickLikeTheCloseButton) {
    engine::SceneManager::Register("Login", 0, [] {});  // a good download restarts the game
    ASSERT_TRUE(SignIn("alice-7c1"));
    for (const char* path : {"Popup/Upload", "Popup/Download", "Popup/Close"}) {
        SCOPED_TRACE(path);
        CloudSavePanel& panel = CloudSavePanel::Open();
        panel.Show();
        engine::Button* button = ButtonAt(panel, path);
        ASSERT_NE(button, nullptr);
        // Checked first, so that silence cannot come from a button that was disabled.
        ASSERT_TRUE(button->IsInteractable());
        EXPECT_TRUE(HeardAsAClick(button));
        Pump(Settled);
        engine::DestroyImmediate(panel.GetGameObject());
    }
}

}  // namespace
}  // namespace cloud_test
