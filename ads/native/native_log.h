#pragma once
// Log front ends of the native ads, wired to the engine log by LogManager::Init.
//
// Until Init every sink is empty and a message is dropped (never queued, never thrown).
// CustomLog also appends "yyyy-MM-dd HH:mm:ss.fff     message" lines (local time, UTF-8)
// to "<data folder>/TestLog"; past kMaxFileBytes the file moves to "TestLog.1" and a new
// one starts, so it never grows without bound.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"

namespace OppoAds {

using LogSinkFn = std::function<void(std::string_view)>;

// DovLog: the native ads' own log, with info, warning and error levels.
class DovLog {
public:
    static void Log(std::string_view content);
    static void LogWaring(std::string_view content);
    static void LogError(std::string_view content);

    static inline LogSinkFn dovLog;
    static inline LogSinkFn dovLogWaring;
    static inline LogSinkFn dovLogError;
};

class CustomLog {
public:
    static constexpr uintmax_t kMaxFileBytes = 1024 * 1024;

    static void Log(std::string_view content);
    static void LogWaring(std::string_view content);
    static void LogError(std::string_view content);

    static void RegisterLogD(LogSinkFn sink);
    static void RegisterLogWaring(LogSinkFn sink);
    static void RegisterLogError(LogSinkFn sink);

    // The file line for a message at a time (tests check the format with a fixed time).
    static std::string FormatLine(const engine::DateTime& time, std::string_view content);
    static std::filesystem::path FilePath();

    static inline std::string path;  // empty until LogManager::Init
    static inline LogSinkFn customLog;
    static inline LogSinkFn customLogWaring;
    static inline LogSinkFn customLogError;

private:
    friend class LogManager;
    static void Append(std::string_view content);
    static inline std::mutex lockObject;
};

class LogManager {
public:
    static LogManager& Instance();
    // Wires the helper's, DovLog's and CustomLog's sinks to the engine log and sets the
    // log file's folder to the data folder. Calling it again sets the same values.
    void Init();
    // Empties every sink and the folder again (tests).
    static void ResetForTests();
};

}  // namespace OppoAds
