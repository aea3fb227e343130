#pragma once
// Process-wide log with pluggable sinks.
//
// Callers write the whole message, including the game's bracketed prefix
// ("[OPPO Analytics] connected"); Log adds nothing but the level. Safe to call from
// any thread: SDK stand-ins log from their own threads.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "I", "W" or "E".
const char* LogLevelMark(LogLevel level);

// Receives every message once. Write is called under the log's lock, so a sink needs no
// locking of its own against other writes, and must not log from inside Write.
class LogSink {
public:
    virtual ~LogSink();
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);

    // Appends every later message to this file (one "[I] text" line each). Returns false
    // (and logs an error) when the file cannot be opened. A second call replaces the first.
    static bool OpenFileSink(std::filesystem::path file);
    static void CloseFileSink();

    // The stderr sink is on by default; tests that capture may keep it.
    static void SetStderrEnabled(bool enabled);
    // Messages below this level are dropped before reaching any sink (default Info).
    static void SetMinimumLevel(LogLevel level);
};

// Writes "[I] message" lines to stderr.
class StderrLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

// Appends "[I] message" lines to a file, flushed after each line.
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::filesystem::path& file);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view message) override;

private:
    std::FILE* file_ = nullptr;
};

// Keeps every message for tests to inspect. Reads take their own lock, so a test may
// inspect while another thread logs.
class CaptureLogSink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };

    void Write(LogLevel level, std::string_view message) override;

    // True when a message contains the fragment (and has the level, if one is given).
    bool Contains(std::string_view fragment, std::optional<LogLevel> level = {}) const;
    size_t Count(LogLevel level) const;
    size_t Count(std::string_view fragment, std::optional<LogLevel> level = {}) const;
    std::vector<Entry> Entries() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Captures the log for the lifetime of the object.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const CaptureLogSink& Sink() const { return *sink_; }
    CaptureLogSink& Sink() { return *sink_; }
    bool Contains(std::string_view fragment, std::optional<LogLevel> level = {}) const {
        return sink_->Contains(fragment, level);
    }
    size_t Count(LogLevel level) const { return sink_->Count(level); }
    void Clear() { sink_->Clear(); }

private:
    std::shared_ptr<CaptureLogSink> sink_;
};

}  // namespace engine
