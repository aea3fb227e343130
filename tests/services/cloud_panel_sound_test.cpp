// The cloud-save panel's close button is heard like every other button.
#include "services/cloud_save_panel.h"

#include "cloud_fixture.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "engine/audio/audio.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_look.h"
#include "tests/support/test_world.h"

namespace cloud_test {
namespace {

class CloudPanelSoundTest : public CloudFixture {
public:
    // The fixture builds the engine first; the Null backend then lets voices be counted without a
    // sound device.
    void SetUp() override {
        CloudFixture::SetUp();
        engine::Audio::Init(engine::AudioBackendKind::Null);
    }
};

TEST_F(CloudPanelSoundTest, CloseIsHeardAsAButton) {
    Common::AudioManager& audio = Common::CreateAudioManager();
    engine_->Step();
    CloudSavePanel& panel = CloudSavePanel::Open();
    panel.Show();
    engine::GameObject* node = engine::ui::FindNode(panel.GetGameObject(), "Popup/Close");
    engine::Button* close = node ? node->GetComponent<engine::Button>() : nullptr;
    ASSERT_NE(close, nullptr);
    // Both counts are taken after the panel is shown, so the differences below come from the click
    // alone. The pool needs an idle source here, because the count is unsigned and zero minus one
    // would wrap.
    const size_t idle = audio.audioFxPool->IdleCount();
    const size_t voices = engine::Audio::PlayingVoiceCount();
    close->Click();
    // The click takes one source from the pool and starts one voice, although it also hides the
    // panel.
    EXPECT_EQ(audio.audioFxPool->IdleCount(), idle - 1);
    EXPECT_EQ(engine::Audio::PlayingVoiceCount(), voices + 1);
    EXPECT_FALSE(panel.GetGameObject().IsActiveSelf());
}

}  // namespace
}  // namespace cloud_test
