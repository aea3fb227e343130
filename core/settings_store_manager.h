#pragma once
// Typed access to the key-value store for the small values that live outside the save file.
// Every write is followed at once by a flush, so a value is on disk when the setter returns.
//
// Dates are stored as ISO 8601 local time with whole seconds ("2023-11-01T10:05:00");
// reading also accepts the slash forms ("2023/11/1"). Text that does not parse reads as absent.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"

namespace Common {

class SettingsStoreManager {
public:
    static constexpr std::string_view SignNum = "signNum";
    static constexpr std::string_view SignData = "signData";
    static constexpr std::string_view WheelFreeTimes = "freeTimes";
    static constexpr std::string_view WheelTotalTimes = "totalTimes";
    static constexpr std::string_view LoginData = "loginData";
    static constexpr std::string_view SendFreeSeeds = "sendFreeSeeds";
    static constexpr std::string_view GardenNewbie = "gardenNewbie";
    static constexpr std::string_view DailyCoinsCount = "dailyCoinsCount";
    static constexpr std::string_view DailyCoinsTimeSpan = "dailyCoinsTimeSpan";

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static std::string GetString(std::string_view key, std::string defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static bool HasKey(std::string_view key);

    // The one text form of stored dates, and its reader (nullopt for text that is not a date).
    static std::string DateToText(const engine::DateTime& date);
    static std::optional<engine::DateTime> TextToDate(std::string_view text);
    // A stored date, or fallback when the key is absent or its text is not a date.
    static engine::DateTime GetDate(std::string_view key, engine::DateTime fallback);
    static void SetDate(std::string_view key, const engine::DateTime& date);

    static int GetSignNum();
    static void SetSignNum(int value);
    // Text of the last sign-in; the minimum date's text when absent.
    static std::string GetSignData();
    static void SetSignData(const engine::DateTime& date);
    static int GetFreeTimes();
    static void SetFreeTimes(int value);
    static int GetTotalTimes();
    static void SetTotalTimes(int value);
    // Text of the last daily reset; the minimum date's text when absent.
    static std::string GetLoginData();
    static void SetLoginData(const engine::DateTime& date);
    static int GetSendFreeSeeds();
    static void SetSendFreeSeeds(int value);
    static int GetGardenNewbie();
    static void SetGardenNewbie(int value);
    // Free daily-coin claims left today; 5 when absent.
    static int GetDailyCoinsCount();
    static void SetDailyCoinsCount(int value);
    // Text of the last free daily-coin claim; the Unix epoch's text when absent.
    static std::string GetDailyCoinsTimeSpan();
    static void SetDailyCoinsTimeSpan(std::string_view text);

private:
    static void Flush();
};

}  // namespace Common
