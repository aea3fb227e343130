#pragma once
// A logging wrapper that can be switched off as a whole. The Tools copy is a silent stub:
// its switches keep the flag, but it never writes.

#include <mutex>
#include <string_view>

class LoggerW {
public:
    static LoggerW& INSTANCE();
    static void Log(std::string_view message) { INSTANCE().DebugLog(message); }
    static void Open() { INSTANCE().OpenLogger(); }
    static void Close() { INSTANCE().CloseLogger(); }

    void DebugLog(std::string_view message) const;
    void OpenLogger() { open = true; }
    void CloseLogger() { open = false; }
    bool IsOpen() const { return open; }

    LoggerW(const LoggerW&) = delete;
    LoggerW& operator=(const LoggerW&) = delete;

private:
    LoggerW() = default;
    bool open = true;
};

namespace Tools {

class LoggerW {
public:
    static LoggerW& INSTANCE();
    static void Log(std::string_view message) { INSTANCE().DebugLog(message); }
    static void Open() { INSTANCE().OpenLogger(); }
    static void Close() { INSTANCE().CloseLogger(); }

    void DebugLog(std::string_view) const {}
    void OpenLogger() { open = true; }
    void CloseLogger() { open = false; }
    bool IsOpen() const { return open; }

    LoggerW(const LoggerW&) = delete;
    LoggerW& operator=(const LoggerW&) = delete;

private:
    LoggerW() = default;
    bool open = true;
};

}  // namespace Tools
