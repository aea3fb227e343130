// What the null audio backend is playing right now, read from the sound players of the
// audio manager's pool.
#pragma once

#include <string_view>

#include "core/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_clip.h"
#include "engine/object/game_object.h"

namespace core_test {

// The number of sound players now playing the clip named `clip`.
inline int PlayingVoicesOf(std::string_view clip) {
    int n = 0;
    for (Common::AudioFx* fx : engine::FindObjectsOfType<Common::AudioFx>()) {
        engine::AudioSource* source = fx->audioSource.Get();
        if (source && source->IsPlaying() && source->Clip() && source->Clip()->Name() == clip) ++n;
    }
    return n;
}

}  // namespace core_test
