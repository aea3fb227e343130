#include "engine/base/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "engine/base/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void Fail(const fs::path& path, const std::string& what) {
    Log::Error("[File] cannot write " + path.string() + ": " + what);
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view content) {
    std::error_code ec;
    fs::path dir = path.parent_path();
    if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            Fail(path, "cannot create folder: " + ec.message());
            return false;
        }
    }

    // One writer at a time, so two saves of one file never share its temporary file.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    fs::path temp = path;
    temp += ".tmp";

    // A temporary file left by a crash is simply overwritten; a link there is refused.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(path, std::string("cannot create temporary file: ") + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, content);
    std::string reason = ok ? "" : std::string("write failed: ") + std::strerror(errno);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = std::string("fsync failed: ") + std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = std::string("close failed: ") + std::strerror(errno);
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        reason = std::string("rename failed: ") + std::strerror(errno);
    }
    if (!ok) {
        fs::remove(temp, ec);
        Fail(path, reason);
        return false;
    }
    // Make the rename itself durable.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

}  // namespace engine
