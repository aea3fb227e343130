#pragma once
// Plays a clip on its object. Play restarts from the beginning; Stop ends playback;
// Pause/UnPause hold and continue. Disabling or destroying the source stops it.
//
// IsPlaying is true from Play until the clip ends (never, when looping) or Stop, and
// stays true under the global pause (AudioListener) but not while the source itself is
// paused. The end is noticed in Audio::Update on the main thread, where the finished
// callback runs; it never runs on the audio thread.

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/object/component.h"

namespace engine {

class AudioSource final : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever the source plays, at volume x volumeScale; Stop ends it too.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);

    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // Seconds into the clip being played (0 when stopped).
    float Time() const;

    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    // Starts playing when the source becomes enabled; off by default (scenes turn it on).
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    // Called on the main thread when the clip played by Play ends by itself (not on Stop).
    void SetFinishedCallback(std::function<void()> callback) { onFinished_ = std::move(callback); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Audio;
    float EffectiveVolume() const;
    std::shared_ptr<AudioClip> clip_;
    std::function<void()> onFinished_;
    uint32_t voice_ = 0;  // voice of Play, 0 when none
    std::vector<uint32_t> oneShots_;
    bool loop_ = false;
    bool paused_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    float volume_ = 1.f;
};

// The global side of hearing: one pause and one master volume for every source.
class AudioListener {
public:
    static bool Pause();
    static void SetPause(bool paused);
    static float Volume();
    static void SetVolume(float volume);
};

}  // namespace engine
