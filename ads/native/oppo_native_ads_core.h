#pragma once
// The native-ad core: builds the bid request, posts it to the regional bid endpoint, reads
// the answer, chooses one bid and hands title, picture, click address and markup on. Each
// required image asset is downloaded in turn (at most kMaxImageAssets) and counted as an
// impression; the last picture that loads is the ad's.
//
// Everything taken from an answer is checked: a malformed answer (not JSON, no bid, markup
// that is not JSON, no asset list) ends the load as a failure (false, no callback) and the
// caller's cycle goes on, and so does an ad with neither a title nor a picture. The title
// is cut at the length the request asks for, and the log holds only the start and the
// size of an answer; addresses (click, picture, trackers) are used only when they are
// short http(s) addresses, and nothing of an answer is ever used as a file path. The
// advertising id, the public address and the user agent are masked in the log.
//
// The endpoints are settings; with none set (the default) the stack stays off and every
// load gives false. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/native/http_helper.h"
#include "engine/base/json.h"
#include "engine/task/task.h"

namespace OppoAds {

using JsonNodePtr = std::shared_ptr<const engine::Json>;
// (title, picture or null, click address, markup)
using AdCallback = std::function<void(const std::string&, SpritePtr, const std::string&, JsonNodePtr)>;

struct OppoAdsPropertys {
    std::vector<std::string> targetId;
    std::string appId;
    std::string appName;
    std::string bundle;
};

struct OppoCommonProperty {
    static constexpr std::string_view sdkName = "OppoDirect";
    static constexpr std::string_view adsBanner = "OppoNativeBanner";
    static constexpr std::string_view adsNative = "Oppo";
};

struct AdsData {
    std::string title;
    SpritePtr sprite;
    std::string url;
    JsonNodePtr adm;
    int flag = 0;
};

// Where the requests go. Empty endpoints: the stack is off.
struct NativeAdsSettings {
    std::string indiaEndpoint;  // for region "IN"
    std::string otherEndpoint;  // every other region
    // A bid answer may take long to come; the request still ends at this bound.
    static constexpr int kBidTimeoutMs = 100000;
    int requestTimeoutMs = kBidTimeoutMs;
    // The host and the "sign" token of the click-tracking test address.
    std::string clickTestHost;
    std::string clickTestSign;
    // Sets both endpoints to "<base>/union/v2/list" and the address echo to "<base>/".
    void UseExchange(const std::string& base);
    // "https://<host>/cpd/track/click/?sign=...&networkId=$nt$&..." with the macros as they
    // stand; empty while the host or the token is not set.
    std::string ClickTestUrl() const;
};

// The longest address taken from an answer.
inline constexpr size_t kMaxAnswerUrlLength = 2048;
// The most pictures one ad downloads (one per required image asset).
inline constexpr size_t kMaxImageAssets = 4;
// The title length the request asks for (in characters); a longer title is cut there.
inline constexpr int kTitleLength = 30;
// An answer address if it is a short http(s) address, else empty.
std::string AnswerUrl(const engine::Json& value);

class OppoNativeAdsCore {
public:
    static constexpr std::string_view kPropertiesResource = "Oppo Ads Propertys";
    static constexpr std::string_view kBidPath = "/union/v2/list";

    static OppoNativeAdsCore& Instance();

    // Loads the properties and the device facts. False (logged) when either fails.
    engine::Task<bool> Init();
    void GetSystemInfo();
    engine::Task<bool> LoadNativeAdsData(AdCallback act, int targetIndex, bool isShowDifferent);
    engine::Task<bool> ProLoadNativeAdsData(std::shared_ptr<AdsData> act, int targetIndex);
    engine::Task<bool> TestOppoResponse(std::string response, AdCallback act);
    // The request text (also what the tests compare).
    engine::Task<std::string> GenerateJson(int targetIndex);
    // The request for the given public address; GenerateJson looks that up first.
    std::string BuildRequest(const std::string& ip) const;
    std::string Endpoint() const;
    // The request with the advertising id, the address and the user agent masked.
    static std::string MaskForLog(const std::string& requestText);

    // Back to the state before Init (tests).
    void Reset();

    NativeAdsSettings settings;
    OppoAdsPropertys property;
    bool hasProperty = false;
    std::string region;
    bool isInit = false;
    std::string gaid;
    std::string GetUserAgent;
    std::string getSystemVersion;
    std::string getSystemModel;
    std::string getDeviceBrand;
    std::string getManufacturer;
    // The operating system's description and the culture's language tag, read with the
    // device facts.
    std::string osDescription;
    std::string language;
    int currentAdIndex = 0;
    // Fixed ids for the request (tests); empty: new random ones each time.
    std::string fixedRequestId;
    std::string fixedImpId;

private:
    enum class Pick { BestPrice, Rotate, First };
    struct Parsed {
        std::string title;
        std::vector<std::string> imageUrls;  // one per required image asset, in order
        std::string clickUrl;
        JsonNodePtr adm;
        std::string admText;  // the markup as it came, for the log
    };
    enum class Outcome { Ad, Refused, Malformed };
    // The test form reads the first bid, only "asset", and writes no lines.
    Outcome ReadAnswer(const std::string& text, Pick pick, bool testForm, Parsed& out);
    // Downloads the pictures in order; the last one that loads is the ad's.
    engine::Task<SpritePtr> LoadImages(std::vector<std::string> urls, bool quiet);
    engine::Task<bool> Load(AdCallback act, std::shared_ptr<AdsData> data, bool isShowDifferent, bool quiet);
};

}  // namespace OppoAds
