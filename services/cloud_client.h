#pragma once
// Requests to the game's cloud service and the reading of its answers.
//
// The service is a setting (SetBaseUrl; the program's option, else $BUBBLE_CLOUD_URL, else
// kDefaultUrl). Plain http is accepted for the loopback address only, since the session
// token travels in a header; any other host must use https. Every request has a time-out.
//
// Nothing here logs a token, a user id or a record: Describe() gives the transport error or
// the status only.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_client.h"

// A signed-in user of the cloud service: the session token and who it belongs to.
struct CloudSession {
    std::string token;
    std::string userId;
    std::string displayName;
};

class CloudClient {
public:
    static constexpr std::string_view kDefaultUrl = "http://127.0.0.1:8787";
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    // The service's base address; false (the old one kept, logged) when it is not
    // http://<loopback>[:port] or https://<host>[:port], judged by the host the transfer
    // itself parses; user information, a query or a fragment is refused.
    static bool SetBaseUrl(std::string url);
    static std::string BaseUrl();
    static bool IsAcceptableUrl(std::string_view url);
    // The total time-out of every request (upload, download, sign-in).
    static void SetTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds Timeout();
    // Back to the defaults and $BUBBLE_CLOUD_URL (tests).
    static void ResetSettings();

    // Record paths: up to eight segments of letters, digits, '_' and '-', the first being
    // "userData" or "userInfo".
    static bool IsRecordPath(std::string_view path);

    // Adds an account with its password at the service (409: the name is taken).
    static platform::HttpRequest AddAccountRequest(std::string_view accountName, std::string_view password);
    static platform::HttpRequest IdentityRequest(std::string_view accountName, std::string_view password);
    static platform::HttpRequest SessionRequest(std::string_view idToken);
    static platform::HttpRequest SignOutRequest(std::string_view sessionToken);
    static platform::HttpRequest WriteRequest(std::string_view sessionToken, std::string_view path, std::string json);
    static platform::HttpRequest ReadRequest(std::string_view sessionToken, std::string_view path);
    static platform::HttpRequest RemoveRequest(std::string_view sessionToken, std::string_view path);

    static std::optional<std::string> ReadIdToken(const platform::HttpResponse& response);
    static std::optional<CloudSession> ReadSession(const platform::HttpResponse& response);
    // The service confirmed the write ({"ok": true}).
    static bool ReadWriteOk(const platform::HttpResponse& response);

    enum class ReadOutcome { Found, NotFound, Failed };
    // A record read: Found with its JSON text, NotFound for 404, else Failed (no answer, an
    // error status, or text that is not JSON).
    static ReadOutcome ReadRecord(const platform::HttpResponse& response, std::string& json);

    // "timeout", "connect", "HTTP 500", ... for the log.
    static std::string Describe(const platform::HttpResponse& response);
};
