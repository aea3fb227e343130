#pragma once
// Opens a web address outside the game (the desktop's browser through xdg-open).
//
// Only http and https addresses of at most kMaxLength bytes without white space or control
// characters are opened; anything else is refused with a logged warning. The desktop
// opener is started directly with an argument list (no shell), so nothing in an address
// can become a command. Tests install a recorder in its place (ScopedUrlRecorder).
// Main thread or any thread.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class UrlOpenerBackend {
public:
    virtual ~UrlOpenerBackend();
    // The address has been checked already. True when the opener was started.
    virtual bool Open(const std::string& url) = 0;
};

class UrlOpener {
public:
    static constexpr size_t kMaxLength = 2048;

    // True when the address was accepted and handed to the backend, which started.
    static bool Open(std::string_view url);
    static bool IsOpenable(std::string_view url);
    // Null: the desktop opener again.
    static void SetBackend(std::shared_ptr<UrlOpenerBackend> backend);
};

// Starts "xdg-open <url>" with posix_spawnp and reaps it on a thread of its own.
class DesktopUrlOpener final : public UrlOpenerBackend {
public:
    bool Open(const std::string& url) override;
};

// Keeps the addresses it is asked to open.
class RecordingUrlOpener final : public UrlOpenerBackend {
public:
    bool Open(const std::string& url) override;
    std::vector<std::string> Opened() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

// Installs a recorder for its lifetime.
class ScopedUrlRecorder {
public:
    ScopedUrlRecorder();
    ~ScopedUrlRecorder();
    ScopedUrlRecorder(const ScopedUrlRecorder&) = delete;
    ScopedUrlRecorder& operator=(const ScopedUrlRecorder&) = delete;
    std::vector<std::string> Opened() const { return recorder_->Opened(); }

private:
    std::shared_ptr<RecordingUrlOpener> recorder_;
};

}  // namespace platform
