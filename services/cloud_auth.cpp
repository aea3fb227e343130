/*
 * Keeps the signed-in session in memory and in a JSON file. CurrentUser and SignOut read the file
 * on first need, and loaded_ records that memory now decides, even when it holds no user. SignIn
 * replaces both copies, SignOut clears both, and Reload drops only the one in memory.
 */
#include "services/cloud_auth.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/json.h"
#include "engine/base/log.h"

CloudAuth& CloudAuth::DefaultInstance() {
    static CloudAuth auth;
    return auth;
}

std::filesystem::path CloudAuth::SessionFile() {
    return std::filesystem::path(engine::Application::DataPath()) / kSessionFileName;
}

// Writes to a ".tmp" file beside the target and renames it over the target, so a reader finds
// either the old content or the new, not a half-written file.
bool CloudAuth::WritePrivateFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only when the file is created; a leftover temporary file
    // keeps its old mode. It is therefore set again before any content is written.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t written = 0;
    while (ok && written < content.size()) {
        // A write may take only part of the data: if 60 of 100 bytes go out, the next round starts
        // at offset 60 and asks for 40.
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<size_t>(n);
    }
    // The content is flushed before the rename, so the final name does not come to stand for data
    // that was never stored.
    ok = ok && ::fsync(fd) == 0;
    // The close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

void CloudAuth::Load() {
    // Set before reading, so a missing or bad file is not tried again at every CurrentUser call.
    loaded_ = true;
    user_.reset();
    std::filesystem::path file = SessionFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    // A file others could read is tightened before use.
    ::chmod(file.c_str(), 0600);
    auto text = engine::ReadFile(file);
    if (!text) return;
    // Parsed quietly: a parse error's message would quote the file, token and all.
    std::optional<engine::Json> json = engine::JsonParseQuiet(*text);
    CloudSession session;
    // Token and user id must both be present and non-empty; the display name is optional and stays
    // empty when absent.
    if (json && json->is_object() && engine::JsonGet((*json)["session"], session.token) &&
        engine::JsonGet((*json)["userId"], session.userId) && !session.token.empty() && !session.userId.empty()) {
        engine::JsonGet((*json)["displayName"], session.displayName);
        user_ = std::move(session);
        return;
    }
    engine::Log::Error("[Cloud] the stored session is not readable; signed out");
    std::filesystem::remove(file, ec);
}

// The reference is to the member itself, so a later SignIn, SignOut or Reload changes what the
// caller sees.
const std::optional<CloudSession>& CloudAuth::CurrentUser() {
    if (!loaded_) Load();
    return user_;
}

void CloudAuth::SignIn(CloudSession session) {
    loaded_ = true;
    engine::Json json{{"session", session.token}, {"userId", session.userId}, {"displayName", session.displayName}};
    if (!WritePrivateFile(SessionFile(), engine::JsonDump(json)))
        engine::Log::Error("[Cloud] the session could not be stored; it lasts until the game quits");
    user_ = std::move(session);
}

void CloudAuth::SignOut() {
    // Loads first so that a session known only from the file is also ended at the service.
    if (!loaded_) Load();
    if (user_) platform::HttpClient::Instance().Send(CloudClient::SignOutRequest(user_->token), [](platform::HttpResponse) {});
    user_.reset();
    std::error_code ec;
    std::filesystem::remove(SessionFile(), ec);
}

void CloudAuth::Reload() {
    loaded_ = false;
    user_.reset();
}
