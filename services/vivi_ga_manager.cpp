/*
 * Reports the start and the quit of a run to the analytics bus by static calls over the Java
 * bridge. Create hands back the live manager or makes one on a surviving object. Awake registers
 * the instance, reads the settings, fixes the start time and sends the start message;
 * OnApplicationQuit sends the quit message. Both messages pass through Send, which turns a bus
 * exception into a logged false. The start time has to be set before a quit message, because the
 * online time is measured from it.
 */
#include "services/vivi_ga_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <exception>

#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "platform/java_bridge.h"
#include "services/vivi_bus_class.h"

using platform::JavaBridge;

namespace {

// A variable that is set but empty counts as unset, so the caller goes on to the settings file.
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// The cast to unsigned char is needed because isdigit is undefined for negative char values, which
// bytes above 127 can be.
bool IsDigits(const std::string& text, size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool IsLettersAndDigits(const std::string& text, size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Clears the old values first, so a second call keeps nothing from the first. Each value is looked
// up by itself, so the key may come from the environment while the secret comes from the file.
void VIviGAManager::LoadAccountSettings() {
    appKey.clear();
    appSecret.clear();
    _isInit = false;
    std::optional<engine::Json> file;
    const auto path = std::filesystem::path(engine::Application::DataPath()) / std::string(kSettingsFile);
    if (auto text = engine::ReadFile(path)) {
        file = engine::JsonParse(*text, kSettingsFile);
        // Dropping a file that is not an object lets the lookups below call find without checking
        // the type again.
        if (!file || !file->is_object()) {
            engine::Log::Error("[VIvi] the settings file is not a JSON object; the bus account stays unset");
            file.reset();
        }
    }
    // A file value of another type counts as missing: the number 1234 under "appKey" gives an
    // empty key, the text "1234" is taken.
    auto read = [&file](const char* env, const char* key) -> std::string {
        if (auto value = Env(env)) return *value;
        if (file) {
            auto it = file->find(key);
            if (it != file->end() && it->is_string()) return it->get<std::string>();
        }
        return {};
    };
    std::string key = read("BUBBLE_VIVI_APP_KEY", "appKey");
    std::string secret = read("BUBBLE_VIVI_APP_SECRET", "appSecret");
    // An empty key skips the check, so a setting that was left out is not logged as an error.
    if (!key.empty() && !IsDigits(key, 4)) {
        engine::Log::Error("[VIvi] the bus's app key is not 4 digits; it stays unset");
        key.clear();
    }
    if (!secret.empty() && !IsLettersAndDigits(secret, 32)) {
        engine::Log::Error("[VIvi] the bus's app secret is not 32 letters and digits; it stays unset");
        secret.clear();
    }
    appKey = std::move(key);
    appSecret = std::move(secret);
    // The variable decides alone once it is set: "yes" gives false even if the file says true.
    if (auto env = Env("BUBBLE_VIVI_IS_INIT")) {
        _isInit = *env == "1" || *env == "true";
    } else if (file) {
        auto it = file->find("isInit");
        _isInit = it != file->end() && it->is_boolean() && it->get<bool>();
    }
}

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
    LoadAccountSettings();
    // The run began this long ago; the online time counts from there.
    _startTime = TimeStamp() - static_cast<int64_t>(std::floor(engine::Time::RealtimeSinceStartup()));
    GameStart();
}

// A duplicate destroyed in Awake also ends here, and must not clear the registration of the first
// manager.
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

// The search from position 0 tests for a prefix: a handheld "iPad8,1" is a tablet, any other
// handheld model a phone.
std::string VIviGAManager::DeviceCategory(bool handheld, std::string_view model) {
    if (!handheld) return "pc";
    return model.rfind("iPad", 0) == 0 ? "tablet" : "phone";
}

std::string VIviGAManager::GetDeviceCate() { return DeviceCategory(false, "desktop"); }

// The quit message carries the role fields and the online time, the start message carries enter_id
// instead. Fields go out in the order of the calls.
bool VIviGAManager::Send(std::string_view eventId, std::string_view subId, bool quit, int64_t now) {
    try {
        JavaBridge::CallStaticAs(kVIviBusClass, "CreateMsg");
        auto text = [](const char* key, std::string value) { JavaBridge::CallStaticAs(kVIviBusClass, "SetMsg", key, std::move(value)); };
        // The int64_t parameter keeps the value 64 bits wide; the bus refuses a 32-bit integer.
        auto number = [](const char* key, int64_t value) { JavaBridge::CallStaticAs(kVIviBusClass, "SetMsgInt", key, value); };
        text("game_id", "");
        text("pack_name", packName);
        text("gaid", "");
        text("device_category", GetDeviceCate());
        if (quit) {
            text("uin", "");
            text("role_name", "");
            text("role_id", "");
            // The system clock can be set back during a run. With a start of 1000 and a present
            // time of 990 this sends 0, not -10.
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
        // If CreateMsg itself failed, nothing is open and this call may throw too. That second
        // error is dropped, as the first is already logged.
        JavaBridge::CallStaticAs(kVIviBusClass, "CompleteMsg");
    } catch (const std::exception&) {
    }
    return false;
}

// The log line marks the attempt, not the delivery: Send's result is not used.
void VIviGAManager::GameStart() {
    Send("10001", "101", false, TimeStamp());
    engine::Log::Info("========== Game Start VIvi");
}

void VIviGAManager::GameQuit() {
    Send("60001", "601", true, TimeStamp());
    engine::Log::Info("========== Game Quit VIvi");
}
