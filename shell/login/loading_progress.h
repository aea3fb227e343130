#pragma once
// The start scene "Login": the loading screen loads the configuration, chooses the display
// language, asks for privacy consent where the build requires it, fills its bar and enters
// the next scene once both the scene and the bar are ready.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/application.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Shell {

// The language to show: a stored choice 0..4 wins; -1 follows the system language (an
// unknown one sets none). A stored value outside -1..4 is ignored as if absent.
std::optional<int> ChooseLanguage(int storedLanguageType, engine::SystemLanguage system);
// Sets the language ChooseLanguage picks from the stored choice and the system's.
void ApplyLanguage();
// The bar's share after `timer` seconds of a run of `duration` seconds; a duration of 0 or
// less fills it at once.
float LoadingShare(float timer, float duration);
// "{0}%" of a share, truncated.
std::string PercentText(float share);

class LoadingProgress final : public engine::Component {
public:
    static constexpr const char* kLook = "UI/LoadingScreen";

    engine::Ref<engine::Text> num;
    engine::Ref<engine::ui::Image> fill;
    engine::Ref<engine::GameObject> splashScreen;
    float timer = 0.f;
    bool isNext = false;
    engine::Ref<engine::GameObject> privacy;
    std::vector<std::string> gameStart;
    engine::Ref<engine::Button> noThanks, accept;

    void Accept();
    void Nothanks();
    // The scene the game goes to (build index); exposed for tests.
    int NextScene() const { return nextScene_; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task<> Splash();
    engine::Task<> Load();
    engine::Task<> LoadScene();
    void PrivacyInit();
    void SpawnGameStart();
    int nextScene_ = 1;
};

// A loading screen with a fixed forced-entry time instead of consent.
class GameInit final : public engine::Component {
public:
    float ForceEnterGameCd = 10.f;
    bool isNext = false;
    engine::Ref<engine::Text> sliderText;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task<> LoadScene();
};

void RegisterLoginScene();

}  // namespace Shell
