/*
 * Reads and writes small persistent values as ints, floats, strings and dates, keeping no state of
 * its own: the values live in the engine's KeyValueStore. The named accessors go through the
 * generic getters and setters, dates pass through DateToText and TextToDate, and every change ends
 * in Flush. Getters never write, so a default handed back is not stored.
 */
#include "core/settings_store_manager.h"

#include "engine/base/kv_store.h"
#include "engine/base/log.h"

namespace Common {

using engine::DateTime;
using engine::KeyValueStore;

// A failed save is logged and goes no further: the setters return nothing, so a caller cannot tell
// that its value did not reach the disk.
void SettingsStoreManager::Flush() {
    if (!KeyValueStore::Save()) engine::Log::Error("[SettingsStore] flushing the settings store failed");
}

int SettingsStoreManager::GetInt(std::string_view key, int defaultValue) {
    return KeyValueStore::GetInt(key, defaultValue);
}
float SettingsStoreManager::GetFloat(std::string_view key, float defaultValue) {
    return KeyValueStore::GetFloat(key, defaultValue);
}
std::string SettingsStoreManager::GetString(std::string_view key, std::string defaultValue) {
    return KeyValueStore::GetString(key, std::move(defaultValue));
}
// Saves on each call, so setting several keys in a row costs one save per key.
void SettingsStoreManager::SetInt(std::string_view key, int value) {
    KeyValueStore::SetInt(key, value);
    Flush();
}
void SettingsStoreManager::SetFloat(std::string_view key, float value) {
    KeyValueStore::SetFloat(key, value);
    Flush();
}
void SettingsStoreManager::SetString(std::string_view key, std::string_view value) {
    KeyValueStore::SetString(key, value);
    Flush();
}
void SettingsStoreManager::DeleteKey(std::string_view key) {
    KeyValueStore::DeleteKey(key);
    Flush();
}
bool SettingsStoreManager::HasKey(std::string_view key) { return KeyValueStore::HasKey(key); }

std::string SettingsStoreManager::DateToText(const DateTime& date) { return date.ToIsoString(); }
std::optional<DateTime> SettingsStoreManager::TextToDate(std::string_view text) { return DateTime::Parse(text); }

DateTime SettingsStoreManager::GetDate(std::string_view key, DateTime fallback) {
    // Testing the key first keeps an ordinary missing value silent; only text that is present but
    // does not parse, such as "abc", reaches the warning. That text stays in the store, so later
    // reads warn again until it is overwritten.
    if (!HasKey(key)) return fallback;
    std::string text = GetString(key);
    if (std::optional<DateTime> date = TextToDate(text)) return *date;
    engine::Log::Warning("[SettingsStore] \"" + std::string(key) + "\" holds no date: \"" + text + "\"");
    return fallback;
}
void SettingsStoreManager::SetDate(std::string_view key, const DateTime& date) { SetString(key, DateToText(date)); }

int SettingsStoreManager::GetSignNum() { return HasKey(SignNum) ? GetInt(SignNum) : 0; }
void SettingsStoreManager::SetSignNum(int value) { SetInt(SignNum, value); }
// Hands back the stored text unparsed, so unlike GetDate it does not notice malformed text; a
// caller that needs a date has to parse it.
std::string SettingsStoreManager::GetSignData() {
    return HasKey(SignData) ? GetString(SignData) : DateToText(DateTime::MinValue());
}
void SettingsStoreManager::SetSignData(const DateTime& date) { SetDate(SignData, date); }
int SettingsStoreManager::GetFreeTimes() { return GetInt(WheelFreeTimes, 0); }
void SettingsStoreManager::SetFreeTimes(int value) { SetInt(WheelFreeTimes, value); }
int SettingsStoreManager::GetTotalTimes() { return GetInt(WheelTotalTimes, 0); }
void SettingsStoreManager::SetTotalTimes(int value) { SetInt(WheelTotalTimes, value); }
std::string SettingsStoreManager::GetLoginData() {
    return HasKey(LoginData) ? GetString(LoginData) : DateToText(DateTime::MinValue());
}
void SettingsStoreManager::SetLoginData(const DateTime& date) { SetDate(LoginData, date); }
int SettingsStoreManager::GetSendFreeSeeds() { return GetInt(SendFreeSeeds, 0); }
void SettingsStoreManager::SetSendFreeSeeds(int value) { SetInt(SendFreeSeeds, value); }
int SettingsStoreManager::GetGardenNewbie() { return GetInt(GardenNewbie, 0); }
void SettingsStoreManager::SetGardenNewbie(int value) { SetInt(GardenNewbie, value); }
// The 5 stands in only for an absent key; a stored 0 is returned as 0.
int SettingsStoreManager::GetDailyCoinsCount() { return GetInt(DailyCoinsCount, 5); }
void SettingsStoreManager::SetDailyCoinsCount(int value) { SetInt(DailyCoinsCount, value); }
std::string SettingsStoreManager::GetDailyCoinsTimeSpan() {
    return GetString(DailyCoinsTimeSpan, DateToText(DateTime(1970, 1, 1)));
}
// Stores the text unchecked, unlike SetSignData and SetLoginData, which format a DateTime
// themselves.
void SettingsStoreManager::SetDailyCoinsTimeSpan(std::string_view text) { SetString(DailyCoinsTimeSpan, text); }

}  // namespace Common
