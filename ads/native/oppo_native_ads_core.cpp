/*
 * Performs one ad load from request to result. Init must succeed first, since Load returns false
 * while isInit is unset. Load then picks the regional endpoint, looks up the public address,
 * builds the request text, posts it, has ReadAnswer turn the reply into a Parsed, downloads the
 * pictures and delivers to a callback or to an AdsData. Foreground loads and preloads share this
 * path and differ by the quiet flag, which turns off the analytics events. currentAdIndex carries
 * the bid position from one load to the next.
 */
#include "ads/native/oppo_native_ads_core.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <random>

#include "ads/native/text_encoding.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/render/camera.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"

namespace OppoAds {

namespace {

using engine::Json;

// Gives 32 lower-case hex digits without dashes. The generator is seeded once and then shared by
// the calls, so it relies on the main-thread rule.
std::string NewGuid() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id.push_back(hex[rng() % 16]);
    return id;
}

// Takes at most two bytes, so "india" gives "IN" and an empty region gives empty text. The cast to
// unsigned char matters because toupper is undefined for negative char values.
std::string RegionCode(const std::string& region) {
    std::string code;
    for (char c : region.substr(0, 2)) code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return code;
}

std::string OsDescription() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

// LC_ALL wins over LANG, and an empty variable counts as unset. "en_US.UTF-8" is cut at the dot to
// "en_US" and becomes "en-US"; the plain "C" and "POSIX" locales name no language and give empty
// text.
std::string CultureName() {
    const char* lang = std::getenv("LC_ALL");
    if (!lang || !*lang) lang = std::getenv("LANG");
    if (!lang || !*lang) return {};
    std::string s = lang;
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return {};
    for (char& c : s) {
        if (c == '_') c = '-';
    }
    return s;
}

std::string Truthy(bool v) { return v ? "True" : "False"; }

// Answers null for a null or non-object node, so lookups can be nested, as in Member(Member(&bid,
// "ext"), "deeplink"), without a check at each level. The pointer lives only as long as the tree
// it points into.
const Json* Member(const Json* node, std::string_view name) {
    if (!node || !node->is_object()) return nullptr;
    auto it = node->find(name);
    return it == node->end() ? nullptr : &*it;
}

float Price(const Json& bid) {
    const Json* p = Member(&bid, "price");
    return p && p->is_number() ? p->get<float>() : 0.f;
}

void AdEvent(std::string_view name, std::vector<platform::AnalyticsParam> extra = {}) {
    std::vector<platform::AnalyticsParam> params = {
        {"ad_format", "offer_wall"}, {"ad_platform", "Oppo"}, {"placement", "Icon"}};
    for (auto& p : extra) params.push_back(std::move(p));
    platform::Analytics::LogEvent(name, std::move(params));
}

}  // namespace

void NativeAdsSettings::UseExchange(const std::string& base) {
    // Trailing slashes go first because kBidPath starts with one. An empty base clears both
    // endpoints and the echo address, which makes Load stop at its endpoint check.
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    indiaEndpoint = otherEndpoint = b.empty() ? std::string() : b + std::string(OppoNativeAdsCore::kBidPath);
    NetWorkTool::echoAddress = b.empty() ? std::string() : b + "/";
}

std::string NativeAdsSettings::ClickTestUrl() const {
    if (clickTestHost.empty() || clickTestSign.empty()) return {};
    return "https://" + clickTestHost + "/cpd/track/click/?sign=" + clickTestSign +
           "&networkId=$nt$&clientTime=$t$&click_area=$area$&event_type=$eveType$&page=$page$";
}

std::string AnswerUrl(const Json& value) {
    std::string text;
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (!value.is_null()) {
        text = value.dump();
        std::erase(text, '"');
    }
    return platform::IsHttpUrl(text, kMaxAnswerUrlLength) ? text : std::string();
}

OppoNativeAdsCore& OppoNativeAdsCore::Instance() {
    static OppoNativeAdsCore core;
    return core;
}

void OppoNativeAdsCore::Reset() {
    // Assigning a fresh object clears every field, so the settings are copied out first and put
    // back.
    NativeAdsSettings keep = settings;
    *this = OppoNativeAdsCore();
    settings = keep;
}

engine::Task<bool> OppoNativeAdsCore::Init() {
    isInit = false;
    auto asset = engine::Resources::LoadJson(kPropertiesResource);
    hasProperty = false;
    if (asset && asset->is_object()) {
        property = {};
        engine::JsonRead(*asset, "targetId", property.targetId);
        engine::JsonRead(*asset, "appId", property.appId);
        engine::JsonRead(*asset, "appName", property.appName);
        engine::JsonRead(*asset, "bundle", property.bundle);
        hasProperty = true;
    } else {
        // Missing properties are logged but do not end Init. hasProperty stays false, so
        // BuildRequest returns empty text and a later load stops there.
        engine::Log::Error("OppoNativeAdsCore: the properties \"" + std::string(kPropertiesResource) + "\" are missing");
    }
    try {
        GetSystemInfo();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("OppoNativeAdsCore: device facts: ") + e.what());
        co_return false;
    }
    isInit = true;
    co_return true;
}

void OppoNativeAdsCore::GetSystemInfo() {
    using platform::JavaBridge;
    const auto cls = platform::kCommonToolClass;
    auto activity = JavaBridge::CurrentActivity();
    gaid = JavaBridge::CallStaticAs<std::string>(cls, "getGAID", activity);
    GetUserAgent = JavaBridge::CallStaticAs<std::string>(cls, "GetUserAgent");
    getSystemVersion = JavaBridge::CallStaticAs<std::string>(cls, "getSDKVersion");
    getSystemModel = JavaBridge::CallStaticAs<std::string>(cls, "getSystemModel");
    getDeviceBrand = JavaBridge::CallStaticAs<std::string>(cls, "getDeviceBrand");
    getManufacturer = JavaBridge::CallStaticAs<std::string>(cls, "getManufacturer");
    osDescription = OsDescription();
    language = CultureName();
    engine::Log::Info("gaid:" + std::string(gaid.empty() ? "" : "***"));
    engine::Log::Info("GetUserAgent:" + std::string(GetUserAgent.empty() ? "" : "***"));
    engine::Log::Info("getSystemVersion:" + getSystemVersion);
    engine::Log::Info("getSystemModel:" + getSystemModel);
    engine::Log::Info("getDeviceBrand:" + getDeviceBrand);
    engine::Log::Info("getManufacturer:" + getManufacturer);
}

std::string OppoNativeAdsCore::BuildRequest(const std::string& ip) const {
    // Empty text is the signal for a missing tag id, which Load treats as a failure. The check
    // also keeps front() below from reading an empty list.
    if (!hasProperty || property.targetId.empty()) return {};
    Json title = {{"len", kTitleLength}};
    Json asset1;
    asset1["id"] = 1;
    asset1["required"] = 1;
    asset1["title"] = title;
    asset1["img"] = nullptr;
    asset1["video"] = nullptr;
    asset1["data"] = nullptr;
    Json image;
    image["type"] = 1;
    image["w"] = 0;
    image["h"] = 0;
    image["wmin"] = 64;
    image["hmin"] = 64;
    image["mimes"] = nullptr;
    Json asset2 = asset1;
    asset2["img"] = image;
    Json body;
    body["assets"] = Json::array({asset1, asset2});
    body["ver"] = "1.1";
    Json nativeRequest;
    nativeRequest["native"] = body;

    Json native;
    // The native request travels as a string holding JSON, not as a nested object, so it is
    // serialised here and escaped again when the outer request is dumped. The last argument keeps
    // the text ASCII by writing other characters as Unicode escapes.
    native["request"] = nativeRequest.dump(-1, ' ', true);
    native["ver"] = "1.1";
    native["api"] = nullptr;
    native["batter"] = nullptr;

    Json imp;
    imp["id"] = fixedImpId.empty() ? NewGuid() : fixedImpId;
    imp["tagid"] = property.targetId.front();
    imp["native"] = native;
    imp["bidfloor"] = 0.01;
    imp["instl"] = 0;
    imp["bidfloorcur"] = nullptr;

    const std::string code = RegionCode(region);
    Json geo;
    geo["region"] = code;
    geo["country"] = code;
    geo["lat"] = 0;
    geo["lon"] = 0;
    const auto screen = engine::Camera::ScreenSize();
    Json device;
    device["ifa"] = gaid;
    device["geo"] = geo;
    device["make"] = "OPPO";
    device["ip"] = ip;
    device["model"] = getSystemModel;
    device["ua"] = GetUserAgent;
    device["ipv6"] = nullptr;
    device["h"] = static_cast<int>(screen.y);
    device["w"] = static_cast<int>(screen.x);
    device["os"] = osDescription;
    device["osv"] = getSystemVersion;
    device["devicetype"] = 0;
    device["language"] = language;
    device["connectiontype"] = 0;
    device["lmt"] = 0;
    device["dnt"] = 0;
    device["hwv"] = nullptr;
    device["ppi"] = 0;
    device["pxratio"] = 0;
    device["ppa"] = 0;
    device["js"] = 0;
    device["geofetch"] = 0;
    device["carrier"] = "Tsel-PakaiMasker";
    device["didmd5"] = nullptr;
    device["dpidmd5"] = nullptr;
    device["ext"] = {{"sdkVersion", nullptr}, {"androidVersion", "26"}};

    Json app;
    app["id"] = property.appId;
    app["bundle"] = property.bundle;
    app["ver"] = engine::Application::Version();
    app["versionCode"] = 0;
    app["name"] = property.appName;
    app["storeurl"] = nullptr;
    app["cat"] = nullptr;
    app["paid"] = 0;
    app["privacypolicy"] = 0;
    app["keyWords"] = nullptr;

    Json request;
    request["id"] = fixedRequestId.empty() ? NewGuid() : fixedRequestId;
    request["imp"] = Json::array({imp});
    request["device"] = device;
    request["app"] = app;
    request["user"] = nullptr;
    request["badv"] = nullptr;
    request["bcat"] = Json::array({"IAB-23", "IAB-24", "IAB-25", "IAB-26"});
    request["at"] = 0;
    request["tmax"] = 0;
    request["cur"] = nullptr;
    request["bapp"] = nullptr;
    request["test"] = 0;
    return request.dump(-1, ' ', true);
}

std::string OppoNativeAdsCore::MaskForLog(const std::string& requestText) {
    auto parsed = engine::JsonParseQuiet(requestText);
    if (!parsed || !parsed->contains("device")) return requestText;
    for (const char* key : {"ifa", "ip", "ua"}) {
        auto& v = (*parsed)["device"][key];
        // The masking works on a parsed copy, so the text that is sent stays unchanged. Only
        // filled strings are masked, which keeps an empty value distinguishable from a hidden one
        // in the log.
        if (v.is_string() && !v.get<std::string>().empty()) v = "***";
    }
    return parsed->dump(-1, ' ', true);
}

engine::Task<std::string> OppoNativeAdsCore::GenerateJson(int targetIndex) {
    (void)targetIndex;  // the tag id is always the first
    const std::string ip = co_await NetWorkTool::GetExtranetIp();
    std::string text = BuildRequest(ip);
    if (!text.empty()) engine::Log::Info(MaskForLog(text));
    co_return text;
}

std::string OppoNativeAdsCore::Endpoint() const {
    // The region is normalised first, so "in" and "India" both select the Indian endpoint.
    return RegionCode(region) == "IN" ? settings.indiaEndpoint : settings.otherEndpoint;
}

// Works inwards from the root to the first seat's bid list, one chosen bid, its markup string and
// the asset list in that markup. out is written only after all of these are found, so a failure
// before that leaves it untouched. currentAdIndex already moves when the bid is chosen and keeps
// that value if the markup then fails.
OppoNativeAdsCore::Outcome OppoNativeAdsCore::ReadAnswer(const std::string& text, Pick pick, bool testForm,
                                                         Parsed& out) {
    auto fail = [](const std::string& why) {
        DovLog::LogError("native ad answer: " + why);
        engine::Log::Warning("OppoNativeAdsCore: malformed answer: " + why);
        return Outcome::Malformed;
    };
    std::string why;
    auto parsedRoot = engine::JsonParseQuiet(text, &why);
    if (!parsedRoot) return fail("the answer is refused: " + why);
    const Json& root = *parsedRoot;
    if (const Json* ext = Member(&root, "ext"); ext && !ext->is_null()) return Outcome::Refused;
    if (!testForm) engine::Log::Info("adm:not  Null");
    const Json* seatbid = Member(&root, "seatbid");
    if (!seatbid || !seatbid->is_array() || seatbid->empty()) return fail("no seatbid");
    const Json* bids = Member(&(*seatbid)[0], "bid");
    if (!bids || !bids->is_array() || bids->empty()) return fail("no bid");

    size_t chosen = 0;
    if (pick == Pick::Rotate) {
        // With three bids the index goes 0, 1, 2 and back to 0. An index left from a longer answer
        // also returns to 0, so it stays within the new list.
        currentAdIndex = static_cast<size_t>(currentAdIndex) + 1 < bids->size() ? currentAdIndex + 1 : 0;
        chosen = static_cast<size_t>(currentAdIndex);
    } else if (pick == Pick::BestPrice) {
        float best = Price((*bids)[0]);
        for (size_t i = 1; i < bids->size(); ++i) {
            // The strict comparison keeps the first of equal prices: 1, 3, 3 chooses index 1.
            if (Price((*bids)[i]) > best) {
                best = Price((*bids)[i]);
                chosen = i;
            }
        }
        currentAdIndex = static_cast<int>(chosen);
    }
    const Json& bid = (*bids)[chosen];
    const Json* admText = Member(&bid, "adm");
    if (!admText || !admText->is_string()) return fail("the bid has no markup");
    auto admParsed = engine::JsonParseQuiet(admText->get_ref<const std::string&>(), &why);
    if (!admParsed) return fail("the markup is refused: " + why);
    // The tree moves into shared ownership before pointers into it are taken. It has to outlive
    // the load, since the manager reads the tracker addresses from it later.
    auto adm = std::make_shared<Json>(std::move(*admParsed));
    const Json* native = Member(adm.get(), "native");
    const Json* assets = Member(native, "asset");
    if (assets && !assets->is_null()) {
        if (!testForm) engine::Log::Info("asset:not  Null");
    } else if (!testForm) {
        assets = Member(native, "assets");
        engine::Log::Info("assets:not  Null");
    }
    if (!assets || !assets->is_array()) return fail("the markup has no asset list");

    out = {};
    out.adm = adm;
    out.admText = admText->get<std::string>();
    const Json* deeplink = Member(Member(&bid, "ext"), "deeplink");
    const std::string deeplinkUrl = deeplink ? AnswerUrl(*deeplink) : std::string();
    if (!testForm) engine::Log::Info("DeepLinek:   " + deeplinkUrl);
    // Outside the test form only a non-empty string counts as a deeplink. Once chosen it rules out
    // the link, even if AnswerUrl has turned it into empty text; the ad then has no click address.
    const bool useDeeplink = deeplink && (testForm || (deeplink->is_string() && !deeplink->get<std::string>().empty()));
    if (useDeeplink) {
        out.clickUrl = deeplinkUrl;
        if (!testForm) engine::Log::Info("deeplink:   " + out.clickUrl);
    } else if (const Json* link = Member(native, "link")) {
        if (const Json* url = Member(link, "url")) out.clickUrl = AnswerUrl(*url);
        if (!testForm) engine::Log::Info("link:   " + out.clickUrl);
    }
    size_t droppedImages = 0;
    for (const Json& asset : *assets) {
        const Json* required = Member(&asset, "required");
        // Assets count only when required is the integer 1; true, 1.0 or a missing value skips the
        // asset.
        if (!required || !required->is_number_integer() || required->get<int64_t>() != 1) continue;
        if (const Json* t = Member(Member(&asset, "title"), "text"); t && t->is_string() && !t->get<std::string>().empty()) {
            out.title = CutToCharacters(t->get<std::string>(), kTitleLength);
        }
        if (const Json* img = Member(&asset, "img")) {
            const Json* url = Member(img, "url");
            std::string imageUrl = url ? AnswerUrl(*url) : std::string();
            // Unusable addresses are passed over before the limit is tested, so they take no
            // place. With six usable pictures the first four are kept and two are counted as
            // dropped.
            if (imageUrl.empty()) continue;
            if (out.imageUrls.size() == kMaxImageAssets) {
                ++droppedImages;
                continue;
            }
            out.imageUrls.push_back(std::move(imageUrl));
        }
    }
    if (droppedImages > 0) {
        engine::Log::Warning("native ad answer: " + std::to_string(droppedImages) + " pictures past the first " +
                             std::to_string(kMaxImageAssets) + " are not downloaded");
    }
    if (out.title.empty() && out.imageUrls.empty()) return fail("the ad has neither a title nor a picture");
    return Outcome::Ad;
}

// A failed load touches neither data nor act, and data takes precedence when both are given. The
// parameters are taken by value because they are still needed after the suspension points.
engine::Task<bool> OppoNativeAdsCore::Load(AdCallback act, std::shared_ptr<AdsData> data, bool isShowDifferent,
                                           bool quiet) {
    if (!quiet) engine::Log::Info("LoadNativeAdsData:" + Truthy(isInit));
    if (!isInit) co_return false;
    const std::string endpoint = Endpoint();
    if (!platform::IsHttpUrl(endpoint)) {
        if (!quiet) engine::Log::Warning("LoadNativeAdsData: no bid endpoint is set");
        co_return false;
    }
    if (!quiet) {
        engine::Log::Info("LoadNativeAdsData");
        AdEvent("ad_request");
        engine::Log::Info("Send Message To GameAnalytics For NewAdEvent Request");
    }
    const std::string body = co_await GenerateJson(0);
    if (body.empty()) {
        engine::Log::Error("LoadNativeAdsData: the request cannot be built (no tag id)");
        co_return false;
    }
    const std::string answer =
        co_await HttpHelper::Instance().PostJsonAsync(endpoint, body, settings.requestTimeoutMs);
    engine::Log::Info("Response   " + LogExcerpt(answer));
    if (answer.empty()) {
        if (!quiet) AdEvent("ad_load_failed", {{"error", "Offline"}});
        co_return false;
    }
    Parsed parsed;
    // Rotate needs a foreground load that asks for a different ad; a preload takes the best price
    // whatever isShowDifferent says.
    const Pick pick = quiet || !isShowDifferent ? Pick::BestPrice : Pick::Rotate;
    const int keepIndex = currentAdIndex;
    if (ReadAnswer(answer, pick, false, parsed) != Outcome::Ad) co_return false;
    // ReadAnswer moved currentAdIndex to the preload's bid; the saved value returns so that the
    // next Rotate continues from the foreground ad.
    if (quiet) currentAdIndex = keepIndex;
    SpritePtr image = co_await LoadImages(parsed.imageUrls, quiet);
    // A title alone is enough, and so is a picture alone; LoadImages gives null when no download
    // succeeds.
    if (parsed.title.empty() && !image) {
        engine::Log::Warning("LoadNativeAdsData: the ad has no title and its picture did not load");
        co_return false;
    }
    engine::Log::Info("Set Adm:" + LogExcerpt(parsed.admText));
    if (data) {
        data->title = parsed.title;
        data->sprite = image;
        data->url = parsed.clickUrl;
        data->adm = parsed.adm;
        // Raised after the fields are filled. ShowNativeAds compares it with the flag of the last
        // ad it took, so a change from 1 to 2 marks a new ad.
        data->flag += 1;
    } else if (act) {
        act(parsed.title, image, parsed.clickUrl, parsed.adm);
    }
    co_return true;
}

engine::Task<SpritePtr> OppoNativeAdsCore::LoadImages(std::vector<std::string> urls, bool quiet) {
    SpritePtr image;
    // Downloads run one after another, and the impression event is sent before the outcome is
    // known, so a failed download is counted too.
    for (const auto& url : urls) {
        engine::Log::Info("Need to download img url is: " + url);
        if (!quiet) {
            AdEvent("ad_impression");
            engine::Log::Info("Send Message To GameAnalytics For NewAdEvent Show");
        }
        // A picture that fails to load leaves the one before it.
        if (SpritePtr loaded = co_await HttpHelper::Instance().LoadImage(url, 0, 0)) image = std::move(loaded);
    }
    co_return image;
}

engine::Task<bool> OppoNativeAdsCore::LoadNativeAdsData(AdCallback act, int targetIndex, bool isShowDifferent) {
    (void)targetIndex;
    co_return co_await Load(std::move(act), nullptr, isShowDifferent, false);
}

engine::Task<bool> OppoNativeAdsCore::ProLoadNativeAdsData(std::shared_ptr<AdsData> act, int targetIndex) {
    (void)targetIndex;
    // Without a receiver Load would do the whole request and drop the result, so null ends here.
    if (!act) co_return false;
    co_return co_await Load(nullptr, std::move(act), false, true);
}

// Runs the reading and delivery steps on a given text, with no bid request, no isInit check and no
// analytics events; pictures are still downloaded. Pick::First leaves currentAdIndex alone, so the
// rotation is not disturbed.
engine::Task<bool> OppoNativeAdsCore::TestOppoResponse(std::string response, AdCallback act) {
    engine::Log::Info(LogExcerpt(response));
    if (response.empty()) co_return false;
    Parsed parsed;
    if (ReadAnswer(response, Pick::First, true, parsed) != Outcome::Ad) co_return false;
    SpritePtr image;
    for (const auto& url : parsed.imageUrls) {
        if (SpritePtr loaded = co_await HttpHelper::Instance().LoadImage(url, 0, 0)) image = std::move(loaded);
    }
    if (parsed.title.empty() && !image) co_return false;
    if (act) act(parsed.title, image, parsed.clickUrl, parsed.adm);
    co_return true;
}

}  // namespace OppoAds
