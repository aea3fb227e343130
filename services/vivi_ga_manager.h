#pragma once
// Game-start and game-quit messages to the publisher's analytics bus, a Java class driven
// through the Java bridge (vivi_bus_class.h): open a message, set its fields, post it under
// an event id and a sub-id, close it. Numbers go out as 64-bit integers.
//
// The online time ("allonline_time") counts from this run's start. Errors from the bus are
// caught and logged; they never reach the game. The account values are settings and no
// message carries them: read when the manager wakes from the environment
// (BUBBLE_VIVI_APP_KEY, BUBBLE_VIVI_APP_SECRET, BUBBLE_VIVI_IS_INIT) or else from the
// settings file "vivi_bus.json" in the data folder ({"appKey", "appSecret", "isInit"}).
// A key that is not 4 digits or a secret that is not 32 letters and digits is refused
// (logged, left empty); the secret itself is never logged.
//
// A component on a surviving object: the first one registers itself and sends the
// game-start message; a second copy destroys its own object. The registered one sends the
// game-quit message when the application quits. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object/component.h"

class VIviGAManager final : public engine::Component {
public:
    static constexpr int64_t appId = 578476;
    static constexpr std::string_view kSettingsFile = "vivi_bus.json";

    static VIviGAManager* Instance() { return _instance.Get(); }
    // The registered manager, made on a surviving object when there is none.
    static VIviGAManager& Create();

    void GameStart();
    void GameQuit();
    // "phone", "tablet" or "pc" for this device; the rule itself in DeviceCategory.
    static std::string GetDeviceCate();
    static std::string DeviceCategory(bool handheld, std::string_view model);
    static int64_t TimeStamp();
    void InitSDK() {}

    int64_t StartTime() const { return _startTime; }

    std::string packName;  // a setting of the scene object; empty by default
    std::string appKey;
    std::string appSecret;
    bool _isInit = false;  // not used

    // Reads the account settings (see above) into appKey, appSecret and _isInit.
    void LoadAccountSettings();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    // Sends one message; false (logged) when the bus failed.
    bool Send(std::string_view eventId, std::string_view subId, bool quit, int64_t now);

    int64_t _startTime = 0;
    static inline engine::Ref<VIviGAManager> _instance;
};
