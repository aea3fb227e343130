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
#include "engine/ui/slider.h"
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
// Shows a share on the bar's fill, a nine-sliced pill at equal insets in its track: the
// fill grows from a disc at the left to the whole track, so both its ends stay round at
// every share; nothing shows at 0. The share is kept as the image's fill amount.
void ShowLoadingShare(engine::ui::Image& fill, float share);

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

// A loading screen with a fixed forced-entry time instead of consent: its slider runs from
// where it stands to its maximum in ForceEnterGameCd seconds, and the next scene is entered
// no earlier than that.
class GameInit final : public engine::Component {
public:
    float ForceEnterGameCd = 10.f;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> sliderText;
    bool isNext = false;

    // Binds the slider ("Bar") and its text ("Bar/Percent") below its own object.
    void BindLook();
    void LoadNext();
    int NextScene() const { return nextScene_; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task<> LoadScene();
    int nextScene_ = 1;
};

// A consent gate that only brings objects to life: once consent is given (now or when the
// player accepts) every object of gameStart is activated. It also loads the configuration.
class Login final : public engine::Component {
public:
    static constexpr const char* kLook = "UI/ConsentGate";

    engine::Ref<engine::GameObject> privacy;
    engine::Ref<engine::Button> accept;
    std::vector<engine::Ref<engine::GameObject>> gameStart;

    void Accept();

protected:
    void Awake() override;

private:
    void ActivateGameStart();
};

// Which start component the start scene holds: the loading screen's look says so with its
// value "consentGate" (1: the consent gate in front of the forced-entry loading screen).
enum class StartScreen { LoadingProgress, ConsentGate };
StartScreen StartScreenOf(const engine::GameObject& loadingScreen);
// Builds the consent gate with its forced-entry loading screen in the active scene.
void BuildConsentGate();

void RegisterLoginScene();

}  // namespace Shell
