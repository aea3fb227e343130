#pragma once
// The native ads' HTTP helper over the platform client.
//
// Transport failures never throw: GetString gives none, PostJsonAsync the empty text,
// LoadImage no sprite, and each writes the failure to the error sink (GetString also to
// the engine error log). Answer text is decoded by the character set the Content-Type
// names (its parameters may be separated by ";" or the full-width "；"); an unknown one
// counts as a failure. Images are capped in size: at most kMaxImageBytes downloaded, and
// at most kMaxImageSide a side as the picture's header states it, checked before any pixel
// is decoded; the decode runs off the main thread. A failed, partial, oversized or
// undecodable download gives no image. All operations start on the main thread and their tasks
// continue there.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ads/native/native_log.h"
#include "engine/task/task.h"
#include "platform/http_client.h"

namespace OppoAds {

// A downloaded ad picture: a sprite of the shared atlas and its pixel size.
struct NativeSprite {
    std::string name;
    int width = 0;
    int height = 0;
};
using SpritePtr = std::shared_ptr<const NativeSprite>;

struct ContentType {
    static constexpr std::string_view Text_Plain = "text/plain";
    static constexpr std::string_view Application_Json = "application/json";
    static constexpr std::string_view Application_Octet_Stream = "application/octet-stream";
    static constexpr std::string_view Www_Form_Urlencoded = "application/x-www-form-urlencoded";
    static constexpr std::string_view Www_Form_GB2312 = "application/x-www-form-urlencoded;charset=gb2312";
    static constexpr std::string_view Www_Form_Utf8 = "application/x-www-form-urlencoded;charset=utf-8";
    static constexpr std::string_view Multipart_Form_Data = "multipart/form-data";
};

struct ConstCode {
    static constexpr std::string_view semicolonSeparator[2] = {";", "\xEF\xBC\x9B"};  // ";" and U+FF1B
};

class HttpHelper {
public:
    static constexpr size_t kMaxTextBytes = 1024 * 1024;
    static constexpr size_t kMaxImageBytes = 2 * 1024 * 1024;
    static constexpr size_t kMaxDownloadBytes = 64 * 1024 * 1024;
    static constexpr int kMaxImageSide = 2048;
    static constexpr int kReadWriteTimeoutMs = 10000;
    // Upper bound of any caller's time-out (the bid request asks for 100 s).
    static constexpr int kMaxTimeoutMs = 100000;
    static constexpr std::string_view kSecureUserAgent =
        "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)";

    static HttpHelper& Instance();

    engine::Task<std::optional<std::string>> GetString(std::string url);
    // A JSON POST of jsonData with the time-out (ms, capped) and the read/write bound
    // (the connect time-out here); the request's own address check comes with Fetch.
    static platform::HttpRequest GenerateRequest(const std::string& url, std::string jsonData, int timeout,
                                                 int readWriteTimeOut);
    // The answer text; empty on any failure.
    engine::Task<std::string> PostJsonAsync(std::string url, std::string jsonData, int timeout);
    // The answer itself for the caller to read; none on failure.
    engine::Task<std::optional<platform::HttpResponse>> PostJsonAsyncS(std::string url, std::string jsonData,
                                                                      int timeout);
    // As PostJsonAsync without the read/write bound of its own (the client's connect default).
    engine::Task<std::string> PostJsonAsyncs(std::string url, std::string jsonData, int timeout);
    // Sends the request: none (logged) when no answer came or its status is 400 or above.
    engine::Task<std::optional<platform::HttpResponse>> GetResponse(platform::HttpRequest request);
    // The answer as text (a status outside 2xx is warned about with its text); empty on failure.
    engine::Task<std::string> PostAsync(platform::HttpRequest request);
    // The answer unread after the same status warning; none on failure.
    engine::Task<std::optional<platform::HttpResponse>> PostAsyncS(platform::HttpRequest request);
    // size is accepted for the callers' sake; the sprite has the picture's own size.
    engine::Task<SpritePtr> LoadImage(std::string url, int width = 0, int height = 0);
    // The whole body into ms; false (ms emptied) on any failure.
    engine::Task<bool> ResumeDownload(std::string url, std::shared_ptr<std::string> ms,
                                      std::function<void()> callback = {});
    // Resumes a file download from the file's length unless isOverWrite. A server that
    // ignores the range rewrites the file. Any status but 200 and 206 fails the download
    // (a refused range, 416, too) and leaves the file as it was.
    engine::Task<bool> ResumeDownload(std::string url, std::filesystem::path localPath, bool isOverWrite,
                                      std::function<void()> callback = {});
    // Compares the text of "<localPath>.mate" with hash (trimmed, any case).
    engine::Task<bool> CheckFile(std::string hash, std::filesystem::path localPath);

    // The character set of an answer: the Content-Type's charset, else "UTF-8"; none when
    // it names one that is empty, malformed or unknown.
    static std::optional<std::string> GetResposeEncoding(const platform::HttpResponse& response);
    // The body in UTF-8, or none.
    static std::optional<std::string> DecodeBody(const platform::HttpResponse& response);
    // Per-request settings for an https address (any case): the secure user agent, no
    // keep-alive and the certificate's revocation status checked. Other addresses are left
    // as they are.
    static void TurnToHttpsProtoal(const std::string& url, platform::HttpRequest& request);
    // "NotFound", "Found", ... or the number.
    static std::string StatusName(int status);

    LogSinkFn httpLog;
    LogSinkFn httpLogWarning;
    LogSinkFn httpLogError;

private:
    void Info(std::string_view text) const;
    void Warn(std::string_view text) const;
    void Error(std::string_view text) const;
};

class NetWorkTool {
public:
    // The echo service's address (plain http, root path); empty: no lookup, empty answer.
    static inline std::string echoAddress;
    // The device's public address without line breaks; empty on any failure or when the
    // answer does not look like an address.
    static engine::Task<std::string> GetExtranetIp();
};

}  // namespace OppoAds
