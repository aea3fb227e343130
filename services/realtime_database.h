#pragma once
// The player's records at the cloud service: "userData" (the whole save) and "userInfo"
// (the time of the last sign-in), always those of the signed-in user.
//
// The user is the one of the live session (AuthManager::CurrentSession); the service takes
// the user from the session token too, so no request can name another user's records.
// Requests have the client's time-out; CancelPending ends those under way (a waiting
// SaveData then completes with -3, a ReadData with nullopt). Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/task/task.h"
#include "platform/http_client.h"

class RealtimeDatabase {
public:
    // Upload result codes.
    static constexpr int kWritten = 0;
    static constexpr int kNoUser = -1;
    static constexpr int kFailed = -2;
    static constexpr int kCanceled = -3;

    static RealtimeDatabase& Instance();
    static void ResetForTests();

    void Init();
    // The user id of the live session ("" when signed out).
    std::string GetUserId();
    bool SetUserId();
    // Forgets the cached id (sign-out); the next use reads the live session again.
    void DropUserId() { _userId.clear(); }

    // Writes "userInfo" = the UTC time now ("yyyy-MM-dd HH:mm:ss"); not awaited.
    void SaveUserInfo();
    // Writes the whole record; completes source with a result code.
    void SaveData(std::string json, engine::TaskCompletionSource<int> source);
    // The user's whole record as JSON text, or nullopt (none, an error, a time-out).
    engine::Task<std::optional<std::string>> ReadData();

    // Single values below the user's record (path relative to "userData").
    void ChangeSpecificData(std::string path, std::string data);
    engine::Task<std::optional<std::string>> GetSpecificData(std::string path);
    void RemoveUserData();
    void RemoveSpecificData(std::string path);

    // Ends every request under way.
    void CancelPending();
    size_t PendingCount() const { return pending_.size(); }

    static std::string UtcNowText();

private:
    RealtimeDatabase() = default;
    // Sends through the HTTP client; the task ends with the answer (or a Canceled one).
    engine::Task<platform::HttpResponse> Request(platform::HttpRequest request);
    std::optional<std::string> SessionToken();
    void Remove(std::string path);

    bool initialized_ = false;
    std::string _userId;
    std::map<uint64_t, engine::TaskCompletionSource<platform::HttpResponse>> pending_;
};
