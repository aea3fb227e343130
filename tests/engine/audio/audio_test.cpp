/*
 * Checks clips, the sources that play them and the backends that report when a voice has ended.
 * Most tests run on the null backend, where a clip ends after its length in game time and
 * Audio::Update passes the end on to the source and its callback. Two tests use ends that come
 * from another thread, one through a fake backend and one through the SDL mixer, and expect the
 * callback on the thread that calls Update. A test therefore has to run Audio::Update, directly or
 * through StepFrame, before it looks for an end.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <SDL.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/task/main_thread_queue.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

// The default step of one sixtieth of a second lets tests count clip lengths in frames: 0.5 s is
// 30 frames. Audio is updated after the clock has moved, so the frame's time counts towards the
// voices.
void StepFrame(float dt = 1.f / 60) {
    Time::BeginFrame(dt);
    World::RunStart();
    World::RunUpdate();
    Audio::Update();
    World::RunLateUpdate();
    World::ProcessDestroys();
}

class AudioTest : public test_world::EngineWorldTest {
protected:
    void SetUp() override {
        // Set before Audio::Init so that SDL chooses its dummy driver and the tests need no sound
        // device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioClip::ClearCache();
        Audio::Init();
        go = &GameObject::Create("Player");
        source = &go->AddComponent<AudioSource>();
    }
    GameObject* go = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, DummyDriverGetsTheNullBackend) { EXPECT_EQ(Audio::BackendName(), "null"); }

TEST(AudioClipTest, EveryGameSoundIsSynthesised) {
    const char* names[] = {"Button", "HitBall", "Arrow", "CollectStar", "GameGoal", "GameStar1", "GameStar2",
                           "GameStar3", "GetGold", "GetProp", "go", "ScoreUpdate", "UseProp", "Win", "BubbleBlast",
                           "BubbleReBound", "ChangeBubble", "Coin", "EnergyBallBlast", "EnergyBallGet",
                           "EnergyBallCharge", "IceBlast", "IceClear", "Laser", "Lightning", "MissileBomb",
                           "MissileFly", "MissileJet", "Rocket", "ShootBubble", "StarCoin1", "StarCoin2",
                           "AirBubble", "ChallengeWin", "BGM"};
    // Starting from an empty cache, the first Load of a name has to build the clip, and the second
    // shows that the same object is shared.
    AudioClip::ClearCache();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto clip = AudioClip::Load(name);
        ASSERT_NE(clip, nullptr);
        // The bounds catch a sound that comes out nearly empty or far too long.
        EXPECT_GT(clip->Length(), 0.02f);
        EXPECT_LT(clip->Length(), 10.f);
        EXPECT_EQ(AudioClip::Load(name), clip) << "cached";
    }
    EXPECT_NEAR(AudioClip::Load("BGM")->Length(), 8.f, 0.05f);
}

TEST(AudioClipTest, BadNamesAndFilesFailCleanly) {
    AudioClip::ClearCache();
    EXPECT_EQ(AudioClip::Load("NoSuchSound"), nullptr);
    // A name with path parts gives null, the same answer as an unknown sound.
    EXPECT_EQ(AudioClip::Load("../secrets"), nullptr);
    EXPECT_EQ(AudioClip::Load(""), nullptr);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bubble_audio_test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before Load reads it.
    std::ofstream(dir / "Broken.wav") << "not a wave file";
    AudioClip::SetGeneratedFolder(dir);
    EXPECT_EQ(AudioClip::Load("Broken"), nullptr);
    // A negative length is how WavFileLength reports a file it can't read as a wave.
    EXPECT_LT(WavFileLength(dir / "Broken.wav"), 0.f);
    AudioClip::ClearCache();
    std::filesystem::remove_all(dir);
}

TEST_F(AudioTest, PlayingEndsAfterTheClipLengthOfGameTime) {
    int finished = 0;
    source->SetClip(AudioClip::Create("Half", 0.5f));
    source->SetFinishedCallback([&] { ++finished; });
    source->Play();
    // 29 frames reach 0.483 s, one short of the clip's end. The assertion stops at the first wrong
    // frame and names it.
    for (int frame = 1; frame < 30; ++frame) {
        StepFrame();
        ASSERT_TRUE(source->IsPlaying()) << "frame " << frame;
    }
    EXPECT_NEAR(source->Time(), 29.f / 60, 1e-4f);
    // The thirtieth frame reaches 0.5 s: the source stops, the callback runs once and the voice is
    // given back.
    StepFrame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Audio::PlayingVoiceCount(), 0u);
}

TEST_F(AudioTest, PauseHoldsTimeForTheSourceAndGlobally) {
    source->SetClip(AudioClip::Create("Tenth", 0.1f));  // six frames
    source->Play();
    StepFrame();
    StepFrame();
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    for (int i = 0; i < 20; ++i) StepFrame();
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    AudioListener::SetPause(true);
    for (int i = 0; i < 20; ++i) StepFrame();
    EXPECT_TRUE(source->IsPlaying()) << "the global pause keeps sources playing";
    AudioListener::SetPause(false);
    // Two frames played before the pauses, so these three make five of the clip's six, and the
    // frame after them ends it. If even one of the forty paused frames counted, the clip would end
    // too early.
    for (int i = 0; i < 3; ++i) StepFrame();
    EXPECT_TRUE(source->IsPlaying());
    StepFrame();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, LoopNeverEndsAndStopRunsNoCallback) {
    int finished = 0;
    source->SetClip(AudioClip::Create("Short", 0.05f));
    source->SetLoop(true);
    source->SetFinishedCallback([&] { ++finished; });
    source->Play();
    // 100 frames are about 1.67 s, some 33 rounds of the clip, yet Time has to stay inside a
    // single round.
    for (int i = 0; i < 100; ++i) StepFrame();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(source->Time(), 0.05f);
    source->Stop();
    // A frame after Stop would deliver a callback that was still waiting.
    StepFrame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(finished, 0);
}

TEST_F(AudioTest, DisablingOrDestroyingStops) {
    source->SetClip(AudioClip::Create("Long", 5.f));
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "a disabled source does not play";
    source->SetEnabled(true);
    // The one-shot gets a voice of its own beside the one Play starts, hence the count of two.
    // Destroying the object has to end both.
    source->PlayOneShot(AudioClip::Create("Blip", 1.f));
    source->Play();
    EXPECT_EQ(Audio::PlayingVoiceCount(), 2u);
    DestroyImmediate(*go);
    EXPECT_EQ(Audio::PlayingVoiceCount(), 0u);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabled) {
    // Inactive at first, so the clip and flags are set before activation, which is the moment play
    // on awake acts.
    GameObject& other = GameObject::CreateInactive("Music");
    auto& music = other.AddComponent<AudioSource>();
    music.SetClip(AudioClip::Load("BGM"));
    music.SetPlayOnAwake(true);
    music.SetLoop(true);
    EXPECT_FALSE(music.IsPlaying());
    other.SetActive(true);
    EXPECT_TRUE(music.IsPlaying());
}

TEST_F(AudioTest, CallbackMayDestroyItsSource) {
    source->SetClip(AudioClip::Create("Zero", 0.f));
    // The callback destroys the object that owns the source while Audio::Update is still
    // delivering the end. From then on go and source must not be used.
    source->SetFinishedCallback([this] { DestroyImmediate(*go); });
    source->Play();
    StepFrame();
    EXPECT_EQ(Audio::PlayingVoiceCount(), 0u);
    // A second frame shows that later updates do not reach for the destroyed source.
    StepFrame();
}

// A device whose clip ends are reported from its own thread, like the mixer's.
class ThreadedBackend final : public AudioBackend {
public:
    const char* Name() const override { return "threaded"; }
    // Reports the voice as ended at once, from a new thread. Joining that thread before returning
    // means the end is surely queued when Start returns, so the test need not wait or depend on
    // timing.
    bool Start(AudioVoiceId voice, const std::shared_ptr<AudioClip>&, bool, float) override {
        std::thread([this, voice] {
            std::lock_guard lock(mutex);
            queue.push_back(voice);
        }).join();
        return true;
    }
    void Stop(AudioVoiceId) override {}
    void SetPaused(AudioVoiceId, bool) override {}
    void SetVolume(AudioVoiceId, float) override {}
    void SetGlobalPause(bool) override {}
    // Adds to the caller's list and empties the queue under the same lock, so an end is handed
    // over once and none pushed in between is lost.
    void Poll(float, std::vector<AudioVoiceId>& finished) override {
        std::lock_guard lock(mutex);
        finished.insert(finished.end(), queue.begin(), queue.end());
        queue.clear();
    }
    std::mutex mutex;
    std::vector<AudioVoiceId> queue;
};

TEST_F(AudioTest, EndsReportedByAnotherThreadArriveInUpdate) {
    Audio::SetBackend(std::make_unique<ThreadedBackend>());
    std::thread::id calledOn;
    int calls = 0;
    source->SetClip(AudioClip::Create("Any", 1.f));
    source->SetFinishedCallback([&] {
        calledOn = std::this_thread::get_id();
        ++calls;
    });
    // The backend already holds the end when Play returns, but the source counts as playing until
    // Update polls for it.
    source->Play();
    EXPECT_EQ(calls, 0) << "nothing runs until the frame's audio update";
    EXPECT_TRUE(source->IsPlaying());
    Audio::Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The real mixer on SDL's dummy driver, which consumes samples in real time on its own
// thread: the clip's end must come back through Update on the main thread.
TEST(MixerAudioTest, ClipEndFromTheAudioThreadArrivesInUpdate) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    test_world::EngineWorld world;
    Audio::Init(AudioBackendKind::Mixer);
    if (Audio::BackendName() != "mixer") GTEST_SKIP() << "SDL_mixer did not open the dummy driver";
    GameObject& go = GameObject::Create("Mixer");
    auto& source = go.AddComponent<AudioSource>();
    source.SetClip(AudioClip::Load("Button"));
    std::thread::id calledOn;
    int calls = 0;
    source.SetFinishedCallback([&] {
        calledOn = std::this_thread::get_id();
        ++calls;
    });
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // Takes a second source through start, pause, resume and stop on the real mixer. It has no
    // callback, so it can't add to calls.
    auto& other = go.AddComponent<AudioSource>();
    other.SetClip(AudioClip::Create("Silence", 0.05f));
    other.Play();
    other.Pause();
    other.UnPause();
    other.Stop();
    // The clip ends by real time, not by stepped frames, so the loop sleeps between updates and
    // leaves as soon as the callback has run.
    for (int i = 0; i < 400 && calls == 0; ++i) {  // at most 4 s for an 80 ms clip
        SDL_Delay(10);
        MainThreadQueue::Drain();
        Audio::Update();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace engine
