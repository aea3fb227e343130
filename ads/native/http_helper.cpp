/*
 * Fetches texts, pictures and files by GET and posts JSON, turning each answer into UTF-8 text, an
 * atlas sprite or a file on disk. The JSON posts build a request, send it through one shared step
 * that drops missing answers and statuses from 400 up, and then decode the body or hand the answer
 * on. A picture is first downloaded into memory, then decoded and added to the shared atlas.
 * Failures come back as empty results, with messages going to three log sinks on the single helper
 * object; a sink that is not set drops its messages.
 */
#include "ads/native/http_helper.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cctype>
#include <fstream>
#include <system_error>

#include "ads/native/file_tool.h"
#include "ads/native/text_encoding.h"
#include "engine/base/log.h"
#include "engine/render/sprite_atlas.h"
#include "platform/image_decoder.h"

namespace OppoAds {

namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Works byte by byte. The cast to unsigned char is required, since std::tolower is undefined for
// negative values, which bytes above 127 can be where char is signed.
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// Returns a view into the argument, so the text behind it has to outlive the result.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The name comes from the server's header and is passed on to the converter, so it is limited to
// 40 characters of letters, digits and "-_.:"; a name with a space or a slash is refused.
bool IsCharsetName(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
    });
}

// The common GET for texts, pictures and files: 5 s to connect, 15 s in total and a body cap
// chosen by the caller. The file download raises the total afterwards.
HttpRequest TextRequest(const std::string& url, size_t cap) {
    HttpRequest r = HttpRequest::Get(url);
    r.connectTimeout = std::chrono::milliseconds(5000);
    r.totalTimeout = std::chrono::milliseconds(15000);
    r.maxBodyBytes = cap;
    HttpHelper::TurnToHttpsProtoal(url, r);
    return r;
}

// Pictures cycle through a few atlas names so old ones do not pile up.
constexpr int kImageSlots = 16;
std::atomic<int> gNextImageSlot{0};

}  // namespace

HttpHelper& HttpHelper::Instance() {
    static HttpHelper helper;
    return helper;
}

void HttpHelper::Info(std::string_view t) const {
    if (httpLog) httpLog(t);
}
void HttpHelper::Warn(std::string_view t) const {
    if (httpLogWarning) httpLogWarning(t);
}
void HttpHelper::Error(std::string_view t) const {
    if (httpLogError) httpLogError(t);
}

void HttpHelper::TurnToHttpsProtoal(const std::string& url, HttpRequest& request) {
    if (url.size() < 5 || Lower(url.substr(0, 5)) != "https") return;
    request.userAgent = std::string(kSecureUserAgent);
    // This appends, so a second call on the same request would add the header twice; call it once
    // per request.
    request.headers.emplace_back("Connection", "close");
    request.checkRevocation = true;
}

std::string HttpHelper::StatusName(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "NoContent";
        case 206: return "PartialContent";
        case 300: return "Ambiguous";
        case 301: return "Moved";
        case 302: return "Redirect";
        case 304: return "NotModified";
        case 307: return "TemporaryRedirect";
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "NotFound";
        case 416: return "RequestedRangeNotSatisfiable";
        case 500: return "InternalServerError";
        case 502: return "BadGateway";
        case 503: return "ServiceUnavailable";
        // A status without a name here keeps its digits, so 429 gives "429".
        default: return std::to_string(status);
    }
}

// Cuts the header at each separator and looks for the charset parameter. For "text/html;
// charset=GBK" the pieces are "text/html" and " charset=GBK"; the second one, trimmed and
// lower-cased on its left side, matches and gives "GBK".
std::optional<std::string> HttpHelper::GetResposeEncoding(const HttpResponse& response) {
    const std::string type = response.Header("Content-Type").value_or("");
    std::optional<std::string> charset;
    bool named = false;
    size_t start = 0;
    while (start <= type.size()) {
        size_t next = std::string::npos;
        size_t sepLength = 0;
        // Takes the nearest of the two separators. Their lengths differ, one byte against three,
        // so the length is kept to step over the right number of bytes; a separator that is not
        // found yields npos and never wins.
        for (auto sep : ConstCode::semicolonSeparator) {
            size_t at = type.find(sep, start);
            if (at < next) {
                next = at;
                sepLength = sep.size();
            }
        }
        std::string_view piece = std::string_view(type).substr(start, next == std::string::npos ? std::string::npos : next - start);
        // Only a parameter named exactly "charset" names it: "x-charset-hint" and
        // "format=flowed-charset" are other parameters.
        const auto eq = piece.find('=');
        // Without "=" the whole piece is the name, so a bare "charset" counts as named with an
        // empty value and ends as none, not as UTF-8.
        if (Lower(Trim(piece.substr(0, eq))) == "charset") {
            named = true;
            std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(piece.substr(eq + 1));
            // The length test keeps a lone quote mark from being taken as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            // When the parameter is repeated the last one decides, and a malformed last one clears
            // an earlier good one.
            charset = IsCharsetName(value) ? std::optional<std::string>(std::string(value)) : std::nullopt;
        }
        if (next == std::string::npos) break;
        start = next + sepLength;
    }
    // The flag separates a header that names no character set, which falls back to UTF-8, from one
    // that names a bad one, which is a failure.
    if (!named) return std::string("UTF-8");
    // A trial conversion shows whether the converter knows the name before the body is handed to
    // it.
    if (!charset || !ConvertToUtf8("", *charset)) return std::nullopt;
    return charset;
}

// None means either an unusable character set or a body that is invalid in it; the callers report
// both with one message.
std::optional<std::string> HttpHelper::DecodeBody(const HttpResponse& response) {
    auto charset = GetResposeEncoding(response);
    if (!charset) return std::nullopt;
    return ConvertToUtf8(response.body, *charset);
}

engine::Task<std::optional<std::string>> HttpHelper::GetString(std::string url) {
    if (url.empty()) {
        Warn("url is null or empty");
        co_return std::nullopt;
    }
    // Failures go to the engine log as well as to the error sink; the empty address above is just
    // a warning to the sink.
    auto fail = [this](const std::string& text) {
        engine::Log::Error(text);
        Error(text);
    };
    if (!platform::IsHttpUrl(url)) {
        fail("GetString: not an http(s) address");
        co_return std::nullopt;
    }
    HttpResponse response = co_await platform::HttpClient::Instance().Fetch(TextRequest(url, kMaxTextBytes));
    if (!response.Answered()) {
        fail("GetString: " + response.error);
        co_return std::nullopt;
    }
    // Statuses below 400 go on to decoding, so the body of an unfollowed redirect would be
    // returned as text.
    if (response.status >= 400) {
        fail("GetString: the server answered " + std::to_string(response.status) + " (" + StatusName(response.status) + ")");
        co_return std::nullopt;
    }
    auto text = DecodeBody(response);
    if (!text) {
        fail("GetString: the answer's character set is unknown or its text is invalid");
        co_return std::nullopt;
    }
    co_return text;
}

platform::HttpRequest HttpHelper::GenerateRequest(const std::string& url, std::string jsonData, int timeout,
                                               int readWriteTimeOut) {
    HttpRequest request = HttpRequest::Post(url, std::move(jsonData), std::string(ContentType::Application_Json));
    TurnToHttpsProtoal(url, request);
    // A time-out of 0 or less becomes 1 ms and 200000 becomes 100000, so a request always has a
    // finite, positive limit.
    request.totalTimeout = std::chrono::milliseconds(std::clamp(timeout, 1, kMaxTimeoutMs));
    // With 0 or less the request keeps the connect time-out it was created with; PostJsonAsyncs
    // relies on this.
    if (readWriteTimeOut > 0) request.connectTimeout = std::chrono::milliseconds(std::min(readWriteTimeOut, kMaxTimeoutMs));
    request.maxBodyBytes = kMaxTextBytes;
    return request;
}

// The step the posts share. Its filter means that code after it meets just statuses below 400, and
// a none has already been logged.
engine::Task<std::optional<platform::HttpResponse>> HttpHelper::GetResponse(HttpRequest request) {
    HttpResponse response = co_await platform::HttpClient::Instance().Fetch(std::move(request));
    if (!response.Answered()) {
        Error("GetResponse: " + response.error);
        co_return std::nullopt;
    }
    if (response.status >= 400) {
        Error("GetResponse: the server answered " + std::to_string(response.status) + " (" + StatusName(response.status) + ")");
        co_return std::nullopt;
    }
    co_return response;
}

engine::Task<std::string> HttpHelper::PostAsync(HttpRequest request) {
    auto response = co_await GetResponse(std::move(request));
    if (!response) co_return std::string();
    auto text = DecodeBody(*response);
    if (!text) {
        Error("PostAsync: the answer's character set is unknown or its text is invalid");
        co_return std::string();
    }
    // Statuses from 400 up were dropped by GetResponse, so this concerns the remaining ones
    // outside 2xx, such as 304. It only warns; the text is still returned.
    if (response->status < 200 || response->status > 299) {
        Warn("StautCode:" + StatusName(response->status) + "   Context:" + LogExcerpt(*text));
    }
    co_return *text;
}

engine::Task<std::optional<platform::HttpResponse>> HttpHelper::PostAsyncS(HttpRequest request) {
    auto response = co_await GetResponse(std::move(request));
    if (response && (response->status < 200 || response->status > 299)) Warn("StautCode:" + StatusName(response->status));
    co_return response;
}

engine::Task<std::string> HttpHelper::PostJsonAsync(std::string url, std::string jsonData, int timeout) {
    if (!platform::IsHttpUrl(url)) {
        Error("PostJsonAsync: not an http(s) address");
        co_return std::string();
    }
    HttpRequest request = GenerateRequest(url, std::move(jsonData), kMaxTimeoutMs, kReadWriteTimeoutMs);
    // Replaces the maximum given to GenerateRequest by the caller's own limit. With a timeout of
    // 3000 the request ends after 3 s in total, while its connect limit stays at 10 s.
    request.totalTimeout = std::chrono::milliseconds(std::clamp(timeout, 1, kMaxTimeoutMs));
    co_return co_await PostAsync(std::move(request));
}

engine::Task<std::optional<platform::HttpResponse>> HttpHelper::PostJsonAsyncS(std::string url, std::string jsonData,
                                                                              int timeout) {
    if (!platform::IsHttpUrl(url)) {
        Error("PostJsonAsyncS: not an http(s) address");
        co_return std::nullopt;
    }
    HttpRequest request = GenerateRequest(url, std::move(jsonData), kMaxTimeoutMs, kReadWriteTimeoutMs);
    // As in PostJsonAsync, the caller's limit takes the place of the 100 s set when the request
    // was built.
    request.totalTimeout = std::chrono::milliseconds(std::clamp(timeout, 1, kMaxTimeoutMs));
    co_return co_await PostAsyncS(std::move(request));
}

engine::Task<std::string> HttpHelper::PostJsonAsyncs(std::string url, std::string jsonData, int timeout) {
    if (!platform::IsHttpUrl(url)) {
        Error("PostJsonAsyncs: not an http(s) address");
        co_return std::string();
    }
    co_return co_await PostAsync(GenerateRequest(url, std::move(jsonData), timeout, 0));
}

engine::Task<bool> HttpHelper::ResumeDownload(std::string url, std::shared_ptr<std::string> ms,
                                             std::function<void()> callback) {
    if (!ms) co_return false;
    // Emptied before the first check that can fail, so no failure leaves bytes of an earlier
    // download in the buffer.
    ms->clear();
    if (!platform::IsHttpUrl(url)) {
        Error("ResumeDownload: not an http(s) address");
        co_return false;
    }
    Info("Start");
    HttpResponse response = co_await platform::HttpClient::Instance().Fetch(TextRequest(url, kMaxImageBytes));
    // Stricter than GetString: a status of 300 to 399 fails here too, since its body would not be
    // the wanted content.
    if (!response.Answered() || response.status < 200 || response.status > 299) {
        Error("ResumeDownload: " + (response.Answered() ? "the server answered " + std::to_string(response.status) : response.error));
        co_return false;
    }
    *ms = std::move(response.body);
    // Called once the body is in the buffer, so the callback can read it; it runs before the
    // awaiting caller continues.
    if (callback) callback();
    co_return true;
}

engine::Task<SpritePtr> HttpHelper::LoadImage(std::string url, int width, int height) {
    (void)width;
    (void)height;
    if (url.empty()) {
        Warn("url is null or empty");
        co_return nullptr;
    }
    auto bytes = std::make_shared<std::string>();
    const bool whole = co_await ResumeDownload(url, bytes);
    engine::Log::Info(std::to_string(whole ? bytes->size() : 0));
    if (!whole) co_return nullptr;
    // The header's size is checked before any pixel is decoded; the decode itself runs off
    // the main thread.
    auto image = co_await platform::DecodeImageAsync(std::move(*bytes), kMaxImageSide);
    if (!image) {
        Error("LoadImage: the download is not a PNG or JPEG picture of a bounded size");
        co_return nullptr;
    }
    engine::Log::Info("width:" + std::to_string(image->width) + "   height:" + std::to_string(image->height));
    auto sprite = std::make_shared<NativeSprite>();
    // The counter modulo 16 gives image0 to image15 in turn. The 17th picture is image0 again, so
    // a sprite still held from the first one then shares its name with the newer picture.
    sprite->name = "native_ads/image" + std::to_string(gNextImageSlot.fetch_add(1) % kImageSlots);
    sprite->width = image->width;
    sprite->height = image->height;
    // The pixels are moved out here, so the size is logged and copied before this line. The atlas
    // entry gets the sprite's name, which is what links the two.
    engine::SpriteAtlas::Shared().AddImage(sprite->name, std::move(*image), engine::Vec2{0.f, 0.f});
    co_return sprite;
}

// Picks up a file where it ends. With 1000 bytes on disk the request starts at 1000; an answer
// with "bytes 1000-4999/5000" is appended, while a 200 without a range replaces the file. The body
// is held in memory as a whole, up to kMaxDownloadBytes, before it is written.
engine::Task<bool> HttpHelper::ResumeDownload(std::string url, std::filesystem::path localPath, bool isOverWrite,
                                             std::function<void()> callback) {
    if (!platform::IsHttpUrl(url)) {
        Error("ResumeDownload: not an http(s) address");
        co_return false;
    }
    Info("Start");
    std::error_code ec;
    int64_t start = 0;
    if (std::filesystem::exists(localPath, ec)) {
        Info("Exists");
        if (!isOverWrite) {
            start = static_cast<int64_t>(std::filesystem::file_size(localPath, ec));
            // If the size cannot be read the download starts over from the first byte.
            if (ec) start = 0;
            Info("startPosition:" + std::to_string(start));
        }
    }
    HttpRequest request = TextRequest(url, kMaxDownloadBytes);
    // Large files need longer than the 15 s of TextRequest, so the total is raised to 100 s; the
    // connect limit stays at 5 s.
    request.totalTimeout = std::chrono::milliseconds(kMaxTimeoutMs);
    if (start > 0) request.rangeStart = start;
    HttpResponse response = co_await platform::HttpClient::Instance().Fetch(std::move(request));
    if (!response.Answered()) {
        Error("ResumeDownload: " + response.error);
        co_return false;
    }
    if (response.status != 200 && response.status != 206) {
        Error("ResumeDownload: the server answered " + std::to_string(response.status));
        co_return false;
    }
    // A ranged answer names where its bytes start; an answer without a range is the whole
    // body and rewrites the file.
    bool append = false;
    // From position 0 no range was asked for, so this check is skipped and the file is rewritten.
    if (start > 0) {
        if (auto range = response.Header("Content-Range")) {
            long long first = -1;
            // The first byte has to equal the length on disk. With 1000 bytes stored, an answer
            // starting at 900 would repeat 100 bytes in the middle of the file if it were
            // appended.
            if (std::sscanf(range->c_str(), "bytes %lld-", &first) != 1 || first != start) {
                Error("ResumeDownload: the answer's range does not continue the file");
                co_return false;
            }
            append = true;
        } else if (response.status == 206) {
            // Without the header nothing tells where these bytes belong, so they can neither be
            // appended nor taken as the whole file.
            Error("ResumeDownload: a partial answer without its range");
            co_return false;
        }
    }
    // Opened after all checks of the answer, because truncating any earlier would destroy the
    // present file on a refused download.
    std::ofstream out(localPath, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) {
        Error("ResumeDownload: cannot write " + localPath.string());
        co_return false;
    }
    Info("write");
    out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
    // Closing writes out what is still buffered, so the test after it catches errors of both the
    // write and the close.
    out.close();
    if (!out) {
        Error("ResumeDownload: cannot write " + localPath.string());
        co_return false;
    }
    // The file is closed by now, so the callback can open it and find the complete content.
    if (callback) callback();
    co_return true;
}

engine::Task<bool> HttpHelper::CheckFile(std::string hash, std::filesystem::path localPath) {
    auto side = localPath;
    // Adds to the file name itself: "ad.bin" becomes "ad.bin.mate". The side file is read as
    // UTF-16LE, and the comparison is between its text and the given hash; localPath itself is not
    // opened.
    side += ".mate";
    auto text = co_await InternelSDK::FileTool::Instance().ProcessReadAsync(side);
    if (!text) co_return false;
    co_return Lower(Trim(*text)) == Lower(Trim(hash));
}

// Short limits of 2 s to connect and 3 s in total, with a body cap of 256 bytes, since the
// expected answer is one short line.
engine::Task<std::string> NetWorkTool::GetExtranetIp() {
    if (!platform::IsHttpUrl(echoAddress)) co_return std::string();
    HttpRequest request = HttpRequest::Get(echoAddress);
    request.connectTimeout = std::chrono::milliseconds(2000);
    request.totalTimeout = std::chrono::milliseconds(3000);
    request.maxBodyBytes = 256;
    HttpResponse response = co_await platform::HttpClient::Instance().Fetch(std::move(request));
    if (!response.Ok()) co_return std::string();
    std::string address;
    for (char c : response.body) {
        if (c != '\r' && c != '\n') address.push_back(c);
    }
    // Judges by length and characters alone: hexadecimal digits, dots and colons cover both IPv4
    // and IPv6 notation, while an HTML page fails at its first "<".
    const bool looksLikeAddress = !address.empty() && address.size() <= 45 &&
                                  std::all_of(address.begin(), address.end(), [](char c) {
                                      return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
                                  });
    co_return looksLikeAddress ? address : std::string();
}

}  // namespace OppoAds
