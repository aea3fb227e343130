#pragma once
// The audio device and the voices playing on it.
//
// Two backends: SDL2_mixer on a real device, and a null backend that plays nothing but
// keeps time: a voice ends after its clip's length of unscaled game time, measured by
// Update, so is-playing ends on time in tests. Auto chooses the null backend when SDL has
// no audio device or its driver is "dummy" or "disk" (CI); Mixer takes any SDL driver.
//
// Update runs once per frame on the main thread (a post-update hook calls it): it delivers
// the ends of clips that the audio thread reported through the main-thread queue
// (engine/task/main_thread_queue.h), and runs the finished callbacks there.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

using AudioVoiceId = uint32_t;

// Contract for a device. Called on the main thread only; a backend that has its own thread
// posts what that thread learns to the main-thread queue and hands it over in Poll.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Starts a voice; false when the clip cannot be played (the voice then never starts).
    virtual bool Start(AudioVoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual void SetPaused(AudioVoiceId voice, bool paused) = 0;
    virtual void SetVolume(AudioVoiceId voice, float volume) = 0;
    virtual void SetGlobalPause(bool paused) = 0;
    // Appends the voices that ended on their own since the last call; dt is this frame's
    // unscaled seconds.
    virtual void Poll(float dt, std::vector<AudioVoiceId>& finished) = 0;
};

enum class AudioBackendKind { Auto, Mixer, Null };

class Audio {
public:
    // Opens the device (Auto: mixer on a real device, else null; Mixer: any SDL driver,
    // else null with a warning). Playing before
    // Init opens it with Auto. A second call replaces the backend, stopping every voice.
    static void Init(AudioBackendKind kind = AudioBackendKind::Auto);
    // Installs a backend of the caller's (tests).
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static void Shutdown();
    static bool IsInitialized();
    // "mixer", "null" or the installed backend's name.
    static std::string BackendName();

    // Once per frame, main thread: ends finished voices and runs their callbacks.
    static void Update();

    static size_t PlayingVoiceCount();

private:
    friend class AudioSource;
    friend class AudioListener;
    static AudioVoiceId StartVoice(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, bool loop,
                                   float volume, bool mainVoice);
    static void StopVoice(AudioVoiceId voice);
    static void PauseVoice(AudioVoiceId voice, bool paused);
    static void SetVoiceVolume(AudioVoiceId voice, float volume);
    static bool IsVoicePlaying(AudioVoiceId voice);
    static float VoiceTime(AudioVoiceId voice);
    static void SetGlobalPause(bool paused);
    static bool GlobalPause();
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    static void StopAllVoices();
};

}  // namespace engine
