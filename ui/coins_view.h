#pragma once
// A label that shows the coin total and follows every coin change while enabled.

#include "core/event_center.h"
#include "engine/object/component.h"
#include "engine/ui/text.h"

namespace UI {

class CoinsView final : public engine::Component {
public:
    engine::Ref<engine::Text> coinsText;

    void UpdateCoin(int coin);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ListenerId token = engine::kNoListener;
};

}  // namespace UI
