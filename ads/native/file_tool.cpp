/*
 * Appends log lines to a file, stores and loads whole texts as UTF-16LE, and checks a downloaded
 * file by its size. The size check sends a GET and compares the announced Content-Length with the
 * local file, either in a task the caller awaits or through a shared state object the caller
 * polls. The tool holds no data of its own, so its calls need no set order.
 */
#include "ads/native/file_tool.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "ads/native/text_encoding.h"
#include "engine/base/log.h"
#include "platform/http_client.h"

namespace InternelSDK {

namespace {

// A missing header gives none, and so does a value that does not start with a number or is too
// large: std::stoull throws on those two and the catch keeps that from the callers.
std::optional<uintmax_t> AnnouncedLength(const platform::HttpResponse& r) {
    auto value = r.Header("Content-Length");
    if (!value) return std::nullopt;
    try {
        return static_cast<uintmax_t>(std::stoull(*value));
    } catch (...) {
        return std::nullopt;
    }
}

platform::HttpRequest LengthRequest(const std::string& url) {
    auto request = platform::HttpRequest::Get(url);
    // Only the announced length matters; a short cap keeps a big file from being fetched.
    request.maxBodyBytes = 64 * 1024;
    return request;
}

}  // namespace

FileTool& FileTool::Instance() {
    static FileTool tool;
    return tool;
}

bool FileTool::WriteText(const std::filesystem::path& filePath, std::string_view text) {
    std::ofstream out(filePath, std::ios::binary | std::ios::app);
    if (!out) {
        engine::Log::Error("FileTool: cannot append to " + filePath.string());
        return false;
    }
    out << text << '\n';
    // Flushing here lets a late write error reach the result; the stream's destructor would drop
    // it.
    return static_cast<bool>(out.flush());
}

engine::Task<bool> FileTool::WriteTextAsync(std::filesystem::path filePath, std::string text) {
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    const std::string bytes = EncodeUtf16Le(text);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
        engine::Log::Error("FileTool: cannot write " + filePath.string());
        co_return false;
    }
    co_return true;
}

engine::Task<std::optional<std::string>> FileTool::ProcessReadAsync(std::filesystem::path filePath) {
    std::error_code ec;
    if (!std::filesystem::exists(filePath, ec)) {
        engine::Log::Error("file not found: " + filePath.string());
        co_return std::string();
    }
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        engine::Log::Error("FileTool: cannot read " + filePath.string());
        co_return std::nullopt;
    }
    std::ostringstream all;
    // An empty file inserts nothing, which sets the fail state of the string stream, yet str()
    // still gives the empty text.
    all << in.rdbuf();
    if (in.bad()) {
        engine::Log::Error("FileTool: read error in " + filePath.string());
        co_return std::nullopt;
    }
    auto text = DecodeText(all.str());
    if (!text) engine::Log::Error("FileTool: " + filePath.string() + " is not UTF-16LE text");
    co_return text;
}

engine::Task<bool> FileTool::CheckLoaclFileStateSync(std::filesystem::path filePath, std::string url) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) co_return false;
    auto response = co_await platform::HttpClient::Instance().Fetch(LengthRequest(url));
    // Measured after the wait, so a file removed or changed during the request is seen as it is
    // now; ec is tested together with the answer below.
    const auto fileLength = std::filesystem::file_size(filePath, ec);
    auto announced = AnnouncedLength(response);
    if (!response.Answered() || !announced || ec) co_return false;
    engine::Log::Info("ContentLength: " + std::to_string(*announced) + "    fileInfo.Length: " + std::to_string(fileLength));
    co_return *announced == fileLength;
}

bool FileTool::CheckLoaclFileState(const std::filesystem::path& filePath, const std::string& url,
                                   std::shared_ptr<asyncState> state) {
    std::error_code ec;
    if (!state) return false;
    if (!std::filesystem::is_regular_file(filePath, ec)) {
        state->isDone = true;
        return false;
    }
    // The callback holds its own copies of the path and the state pointer, because it may run
    // after this call has returned.
    platform::HttpClient::Instance().Send(LengthRequest(url), [filePath, state](platform::HttpResponse response) {
        std::error_code sizeError;
        const auto fileLength = std::filesystem::file_size(filePath, sizeError);
        auto announced = AnnouncedLength(response);
        if (response.Answered() && announced && !sizeError && *announced == fileLength) {
            engine::Log::Info("ContentLength: " + std::to_string(*announced) +
                              "    fileInfo.Length: " + std::to_string(fileLength));
            state->state = true;
        }
        // Set last, after the result, so a poller that sees isDone finds state already final. The
        // result is only ever raised to true here, so the caller hands in an object with both
        // flags false.
        state->isDone = true;
    });
    return false;
}

std::optional<std::string> FileTool::DecodeText(std::string_view bytes) {
    // A mark, when a file carries one, is not part of the text.
    if (bytes.starts_with("\xFF\xFE")) bytes.remove_prefix(2);
    // UTF-16 units are two bytes. FF FE 41 00 leaves 41 00, which is "A"; FF FE 41 leaves one byte
    // and is refused.
    if (bytes.size() % 2 != 0) return std::nullopt;
    return OppoAds::ConvertToUtf8(bytes, "UTF-16LE");
}

std::string FileTool::EncodeUtf16Le(std::string_view utf8) {
    return OppoAds::ConvertFromUtf8(utf8, "UTF-16LE").value_or(std::string());
}

}  // namespace InternelSDK
