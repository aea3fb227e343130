#include "services/vivi_ga_manager.h"

#include <chrono>
#include <cmath>
#include <exception>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "platform/java_bridge.h"
#include "services/vivi_bus_class.h"

using platform::JavaBridge;

VIviGAManager& VIviGAManager::Create() {
    if (_instance.Live()) return *_instance.Get();
    engine::GameObject& object = engine::GameObject::Create("VIviGAManager");
    engine::DontDestroyOnLoad(object);
    return object.AddComponent<VIviGAManager>();
}

void VIviGAManager::Awake() {
    if (_instance.Live() && _instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    _instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
    // The run began this long ago; the online time counts from there.
    _startTime = TimeStamp() - static_cast<int64_t>(std::floor(engine::Time::RealtimeSinceStartup()));
    GameStart();
}

void VIviGAManager::OnDestroy() {
    if (_instance.Get() == this) _instance = {};
}

void VIviGAManager::OnApplicationQuit() {
    if (_instance.Get() == this) GameQuit();
}

int64_t VIviGAManager::TimeStamp() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string VIviGAManager::DeviceCategory(bool handheld, std::string_view model) {
    if (!handheld) return "pc";
    return model.rfind("iPad", 0) == 0 ? "tablet" : "phone";
}

std::string VIviGAManager::GetDeviceCate() { return DeviceCategory(false, "desktop"); }

bool VIviGAManager::Send(std::string_view eventId, std::string_view subId, bool quit, int64_t now) {
    try {
        JavaBridge::CallStaticAs(kVIviBusClass, "CreateMsg");
        auto text = [](const char* key, std::string value) { JavaBridge::CallStaticAs(kVIviBusClass, "SetMsg", key, std::move(value)); };
        auto number = [](const char* key, int64_t value) { JavaBridge::CallStaticAs(kVIviBusClass, "SetMsgInt", key, value); };
        text("game_id", "");
        text("pack_name", packName);
        text("gaid", "");
        text("device_category", GetDeviceCate());
        if (quit) {
            text("uin", "");
            text("role_name", "");
            text("role_id", "");
            number("allonline_time", std::max<int64_t>(0, now - _startTime));
        } else {
            text("enter_id", "");
        }
        number("client_time", now);
        JavaBridge::CallStaticAs(kVIviBusClass, "PostMsg", std::string(eventId), std::string(subId));
        JavaBridge::CallStaticAs(kVIviBusClass, "CompleteMsg");
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[VIvi] the analytics bus failed: ") + e.what());
    }
    // Leaves no message half open for the next one.
    try {
        JavaBridge::CallStaticAs(kVIviBusClass, "CompleteMsg");
    } catch (const std::exception&) {
    }
    return false;
}

void VIviGAManager::GameStart() {
    Send("10001", "101", false, TimeStamp());
    engine::Log::Info("========== Game Start VIvi");
}

void VIviGAManager::GameQuit() {
    Send("60001", "601", true, TimeStamp());
    engine::Log::Info("========== Game Quit VIvi");
}
