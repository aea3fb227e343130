/*
 * Checks a web address, then hands it to one process-wide backend, by default one that starts
 * xdg-open as a child process. The backend is made on first use and can be swapped under a lock. A
 * recording backend stores addresses instead, and the scoped recorder installs it and later clears
 * it.
 */
#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/base/log.h"
#include "platform/http_client.h"

extern char** environ;

namespace platform {

namespace {

std::mutex gLock;
std::shared_ptr<UrlOpenerBackend> gBackend;

std::shared_ptr<UrlOpenerBackend> Backend() {
    std::lock_guard guard(gLock);
    if (!gBackend) gBackend = std::make_shared<DesktopUrlOpener>();
    // The copied pointer keeps the backend alive if SetBackend replaces it meanwhile, and the lock
    // is released before Open runs.
    return gBackend;
}

}  // namespace

UrlOpenerBackend::~UrlOpenerBackend() = default;

bool UrlOpener::IsOpenable(std::string_view url) { return IsHttpUrl(url, kMaxLength); }

bool UrlOpener::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        engine::Log::Warning("UrlOpener: refused an address that is not a short http(s) address");
        return false;
    }
    return Backend()->Open(std::string(url));
}

void UrlOpener::SetBackend(std::shared_ptr<UrlOpenerBackend> backend) {
    std::lock_guard guard(gLock);
    gBackend = std::move(backend);
}

bool DesktopUrlOpener::Open(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc and not errno is given to strerror.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::Log::Error(std::string("UrlOpener: could not start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Without a wait the finished child would stay a zombie. Waiting here would block the caller,
    // and a signal can interrupt waitpid, hence the retry.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool RecordingUrlOpener::Open(const std::string& url) {
    std::lock_guard guard(mutex_);
    opened_.push_back(url);
    return true;
}

std::vector<std::string> RecordingUrlOpener::Opened() const {
    std::lock_guard guard(mutex_);
    return opened_;
}

ScopedUrlRecorder::ScopedUrlRecorder() : recorder_(std::make_shared<RecordingUrlOpener>()) {
    UrlOpener::SetBackend(recorder_);
}

ScopedUrlRecorder::~ScopedUrlRecorder() { UrlOpener::SetBackend(nullptr); }

}  // namespace platform
