/*
 * Replaces whole files through a temporary sibling and reads them back whole. A write takes one
 * process-wide lock, sweeps leftovers, creates the temporary file, fills it in two halves, syncs
 * and closes it, renames it over the target and syncs the folder. Creating, each half, the sync
 * and the rename first ask WriteFaults::Step, five in all for a full write, so a test can stop at
 * a chosen one. The fault counter is shared by all threads under its own mutex.
 */
#include "engine/base/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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
        // write may take fewer bytes than asked, so the loop moves on by what was taken until
        // nothing is left.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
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

namespace {

struct FaultState {
    std::mutex mutex;
    int armedStep = 0;  // 0: disarmed
    WriteFaults::Kind kind = WriteFaults::Kind::Fail;
    int taken = 0;
};

FaultState& Faults() {
    static FaultState state;
    return state;
}

}  // namespace

void RemoveStaleTemporaries(const fs::path& path) {
    std::error_code ec;
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string legacy = path.filename().string() + ".tmp";
    const std::string prefix = legacy + "-";
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop just
    // ends.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "a.json" this takes "a.json.tmp" and "a.json.tmp-12-3" but leaves "a.json.tmpx".
        if (name != legacy && !name.starts_with(prefix)) continue;
        std::error_code typeEc;
        // symlink_status looks at the entry itself, so a link to a regular file is not counted as
        // one and stays.
        if (fs::symlink_status(it->path(), typeEc).type() != fs::file_type::regular) continue;
        fs::remove(it->path(), typeEc);
    }
}

void WriteFaults::Arm(int step, Kind kind) {
    std::lock_guard lock(Faults().mutex);
    Faults().armedStep = step;
    Faults().kind = kind;
    Faults().taken = 0;
}

void WriteFaults::Disarm() { Arm(0, Kind::Fail); }

std::optional<WriteFaults::Kind> WriteFaults::Step() {
    FaultState& f = Faults();
    std::lock_guard lock(f.mutex);
    ++f.taken;
    if (f.armedStep <= 0 || f.taken != f.armedStep) return std::nullopt;
    // Firing disarms but keeps the count. After Arm(3, Kill) the first two calls return nullopt,
    // the third Kill and the fourth nullopt again, while StepsTaken goes on to 4.
    f.armedStep = 0;
    return f.kind;
}

int WriteFaults::StepsTaken() {
    std::lock_guard lock(Faults().mutex);
    return Faults().taken;
}

fs::path UniqueSiblingName(const fs::path& path, std::string_view tag) {
    static std::atomic<uint64_t> counter{0};
    for (;;) {
        fs::path candidate = path;
        candidate += std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        std::error_code ec;
        // Checking the link itself also skips a dangling link. The name is only free at this
        // moment, so the caller still has to create it exclusively.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

bool WriteFileAtomic(const fs::path& path, std::string_view content) {
    using Kind = WriteFaults::Kind;
    std::error_code ec;
    fs::path dir = path.parent_path();
    if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            Fail(path, "cannot create folder: " + ec.message());
            return false;
        }
    }

    // One writer of a file at a time, so a leftover temporary is never a live one.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    RemoveStaleTemporaries(path);

    std::optional<Kind> fault = WriteFaults::Step();
    // Nothing has been created yet, so a kill here leaves no temporary file. A Fail instead skips
    // the loop below and is reported through fd staying -1.
    if (fault == Kind::Kill) return false;
    int fd = -1;
    fs::path temp;
    // O_EXCL: whatever already holds a name (a folder, a link, a stranger's file) is skipped.
    for (int attempt = 0; attempt < 16 && fd < 0 && !fault; ++attempt) {
        temp = UniqueSiblingName(path, ".tmp");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // EEXIST means the name was taken in between, and the next counter value may work. Other
        // errors would only repeat, and stopping at once keeps errno for the message.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Fail(path, std::string("cannot create temporary file: ") + (fault ? "injected fault" : std::strerror(errno)));
        return false;
    }

    bool ok = true;
    std::string reason;
    // After a failure the later steps neither run nor count. A kill returns with ok still true, so
    // fault must be checked after each call, before anything else touches the file.
    auto step = [&](const char* what, auto&& action) {
        if (!ok) return;
        fault = WriteFaults::Step();
        if (fault == Kind::Kill) return;
        if (fault == Kind::Fail) {
            ok = false;
            reason = std::string(what) + " failed: injected fault";
            return;
        }
        if (!action()) {
            ok = false;
            reason = std::string(what) + " failed: " + std::strerror(errno);
        }
    };
    // Written in two halves, so a kill can also leave a half-written temporary file.
    const size_t half = content.size() / 2;
    step("write", [&] { return WriteAll(fd, content.substr(0, half)); });
    if (fault == Kind::Kill) {
        ::close(fd);  // the kernel would close it for a killed process
        return false;
    }
    step("write", [&] { return WriteAll(fd, content.substr(half)); });
    if (fault == Kind::Kill) {
        ::close(fd);  // the kernel would close it for a killed process
        return false;
    }
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // incomplete content.
    step("fsync", [&] { return ::fsync(fd) == 0; });
    if (fault == Kind::Kill) {
        ::close(fd);  // the kernel would close it for a killed process
        return false;
    }
    // Runs after a failed step too, so the descriptor is not leaked. A write error may only show
    // up here, and it then prevents the rename; an earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = std::string("close failed: ") + std::strerror(errno);
    }
    step("rename", [&] { return std::rename(temp.c_str(), path.c_str()) == 0; });
    if (fault == Kind::Kill) return false;
    if (!ok) {
        fs::remove(temp, ec);
        Fail(path, reason);
        return false;
    }
    // Make the rename itself durable.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so failing to open the folder does not change the
    // result.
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
    // An empty file sets the fail bit on out, not on in, so it returns an empty string rather than
    // nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

}  // namespace engine
