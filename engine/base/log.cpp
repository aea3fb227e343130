/*
 * Routes each log message to stderr, an optional file and a list of added sinks. The state lives
 * in one process-wide struct, and a Log call takes that struct's mutex before touching it, so
 * messages from several threads are written one at a time. ScopedLogCapture builds on this by
 * adding a capture sink for its lifetime, which tests query under a second mutex inside that sink.
 */
#include "engine/base/log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace engine {

namespace {

// The stderr and file sinks sit outside the sinks list, so RemoveSink does not touch them and each
// has its own switch.
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<StderrLogSink> stderrSink = std::make_shared<StderrLogSink>();
    std::shared_ptr<FileLogSink> fileSink;
    bool stderrEnabled = true;
    LogLevel minimum = LogLevel::Info;
};

LogState& State() {
    static LogState* state = new LogState();  // never freed: threads may log during exit
    return *state;
}

void WriteLine(std::FILE* file, LogLevel level, std::string_view message) {
    std::string line;
    // The 5 extra bytes are the opening bracket, the one-letter mark, the closing bracket with its
    // space, and the newline: 1 + 1 + 2 + 1.
    line.reserve(message.size() + 5);
    line += '[';
    line += LogLevelMark(level);
    line += "] ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

}  // namespace

const char* LogLevelMark(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

LogSink::~LogSink() = default;

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Levels compare by enum order, Info 0, Warning 1, Error 2: with a minimum of Warning, Info is
    // dropped and Error passes.
    if (static_cast<int>(level) < static_cast<int>(s.minimum)) return;
    if (s.stderrEnabled) s.stderrSink->Write(level, message);
    if (s.fileSink) s.fileSink->Write(level, message);
    for (const auto& sink : s.sinks) sink->Write(level, message);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    if (!sink) return;
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Matches by pointer, so a sink added twice loses both entries at once, and an unknown one
    // changes nothing.
    std::erase(s.sinks, sink);
}

bool Log::OpenFileSink(std::filesystem::path file) {
    auto sink = std::make_shared<FileLogSink>(file);
    if (!sink->IsOpen()) {
        // Error ends in Write, which takes the state mutex, so it must run before the lock below:
        // std::mutex is not recursive. An earlier file sink stays in use after this failure.
        Error("[Log] cannot open log file " + file.string());
        return false;
    }
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.fileSink = std::move(sink);
    return true;
}

void Log::CloseFileSink() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.fileSink.reset();
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

void Log::SetMinimumLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.minimum = level;
}

void StderrLogSink::Write(LogLevel level, std::string_view message) { WriteLine(stderr, level, message); }

FileLogSink::FileLogSink(const std::filesystem::path& file) {
    std::error_code ec;
    // The error code keeps this from throwing; if the directory is still missing, fopen fails and
    // IsOpen reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    file_ = std::fopen(file.c_str(), "a");
}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
    if (file_) WriteLine(file_, level, message);
}

void CaptureLogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

bool CaptureLogSink::Contains(std::string_view fragment, std::optional<LogLevel> level) const {
    return Count(fragment, level) > 0;
}

size_t CaptureLogSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; }));
}

size_t CaptureLogSink::Count(std::string_view fragment, std::optional<LogLevel> level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return (!level || e.level == *level) && e.text.find(fragment) != std::string::npos;
    }));
}

std::vector<CaptureLogSink::Entry> CaptureLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    // Copies under the lock, so the caller can walk the result while other threads log.
    return entries_;
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) { Log::AddSink(sink_); }

ScopedLogCapture::~ScopedLogCapture() {
    std::shared_ptr<LogSink> base = sink_;
    Log::RemoveSink(base);
}

}  // namespace engine
