/*
 * Carries the signed-in player's reads, writes and removals to the cloud service and turns each
 * answer into a task result, a result code or a log line. Every operation first refreshes the user
 * id, then takes the token from the live session, and gives up before sending when there is none.
 * SaveUserInfo hands its request straight to the HTTP client; the others go through Request, which
 * keeps a completion source per request id in pending_ until the answer arrives or CancelPending
 * ends it. Reads are coroutines for the caller to await, while writes and removals finish in tasks
 * of their own.
 */
#include "services/realtime_database.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "services/auth_manager.h"
#include "services/cloud_client.h"

namespace {

// Empty until Instance() fills it and again after a reset, so a late HTTP callback can look here
// without creating a new wrapper.
std::unique_ptr<RealtimeDatabase>& Slot() {
    static std::unique_ptr<RealtimeDatabase> slot;
    return slot;
}

// A session the service no longer knows (expired, or ended elsewhere) cannot be used again:
// the player is signed out, so the panel offers sign-in instead of failing for ever.
void EndDeadSession(const platform::HttpResponse& response) {
    // Only a 401 that really came from the service counts; a time-out or a server error such as
    // 500 leaves the player signed in.
    if (!response.Answered() || response.status != 401 || !AuthManager::AuthState()) return;
    engine::Log::Warning("[Cloud] the session has ended; sign in again");
    AuthManager::Logout();
}

}  // namespace

RealtimeDatabase& RealtimeDatabase::Instance() {
    auto& slot = Slot();
    if (!slot) {
        // The constructor is private, so std::make_unique could not call it. The slot is filled
        // before Init runs, so a call to Instance() from within Init finds this object instead of
        // making a second one.
        slot.reset(new RealtimeDatabase());
        slot->Init();
    }
    return *slot;
}

void RealtimeDatabase::ResetForTests() {
    // Cancelling comes first so that waiting tasks end with a Canceled answer; once the slot is
    // empty, the HTTP callback returns without completing anything.
    if (auto& slot = Slot()) slot->CancelPending();
    Slot().reset();
}

void RealtimeDatabase::Init() {
    if (initialized_) return;
    // Set before the call below, so a nested Init returns at once.
    initialized_ = true;
    AuthManager::OnInit();
}

std::string RealtimeDatabase::GetUserId() {
    // Always the live session: a cached copy could outlive a sign-out or a new sign-in.
    _userId = AuthManager::GetAuthId().value_or("");
    return _userId;
}

// Refreshes _userId as a side effect; false means that nobody is signed in.
bool RealtimeDatabase::SetUserId() { return !GetUserId().empty(); }

std::optional<std::string> RealtimeDatabase::SessionToken() {
    auto session = AuthManager::CurrentSession();
    // A session without a user id counts as signed out, even if it holds a token.
    if (!session || session->userId.empty()) return std::nullopt;
    return session->token;
}

std::string RealtimeDatabase::UtcNowText() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would return a shared static one.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

engine::Task<platform::HttpResponse> RealtimeDatabase::Request(platform::HttpRequest request) {
    engine::TaskCompletionSource<platform::HttpResponse> source("CloudRequest");
    // The id is known only after Send returns; a completion cannot come before the next Drain.
    // The wrapper is looked up again there, since a reset may have replaced it.
    auto id = std::make_shared<uint64_t>(0);
    *id = platform::HttpClient::Instance().Send(std::move(request), [id](platform::HttpResponse response) {
        RealtimeDatabase* self = Slot().get();
        if (!self) return;
        auto it = self->pending_.find(*id);
        // No entry means CancelPending has already completed this request, so the answer is
        // dropped.
        if (it == self->pending_.end()) return;
        // The source is copied and its entry erased before completion, so code woken by the result
        // can start or cancel requests without disturbing this entry.
        auto done = it->second;
        self->pending_.erase(it);
        done.TrySetResult(std::move(response));
    });
    pending_.emplace(*id, source);
    return source.GetTask();
}

void RealtimeDatabase::CancelPending() {
    // The map is emptied before any source completes: woken code sees no pending requests, and a
    // request it starts goes into pending_ rather than into the map being looped over. The clear()
    // is needed because a moved-from map has no guaranteed content.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [id, source] : pending) {
        platform::HttpClient::Instance().Cancel(id);
        platform::HttpResponse canceled;
        // SaveData tests for this kind to tell a cancelled upload from a failed one.
        canceled.errorKind = platform::HttpErrorKind::Canceled;
        canceled.error = "canceled";
        source.TrySetResult(std::move(canceled));
    }
}

void RealtimeDatabase::SaveUserInfo() {
    if (!SetUserId()) return;
    auto token = SessionToken();
    if (!token) return;
    engine::Log::Info("Saving user info");
    std::string json = engine::JsonDumpCompact(engine::Json(UtcNowText()));
    // Sent without Request, so PendingCount does not count it and CancelPending does not end it.
    platform::HttpClient::Instance().Send(CloudClient::WriteRequest(*token, "userInfo", std::move(json)),
                                          [](platform::HttpResponse) {});
}

void RealtimeDatabase::SaveData(std::string json, engine::TaskCompletionSource<int> source) {
    // The id is refreshed first and the token is asked for only when there is a user. The json
    // text is sent as it is, so it must already be valid JSON.
    auto token = SetUserId() ? SessionToken() : std::nullopt;
    if (!token) {
        source.TrySetResult(kNoUser);
        return;
    }
    auto request = Request(CloudClient::WriteRequest(*token, "userData", std::move(json)));
    // Completes the source from the answer; runs as a task of its own that nobody awaits.
    engine::Async([request, source]() mutable -> engine::Task<> {
        platform::HttpResponse response = co_await request;
        // Tested before success and failure, so a cancelled upload reports -3 and not -2, and
        // never reaches the session check.
        if (response.errorKind == platform::HttpErrorKind::Canceled) {
            source.TrySetResult(kCanceled);
        } else if (CloudClient::ReadWriteOk(response)) {
            source.TrySetResult(kWritten);
            engine::Log::Info("Saving data Success");
        } else {
            engine::Log::Info("Saving data Failed");
            // Done before the source completes, so whoever receives kFailed already sees the
            // player signed out if the session was dead.
            EndDeadSession(response);
            source.TrySetResult(kFailed);
        }
    });
}

engine::Task<std::optional<std::string>> RealtimeDatabase::ReadData() {
    auto token = SetUserId() ? SessionToken() : std::nullopt;
    if (!token) co_return std::nullopt;
    platform::HttpResponse response = co_await Request(CloudClient::ReadRequest(*token, "userData"));
    std::string json;
    // ReadRecord fills json when it reports Found. The other two outcomes both give nullopt, and
    // only the log tells them apart.
    switch (CloudClient::ReadRecord(response, json)) {
        case CloudClient::ReadOutcome::Found: co_return json;
        case CloudClient::ReadOutcome::NotFound: engine::Log::Warning("Data not found"); co_return std::nullopt;
        case CloudClient::ReadOutcome::Failed:
            engine::Log::Error("Error getting data: " + CloudClient::Describe(response));
            EndDeadSession(response);
            co_return std::nullopt;
    }
    co_return std::nullopt;
}

void RealtimeDatabase::ChangeSpecificData(std::string path, std::string data) {
    auto token = SetUserId() ? SessionToken() : std::nullopt;
    std::string full = "userData/" + path;
    if (!token) return;
    // Checked with the prefix in place: "coins" is tested and sent as "userData/coins".
    if (!CloudClient::IsRecordPath(full)) {
        engine::Log::Error("Saving data Failed: path not valid");
        return;
    }
    // The value is stored as a JSON string whatever it looks like: 5 goes out as "5" in quotes,
    // and GetSpecificData takes the quotes off again.
    auto request = Request(CloudClient::WriteRequest(*token, full, engine::JsonDumpCompact(engine::Json(data))));
    engine::Async([request]() mutable -> engine::Task<> {
        platform::HttpResponse response = co_await request;
        engine::Log::Info(CloudClient::ReadWriteOk(response) ? "Saving data Success" : "Saving data Failed");
    });
}

// The path is taken by value because the coroutine still uses it after the wait, when a caller's
// string could be gone.
engine::Task<std::optional<std::string>> RealtimeDatabase::GetSpecificData(std::string path) {
    auto token = SetUserId() ? SessionToken() : std::nullopt;
    std::string full = "userData/" + path;
    if (!token || !CloudClient::IsRecordPath(full)) co_return std::nullopt;
    platform::HttpResponse response = co_await Request(CloudClient::ReadRequest(*token, full));
    std::string json;
    switch (CloudClient::ReadRecord(response, json)) {
        case CloudClient::ReadOutcome::Found: {
            // The plain value: a string without its quotes, anything else as JSON text.
            auto value = engine::JsonParseQuiet(json);
            // A stored "abc" in quotes gives abc, while 12 or {"a":1} comes back unchanged. Text
            // that does not parse is returned as received.
            std::string plain = value && value->is_string() ? value->get<std::string>() : json;
            engine::Log::Info("Get data success");
            co_return plain;
        }
        case CloudClient::ReadOutcome::NotFound:
            engine::Log::Warning("Data not found at path: " + path);
            co_return std::nullopt;
        case CloudClient::ReadOutcome::Failed:
            engine::Log::Error("Error getting data: " + CloudClient::Describe(response));
            co_return std::nullopt;
    }
    co_return std::nullopt;
}

void RealtimeDatabase::Remove(std::string path) {
    auto token = SetUserId() ? SessionToken() : std::nullopt;
    // Takes the full record path, not one relative to "userData"; the two callers below supply the
    // prefix.
    if (!token || !CloudClient::IsRecordPath(path)) return;
    auto request = Request(CloudClient::RemoveRequest(*token, path));
    engine::Async([request]() mutable -> engine::Task<> {
        platform::HttpResponse response = co_await request;
        if (response.Ok()) engine::Log::Info("Data removed successfully.");
        else engine::Log::Error("Error removing data: " + CloudClient::Describe(response));
    });
}

void RealtimeDatabase::RemoveUserData() { Remove("userData"); }

void RealtimeDatabase::RemoveSpecificData(std::string path) { Remove("userData/" + path); }
