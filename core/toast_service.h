#pragma once
// Short messages to the player from layers below the UI (a rewarded ad not ready, a save
// that could not be written). The UI layer provides it; without it the text goes to the log.

#include <string_view>

#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"

namespace Common {

class IToastService {
public:
    virtual ~IToastService() = default;
    // Shows text as a toast under parent (empty: the current screen's canvas).
    virtual void ShowTip(std::string_view text, engine::Ref<engine::GameObject> parent) {
        engine::Log::Info("[Tip] " + std::string(text));
    }
};

}  // namespace Common
