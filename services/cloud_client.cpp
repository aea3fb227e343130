/*
 * Builds the requests for the cloud service and turns its responses into typed results; sending is
 * left to the caller. Process-wide settings behind a mutex give the address and time-out to Base,
 * from which each request starts; PostJson adds a JSON body and Authorize the session token. In a
 * sign-in, the token that ReadIdToken extracts goes into SessionRequest, and ReadSession turns
 * that answer into a CloudSession.
 */
#include "services/cloud_client.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "engine/base/json.h"
#include "engine/base/log.h"

namespace {

// The mutex guards the other fields. While loaded is false, baseUrl is not valid yet and
// LoadDefaults has to fill it; timeout is usable from the start.
struct Settings {
    std::mutex mutex;
    std::string baseUrl;
    std::chrono::milliseconds timeout = CloudClient::kDefaultTimeout;
    bool loaded = false;
};

Settings& GetSettings() {
    static Settings settings;
    return settings;
}

// An environment value that is unset, empty or refused by IsAcceptableUrl falls back to the
// built-in address.
std::string DefaultUrl() {
    const char* env = std::getenv("BUBBLE_CLOUD_URL");
    if (env && *env && CloudClient::IsAcceptableUrl(env)) return env;
    return std::string(CloudClient::kDefaultUrl);
}

// The caller must hold the settings mutex. An address given through SetBaseUrl also sets loaded,
// so the environment does not replace it.
void LoadDefaults(Settings& s) {
    if (s.loaded) return;
    s.baseUrl = DefaultUrl();
    s.loaded = true;
}

// Request paths begin with a slash, so trailing ones are cut from the address to avoid a double
// slash where the two meet.
std::string Trimmed(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// BaseUrl and Timeout take the settings mutex themselves, so this must not be called with it held:
// std::mutex is not recursive.
platform::HttpRequest Base(platform::HttpMethod method, std::string_view path) {
    platform::HttpRequest request;
    request.method = method;
    request.url = CloudClient::BaseUrl() + std::string(path);
    request.totalTimeout = CloudClient::Timeout();
    // Connecting gets at most five seconds and no more than the total: the default 10000 ms gives
    // 5000, while a total of 2000 gives 2000.
    request.connectTimeout = std::min(request.totalTimeout, std::chrono::milliseconds(5000));
    request.maxRedirects = 0;  // a redirect could carry the session elsewhere
    return request;
}

platform::HttpRequest PostJson(std::string_view path, std::string body) {
    auto request = Base(platform::HttpMethod::Post, path);
    request.body = std::move(body);
    request.headers.emplace_back("Content-Type", "application/json");
    return request;
}

void Authorize(platform::HttpRequest& request, std::string_view sessionToken) {
    request.headers.emplace_back("Authorization", "Bearer " + std::string(sessionToken));
}

// Gives a value only for a successful response whose body is a JSON object, so callers can look up
// keys without checking the type again.
std::optional<engine::Json> ParseAnswer(const platform::HttpResponse& response) {
    if (!response.Ok()) return std::nullopt;
    auto value = engine::JsonParseQuiet(response.body);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

// An empty string counts as missing, so a blank token or user id is not taken for a real one.
std::optional<std::string> StringField(const engine::Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

bool CloudClient::IsAcceptableUrl(std::string_view url) {
    if (!platform::IsHttpUrl(url, 512)) return false;
    // Judged by the parts the transfer itself reads, not by the text: in
    // "http://127.0.0.1:1@host" the loopback address is a user name and the host is elsewhere.
    const auto parts = platform::ParseUrl(url, 512);
    if (!parts) return false;
    // No user information (it would travel in clear text and hides the real host), and no
    // query or fragment, which would swallow the request paths appended to the address.
    if (parts->HasUserInfo() || parts->query || parts->fragment) return false;
    // https is accepted for any host; plain http goes on to the loopback test, which the default
    // address has to pass as well when it comes from the environment.
    if (parts->scheme == "https") return true;
    return parts->scheme == "http" && platform::IsLoopbackHost(parts->host);
}

bool CloudClient::SetBaseUrl(std::string url) {
    // Checked before the settings are touched, so a refused address leaves the current one in
    // force.
    if (!IsAcceptableUrl(url)) {
        engine::Log::Error("[Cloud] service address refused: plain http is for the loopback address only");
        return false;
    }
    auto& s = GetSettings();
    std::lock_guard lock(s.mutex);
    s.baseUrl = Trimmed(std::move(url));
    s.loaded = true;
    return true;
}

std::string CloudClient::BaseUrl() {
    auto& s = GetSettings();
    std::lock_guard lock(s.mutex);
    // Done under the same lock as the copy returned below, so two threads cannot both fill in the
    // defaults.
    LoadDefaults(s);
    return s.baseUrl;
}

void CloudClient::SetTimeout(std::chrono::milliseconds timeout) {
    auto& s = GetSettings();
    std::lock_guard lock(s.mutex);
    // Zero or a negative value selects the default, so SetTimeout(0 ms) gives 10000 ms rather than
    // no limit.
    s.timeout = timeout.count() > 0 ? timeout : kDefaultTimeout;
}

std::chrono::milliseconds CloudClient::Timeout() {
    auto& s = GetSettings();
    std::lock_guard lock(s.mutex);
    return s.timeout;
}

void CloudClient::ResetSettings() {
    auto& s = GetSettings();
    std::lock_guard lock(s.mutex);
    // The old address stays in place but is no longer used: the next BaseUrl call reads the
    // environment again and overwrites it.
    s.loaded = false;
    s.timeout = kDefaultTimeout;
}

// Walks the path one segment at a time and stops at the first broken rule. "userData/u1/save"
// passes with three segments, while "/userData" fails on its empty first segment.
bool CloudClient::IsRecordPath(std::string_view path) {
    if (path.empty() || path.size() > 256) return false;
    int segments = 0;
    size_t start = 0;
    // The comparison includes the end so that a trailing slash is caught: for "userData/" start
    // becomes 9, equal to the size, and the empty segment found there is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) return false;
        for (char c : segment) {
            // Dots, percent signs and other URL characters are excluded, so a path cannot climb
            // with ".." or start a query once it is joined to the address.
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
            if (!ok) return false;
        }
        if (segments == 0 && segment != "userData" && segment != "userInfo") return false;
        // Counted before comparing: the eighth segment gives 8 and passes, the ninth gives 9 and
        // is refused.
        if (++segments > 8) return false;
        start = end + 1;
    }
    return true;
}

// Carries no Authorization header, as there is no session yet; name and password travel in the
// body and stay out of the URL.
platform::HttpRequest CloudClient::AddAccountRequest(std::string_view accountName, std::string_view password) {
    return PostJson("/v1/account", engine::JsonDumpCompact(engine::Json{{"account", std::string(accountName)},
                                                                        {"password", std::string(password)}}));
}

platform::HttpRequest CloudClient::IdentityRequest(std::string_view accountName, std::string_view password) {
    return PostJson("/v1/identity", engine::JsonDumpCompact(engine::Json{{"account", std::string(accountName)},
                                                                         {"password", std::string(password)}}));
}

platform::HttpRequest CloudClient::SessionRequest(std::string_view idToken) {
    return PostJson("/v1/session", engine::JsonDumpCompact(engine::Json{{"idToken", std::string(idToken)}}));
}

platform::HttpRequest CloudClient::SignOutRequest(std::string_view sessionToken) {
    // The request has nothing to say beyond its token, but it is declared as JSON, so the body is
    // an empty object rather than no text.
    auto request = PostJson("/v1/signout", "{}");
    Authorize(request, sessionToken);
    return request;
}

// The path is joined to the URL as given, so it has to satisfy IsRecordPath beforehand; the JSON
// text is sent unchanged as the body.
platform::HttpRequest CloudClient::WriteRequest(std::string_view sessionToken, std::string_view path, std::string json) {
    auto request = PostJson("/v1/records/" + std::string(path), std::move(json));
    Authorize(request, sessionToken);
    return request;
}

platform::HttpRequest CloudClient::ReadRequest(std::string_view sessionToken, std::string_view path) {
    auto request = Base(platform::HttpMethod::Get, "/v1/records/" + std::string(path));
    // Allows an answer of up to 8 MiB (8 x 1,048,576 = 8,388,608 bytes).
    request.maxBodyBytes = 8u << 20;
    Authorize(request, sessionToken);
    return request;
}

// Removal is a POST under its own path prefix, and the same rule for the path applies as in
// WriteRequest.
platform::HttpRequest CloudClient::RemoveRequest(std::string_view sessionToken, std::string_view path) {
    auto request = PostJson("/v1/remove/" + std::string(path), "{}");
    Authorize(request, sessionToken);
    return request;
}

std::optional<std::string> CloudClient::ReadIdToken(const platform::HttpResponse& response) {
    auto answer = ParseAnswer(response);
    if (!answer) return std::nullopt;
    return StringField(*answer, "idToken");
}

std::optional<CloudSession> CloudClient::ReadSession(const platform::HttpResponse& response) {
    auto answer = ParseAnswer(response);
    if (!answer) return std::nullopt;
    auto token = StringField(*answer, "session");
    auto userId = StringField(*answer, "userId");
    // A session without its token or owner is useless, so either one missing fails the whole read;
    // a missing display name merely becomes empty.
    if (!token || !userId) return std::nullopt;
    return CloudSession{*token, *userId, StringField(*answer, "displayName").value_or("")};
}

bool CloudClient::ReadWriteOk(const platform::HttpResponse& response) {
    auto answer = ParseAnswer(response);
    if (!answer) return false;
    auto it = answer->find("ok");
    // Only the JSON value true counts. The type is tested before get<bool>, so "true" as a string
    // or the number 1 gives false instead of a type error.
    return it != answer->end() && it->is_boolean() && it->get<bool>();
}

CloudClient::ReadOutcome CloudClient::ReadRecord(const platform::HttpResponse& response, std::string& json) {
    // Tested before Ok(), which would otherwise turn a record that does not exist into a failure.
    // Callers can thus tell "nothing stored" from "could not be read".
    if (response.Answered() && response.status == 404) return ReadOutcome::NotFound;
    if (!response.Ok()) return ReadOutcome::Failed;
    std::string why;
    // The parse only checks validity; the caller gets the original text. Unlike ParseAnswer, it
    // accepts any JSON value, and json is left untouched unless the result is Found.
    if (!engine::JsonParseQuiet(response.body, &why)) {
        engine::Log::Error("[Cloud] the record is refused: " + why);
        return ReadOutcome::Failed;
    }
    json = response.body;
    return ReadOutcome::Found;
}

std::string CloudClient::Describe(const platform::HttpResponse& response) {
    using K = platform::HttpErrorKind;
    // With no transport error the status is what matters, so a 500 answer reads "HTTP 500";
    // otherwise the kind of error is named and the status left out.
    switch (response.errorKind) {
        case K::None: return "HTTP " + std::to_string(response.status);
        case K::InvalidUrl: return "invalid address";
        case K::Connect: return "cannot connect";
        case K::Timeout: return "timeout";
        case K::TooLarge: return "answer too large";
        case K::TooManyRedirects: return "redirected";
        case K::Canceled: return "canceled";
        case K::Transfer: return "transfer failed";
    }
    // Reached only by an error kind that has no case above.
    return "failed";
}
