#include "ads/native/native_log.h"

#include <cstdio>
#include <system_error>

#include "ads/native/file_tool.h"
#include "ads/native/http_helper.h"
#include "engine/base/application.h"
#include "engine/base/log.h"

namespace OppoAds {

namespace {

void Pass(const LogSinkFn& sink, std::string_view prefix, std::string_view content) {
    if (!sink) return;
    std::string text(prefix);
    text += content;
    sink(text);
}

std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

void DovLog::Log(std::string_view content) { Pass(dovLog, "DovLog:", content); }
void DovLog::LogWaring(std::string_view content) { Pass(dovLogWaring, "DovLogWaring:", content); }
void DovLog::LogError(std::string_view content) { Pass(dovLogError, "DovLogError:", content); }

std::string CustomLog::FormatLine(const engine::DateTime& t, std::string_view content) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%s-%s %s:%s:%s.%03d", t.Year(), Two(t.Month()).c_str(),
                  Two(t.Day()).c_str(), Two(t.Hour()).c_str(), Two(t.Minute()).c_str(), Two(t.Second()).c_str(),
                  t.Millisecond());
    std::string line = stamp;
    line += "     ";
    line += content;
    return line;
}

std::filesystem::path CustomLog::FilePath() {
    if (path.empty()) return {};
    return std::filesystem::path(path) / "TestLog";
}

void CustomLog::Append(std::string_view content) {
    const std::string line = FormatLine(engine::WallClock::Now(), content);
    std::lock_guard guard(lockObject);
    const auto file = FilePath();
    if (file.empty()) return;  // before Init: dropped
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size + line.size() + 1 > kMaxFileBytes) {
        auto old = file;
        old += ".1";
        std::filesystem::rename(file, old, ec);
        if (ec) std::filesystem::remove(file, ec);
    }
    InternelSDK::FileTool::Instance().WriteText(file, line);
}

void CustomLog::Log(std::string_view content) {
    Append(content);
    Pass(customLog, "CustomLog:", content);
}
void CustomLog::LogWaring(std::string_view content) {
    Append(content);
    Pass(customLogWaring, "customLogWaring:", content);
}
void CustomLog::LogError(std::string_view content) {
    Append(content);
    Pass(customLogError, "customLogError:", content);
}

void CustomLog::RegisterLogD(LogSinkFn sink) { customLog = std::move(sink); }
void CustomLog::RegisterLogWaring(LogSinkFn sink) { customLogWaring = std::move(sink); }
void CustomLog::RegisterLogError(LogSinkFn sink) { customLogError = std::move(sink); }

LogManager& LogManager::Instance() {
    static LogManager manager;
    return manager;
}

void LogManager::Init() {
    LogSinkFn info = [](std::string_view t) { engine::Log::Info(t); };
    LogSinkFn warning = [](std::string_view t) { engine::Log::Warning(t); };
    LogSinkFn error = [](std::string_view t) { engine::Log::Error(t); };
    auto& http = HttpHelper::Instance();
    http.httpLog = info;
    http.httpLogWarning = warning;
    http.httpLogError = error;
    DovLog::dovLog = info;
    DovLog::dovLogWaring = warning;
    DovLog::dovLogError = error;
    {
        std::lock_guard guard(CustomLog::lockObject);
        CustomLog::path = engine::Application::DataPath();
    }
    CustomLog::customLog = info;
    CustomLog::customLogWaring = warning;
    CustomLog::customLogError = error;
}

void LogManager::ResetForTests() {
    auto& http = HttpHelper::Instance();
    http.httpLog = nullptr;
    http.httpLogWarning = nullptr;
    http.httpLogError = nullptr;
    DovLog::dovLog = DovLog::dovLogWaring = DovLog::dovLogError = nullptr;
    {
        std::lock_guard guard(CustomLog::lockObject);
        CustomLog::path.clear();
    }
    CustomLog::customLog = CustomLog::customLogWaring = CustomLog::customLogError = nullptr;
}

}  // namespace OppoAds
