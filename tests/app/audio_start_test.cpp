// The game's sound service from the start: made with the first scene, whichever scene the
// run starts in, and the same one after scene switches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/game_setup.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/base/application.h"
#include "engine/base/resources.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

class AudioStartTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process share the name, so leftovers are removed first.
        data = fs::temp_directory_path() / ("audio_start_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::ui::ClearLookCache();
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
        // Sound is set up before any scene loads, because the scene's audio sources start playing
        // as soon as the test steps it.
        engine::Audio::Init(engine::AudioBackendKind::Null);
    }
    // The world resets what the game touched before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(data);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the world is reset
    // while the engine still exists.
    engine::test::HeadlessEngine eng;
    fs::path data;
};

struct StartCase {
    const char* name;
    const char* scene;  // empty: the game's own start
    const char* next;
};
// GoogleTest finds this by overload and prints the case's name; otherwise it would dump the
// struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class AudioStartCases : public AudioStartTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(AudioStartCases, TheFirstSceneHasTheSoundServiceAndKeepsItAcrossSwitches) {
    app::Options options;
    options.scene = GetParam().scene;
    std::string error;
    // The set-up answers with the scene to load, which turns the empty name of the first case into
    // a real one. The same name is used below to come back.
    const std::string start = app::SetUpGame(options, error);
    ASSERT_EQ(error, "");
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(start));
    eng.Step(2);
    Common::AudioManager* audio = Common::Global::Object::audioManager.Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->bgmAudioSource.Live());
    EXPECT_TRUE(audio->bgmAudioSource->IsPlaying());
    // at() throws if the list is too short for this index, so a missing clip fails the test
    // instead of reading past the end.
    EXPECT_NE(audio->audioClipList.at(static_cast<size_t>(Common::MusicName::Button)), nullptr);

    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(GetParam().next));
    eng.Step(2);
    // Loading the start scene again is the moment when a second service could be made beside the
    // surviving one.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(start));
    eng.Step(2);
    // An equal pointer alone is weak proof, since a new object could reuse the address. The live
    // handle and the count of one rule out a destroyed service and a duplicate.
    EXPECT_EQ(Common::Global::Object::audioManager.Get(), audio);
    EXPECT_TRUE(Common::Global::Object::audioManager.Live());
    EXPECT_EQ(engine::FindObjectsOfType<Common::AudioManager>().size(), 1u);
    EXPECT_TRUE(audio->bgmAudioSource->IsPlaying());
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Starts, AudioStartCases,
                         ::testing::Values(StartCase{"Login", "", "Main"}, StartCase{"Main", "Main", "Battle"},
                                           StartCase{"LuckyWheel", "LuckyWheel", "Main"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
