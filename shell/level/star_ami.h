#pragma once
// The win panel's stars: each earned star pops in with its sound, bumps the panel, places an
// effect on itself and sends six coins to the reward label, which counts up by the star's
// coins. The first star not earned still plays its sound, then the sequence ends.

#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace Shell {

class StarAmi final : public engine::Component {
public:
    static constexpr const char* kCoinLook = "UI/FlyCoin";
    static constexpr const char* kStarFxLook = "UI/WinStarFx";
    static constexpr int kCoins = 6;
    static constexpr float kCoinStagger = 0.05f;

    bool isHaveCoin = true;
    float starAmp = 0.5f;
    float starReduce = 0.5f;
    float coinAdd = 0.5f;  // coin flight and count-up time (the look may set it)
    float pannelZoom = 0.2f;
    float wait = 0.1f;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> addCoinCount;
    int addCount = 10;
    std::string coin = kCoinLook;
    engine::Ref<engine::GameObject> coinCenterPos;
    engine::Vec3 coinCenterPosition{};
    std::vector<engine::Ref<engine::GameObject>> star;
    int starIndex = 0;
    std::string starFx = kStarFxLook;
    int starCount = 0;

    // Hides every star (transparent, natural size) and resets the coin label's run.
    void Reset();
    void Show();
    void PanelZoom();
    void CoinMove();
    // The time from Show until the last earned star has settled.
    float SequenceSeconds() const { return (starAmp + starReduce + 2.f * pannelZoom) * static_cast<float>(starCount); }

private:
    engine::Task<> StarZoom();
    engine::Ref<engine::GameObject> fx_;
    std::vector<engine::Tween> running_;
};

}  // namespace Shell
