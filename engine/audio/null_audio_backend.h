#pragma once
// Plays nothing and keeps time: a voice ends once its clip's length of unscaled game
// time has passed while it was neither paused nor under the global pause.

#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    bool Start(AudioVoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
    void Stop(AudioVoiceId voice) override;
    void SetPaused(AudioVoiceId voice, bool paused) override;
    void SetVolume(AudioVoiceId, float) override {}
    void SetGlobalPause(bool paused) override { globalPause_ = paused; }
    void Poll(float dt, std::vector<AudioVoiceId>& finished) override;

private:
    struct Voice {
        AudioVoiceId id;
        float length;
        float remaining;
        bool loop;
        bool paused;
        int64_t startFrame;  // the frame's own time passed before it began
    };
    std::vector<Voice> voices_;
    bool globalPause_ = false;
};

// The SDL2_mixer device, or null when it does not open. Unless anyDriver, SDL's "dummy"
// and "disk" drivers count as no device.
std::unique_ptr<AudioBackend> CreateMixerAudioBackend(bool anyDriver);

}  // namespace engine
