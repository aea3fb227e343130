#pragma once
// Stand-in for the analytics service: named events with parameters.
//
// Every event is kept in memory (the newest kMaxKept) for tests and tools, and, when file
// output is on, appended as one JSON line to a file in the data folder:
//   {"seq":3,"time_ms":1766836800000,"event":"Level_Start","params":{"level":12}}
// File output is off until SetFileOutput(true) (the program's option) or the environment
// variable BUBBLE_ANALYTICS_FILE is set to a non-empty value other than "0" at first use.
// Thread-safe: SDK stand-ins log events from their own threads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;

struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;

    AnalyticsParam(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParam(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParam(std::string n, std::string_view v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParam(std::string n, int v) : name(std::move(n)), value(int64_t{v}) {}
    AnalyticsParam(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParam(std::string n, double v) : name(std::move(n)), value(v) {}
    AnalyticsParam(std::string n, float v) : name(std::move(n)), value(static_cast<double>(v)) {}
    AnalyticsParam(std::string n, bool v) : name(std::move(n)), value(v) {}
};

struct AnalyticsEvent {
    uint64_t sequence = 0;  // 1, 2, ... in the order the events were logged
    std::string name;
    std::vector<AnalyticsParam> params;

    const AnalyticsValue* Find(std::string_view param) const;
    // The parameter as text ("12", "1.5", "true", the string itself); empty when absent.
    std::string Text(std::string_view param) const;
};

class Analytics {
public:
    static constexpr size_t kMaxKept = 10000;

    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::vector<AnalyticsParam> params);

    static std::vector<AnalyticsEvent> Events();
    static std::vector<AnalyticsEvent> EventsNamed(std::string_view name);
    static std::optional<AnalyticsEvent> LastEvent(std::string_view name);
    static void Clear();

    // The file is Application::DataPath() / fileName, opened for appending on each event.
    static void SetFileOutput(bool enabled, std::string fileName = "analytics.jsonl");
    static bool FileOutputEnabled();
    static std::filesystem::path FilePath();
};

}  // namespace platform
